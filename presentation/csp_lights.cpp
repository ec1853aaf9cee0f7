// Lights: flare, sector and direction instructions with their description texts, and the light
// description in chart-abbreviation form.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "chartdata/feature_extra.h"
#include "chartdata/feature_record.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/presentation_library.h"

namespace Vantir {

namespace {

// Chooses the instructions that show a light and composes its short description. ApplyLights
// handles special categories first, then a sector when both limits are given, and otherwise a
// flare with text, returning as soon as one form is settled. Colours travel as a bit set in which
// bit n means COLOUR value n, so their order is lost there. FormatLightDescription reads the same
// feature separately and keeps the colours in text order.
constexpr int kWhite = 1;
constexpr int kRed = 3;
constexpr int kGreen = 4;
constexpr int kYellow = 6;
constexpr int kOrange = 11;
constexpr uint32_t kPaleColours = ValueSet({kWhite, kYellow, kOrange});

// Values must lie in 0..31, which ParseValueSequence ensures. For example {1, 3} gives 2 + 8 = 10;
// duplicates have no effect.
uint32_t SetOf(const std::vector<int>& values) {
  uint32_t set = 0;
  for (int v : values) set |= 1u << v;
  return set;
}

// Colour values of the light; an absent or empty COLOUR counts as magenta (12).
uint32_t LightColours() {
  std::string text;
  // Bit 12 matches none of the colour tests below, so such a light ends at the default flare and
  // sector colour.
  if (!CspAttributeText("COLOUR", &text) || text.empty()) text = "12";
  return SetOf(ParseValueSequence(text));
}

// Order decides for lights of several colours: a set with white and red gives LIGHTS11, because
// red is tested before the pale colours.
const char* FlareSymbol(uint32_t colours) {
  if (Has(colours, kRed)) return "LIGHTS11";
  if (Has(colours, kGreen)) return "LIGHTS12";
  if (HasAny(colours, kPaleColours)) return "LIGHTS13";
  return "LITDEF11";
}

const char* SectorColour(uint32_t colours) {
  uint32_t visibility = 0;
  // Visibility is tested before colour, so LITVIS 3, 7 or 8 gives a black arc even for a red or
  // green light.
  if (CspListAttribute("LITVIS", &visibility) && HasAny(visibility, ValueSet({3, 7, 8}))) return "CHBLK";
  if (Has(colours, kRed)) return "LITRD";
  if (Has(colours, kGreen)) return "LITGN";
  if (HasAny(colours, kPaleColours)) return "LITYW";
  return "CHMGD";
}

constexpr const char* kDescriptionText = "'LITDSN'";

std::unique_ptr<InstTX> LightText(uint8_t vJust, int8_t xOffset, int8_t yOffset) {
  return MakeLightTX(kDescriptionText, vJust, xOffset, yOffset, "DEPMD", "CHBLK");
}
// Texts beside a coinciding sector, a flare at 135 degrees and a flare at 45 degrees.
std::unique_ptr<InstTX> TextT1() { return LightText(3, 0, 0); }
std::unique_ptr<InstTX> TextT2() { return LightText(2, 2, 0); }
std::unique_ptr<InstTX> TextT3() { return LightText(1, 2, -1); }

double NormalisedDegrees(double d) {
  // fmod keeps the sign of its argument, hence the correction: -30 becomes 330, while 360 becomes
  // 0.
  double r = std::fmod(d, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

bool Within(double v, double low, double high) { return v >= low - 1e-6 && v <= high + 1e-6; }

}  // namespace

// The flags are needed because a limit of 0 degrees is valid and cannot be told from an absent one
// by value.
void ReadSectorLimits(bool* sector1Absent, double* sector1, bool* sector2Absent, double* sector2) {
  *sector1 = 0.0;
  *sector2 = 0.0;
  *sector1Absent = !CspAttributeNumber("SECTR1", sector1);
  *sector2Absent = !CspAttributeNumber("SECTR2", sector2);
  if (*sector1Absent) *sector1 = 0.0;
  if (*sector2Absent) *sector2 = 0.0;
}

void CspDrawer::ApplyLights(InstructionList& out) {
  double range = 9.0;
  // Only an absent or empty VALNMR falls back to 9; text that is not numeric reads as 0.
  if (!CspAttributeNumber("VALNMR", &range)) range = 9.0;
  uint32_t category = 0;
  CspListAttribute("CATLIT", &category);
  // Categories 8 and 11 win over 9, and all three end the procedure with one symbol and no text,
  // flare or sector.
  if (HasAny(category, ValueSet({8, 11}))) {
    AppendIfMade(out, MakeSY("LIGHTS82"));
    return;
  }
  if (Has(category, 9)) {
    AppendIfMade(out, MakeSY("LIGHTS81"));
    return;
  }
  std::string orient;
  CspAttributeText("ORIENT", &orient);
  const bool directional = HasAny(category, ValueSet({1, 16}));
  // The direction instruction is added before the sector test, so a directional light with both
  // sector limits gets both. An empty ORIENT adds none here.
  if (directional && !orient.empty()) {
    auto dir = std::make_unique<InstDIR>();
    dir->range = float(range);
    dir->orientation = float(LeadingNumber(orient));
    out.push_back(std::move(dir));
  }
  const uint32_t colours = LightColours();
  const char* flare = FlareSymbol(colours);

  const FeatureExtra* extra = FeatureRecord::Current().Extra();
  // The kind must be checked before the static_cast, since other kinds of extra are not an
  // ExtraPairList.
  const ExtraPairList* others = (extra && extra->kind == 2) ? static_cast<const ExtraPairList*>(extra) : nullptr;
  bool severalLights = false;
  if (others) {
    for (const auto& [a, b] : others->pairs) {
      // A pair lacking either limit marks another light without a full sector; it later turns the
      // flare of a pale light to 45 degrees.
      if (IsNotGiven(a) || IsNotGiven(b)) severalLights = true;
    }
  }

  bool absent1 = true;
  bool absent2 = true;
  double s1 = 0.0;
  double s2 = 0.0;
  ReadSectorLimits(&absent1, &s1, &absent2, &s2);
  // Both limits are required. With only one given, the light is drawn as a flare, as if it had no
  // sector.
  if (!absent1 && !absent2) {
    s1 = NormalisedDegrees(s1);
    s2 = NormalisedDegrees(s2);
    // Equal limits mean a full circle, so a flare is drawn instead of an arc. Limits of 0 and 360
    // get here because both normalise to 0.
    if (NearlyEqual(s1, s2, 0.01)) {
      AppendIfMade(out, MakeSYD(flare, 135.0f));
      AppendIfMade(out, TextT1());
      return;
    }
    // Keeps the end after the start when the sector crosses north: 350 to 10 becomes 350 to 370, a
    // sweep of 20.
    if (s1 > s2) s2 += 360.0;
    const double sweep = s2 - s1;
    int32_t radius = 20;
    if (others) {
      // The pair is copied, so adding 360 to b does not alter the feature record.
      for (auto [a, b] : others->pairs) {
        if (IsNotGiven(a) || IsNotGiven(b)) continue;
        if (a > b) b += 360.0;
        const bool overlaps = (Within(s1, a, b) && Within(s2, a, b)) || (Within(a, s1, s2) && Within(b, s1, s2));
        // The larger radius sets this arc apart from a wider sector around it: 20 to 40 inside 10
        // to 90 compares 80 with 20 and gives 25. An identical sector is not wider, so the radius
        // stays 20.
        if (overlaps && b - a > sweep) {
          radius = 25;
          break;
        }
      }
    }
    const int16_t colour = LookupColourIndex(SectorColour(colours));
    if (colour >= 0) {
      auto sec = std::make_unique<InstSEC>();
      sec->range = float(range);
      sec->sectorStart = float(s1);
      sec->sectorEnd = float(s2);
      sec->arcRadius = radius;
      sec->colour = colour;
      out.push_back(std::move(sec));
    }
    return;
  }

  // Both conditions are needed: a red or green light keeps the usual flare angle even with other
  // lights present.
  const bool rotate45 = severalLights && HasAny(colours, kPaleColours);
  if (directional) {
    if (!orient.empty()) {
      // The flare takes its rotation from ORIENT through the attribute name, so no fixed angle is
      // passed. Without ORIENT a question mark symbol replaces it, but the description text is
      // still added.
      AppendIfMade(out, MakeSYA(flare, "ORIENT"));
      AppendIfMade(out, MakeLightTE("'%03.0lf deg'", {"ORIENT"}, "DEPMD", "CHBLK"));
    } else {
      AppendIfMade(out, MakeSY("QUESMRK1"));
    }
    AppendIfMade(out, rotate45 ? TextT3() : TextT2());
    return;
  }
  if (rotate45) {
    AppendIfMade(out, MakeSYD(flare, 45.0f));
    AppendIfMade(out, TextT3());
  } else {
    AppendIfMade(out, MakeSYD(flare, 135.0f));
    AppendIfMade(out, TextT2());
  }
}

namespace {

// Appends a positive value as a whole number when it is one within 1e-6, else with one decimal,
// followed by `unit`; in the "C" conventions. The value is clamped before integer conversion.
void AppendMeasure(std::string& out, double v, char unit) {
  char text[64];
  const double whole = std::trunc(v);
  if (NearlyEqual(v, whole)) {
    // Converting a double beyond the int32 range is undefined, so the clamp must come before the
    // cast.
    const double clamped = whole > double(INT32_MAX) ? double(INT32_MAX) : whole;
    std::snprintf(text, sizeof text, "%d%c", int32_t(clamped), unit);
  } else {
    // Not a whole number, so below 2^52: tenths fit an int64.
    const int64_t tenths = int64_t(std::llround(v * 10.0));
    // Whole and tenth parts are printed as integers, which keeps the decimal point independent of
    // the locale. 2.5 gives 25 tenths and "2.5"; 9.97 rounds to 100 tenths and "10.0".
    std::snprintf(text, sizeof text, "%lld.%lld%c", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10), unit);
  }
  out += text;
}

// Codes 14 and 25 to 27 are left out because CompositeFirstPart is asked first. Null means no name
// is written.
const char* CharacteristicName(int32_t code) {
  switch (code) {
    case 1: return "F";
    case 2: return "Fl";
    case 3: return "LFl";
    case 4: return "Q";
    case 5: return "VQ";
    case 6: return "UQ";
    case 7: return "Iso";
    case 8: return "Oc";
    case 9: return "IQ";
    case 10: return "IVQ";
    case 11: return "IUQ";
    case 12: return "Mo";
    case 13: return "FFl";
    case 15: return "AlOc Fl";
    case 16: return "FLFl";
    case 17: return "AlOc";
    case 18: return "AlLFl";
    case 19: return "AlFl";
    case 20: return "Al";
    case 28: return "Al";
    case 29: return "AlF Fl";
    default: return nullptr;
  }
}

// The first part of a composite characteristic (followed by "+LFl").
const char* CompositeFirstPart(int32_t code) {
  switch (code) {
    case 14: return "Fl";
    case 25: return "Q";
    case 26: return "VQ";
    case 27: return "UQ";
    default: return nullptr;
  }
}

}  // namespace

// Builds the text in fixed order: category prefix, characteristic with groups and colours,
// measures, then status words. Absent parts are skipped along with their spaces.
void FormatLightDescription(std::string* out) {
  out->clear();
  uint32_t category = 0;
  if (CspListAttribute("CATLIT", &category)) {
    if (Has(category, 1)) {
      *out += "Dir";
    } else if (Has(category, 6)) {
      *out += "Aero";
    }
  }

  std::vector<std::string> groups;
  std::string text;
  if (CspAttributeText("SIGGRP", &text) && !text.empty()) {
    size_t from = 0;
    // Each group runs through its closing bracket, so "(2)(1)" gives "(2)" and "(1)". Text after
    // the last bracket is dropped.
    for (size_t close = text.find(')'); close != std::string::npos; close = text.find(')', from)) {
      groups.push_back(text.substr(from, close + 1 - from));
      from = close + 1;
    }
  }
  auto group = [&groups](size_t i) -> std::string {
    // A missing group and an empty "()" both add nothing, so callers can ask for an index without
    // checking the count.
    if (i >= groups.size() || groups[i] == "()") return std::string();
    return groups[i];
  };

  // -1 matches no code in either name table, so an absent LITCHR yields no name.
  int32_t characteristic = -1;
  if (CspAttributeText("LITCHR", &text) && !text.empty()) characteristic = LeadingInt(text);
  std::string c;
  if (const char* first = CompositeFirstPart(characteristic)) {
    if (groups.empty()) {
      c = std::string(first) + "+LFl";
    } else {
      // The groups are divided between the two parts: code 25 with "(6)(1)" gives "Q(6)+LFl(1)".
      c = first + group(0) + "+LFl" + group(1);
    }
  } else {
    if (const char* name = CharacteristicName(characteristic)) c = name;
    // Groups are added even when the code has no name; a third or later group is ignored.
    c += group(0);
    c += group(1);
  }

  if (CspAttributeText("COLOUR", &text) && !text.empty()) {
    for (int v : ParseValueSequence(text)) {
      switch (v) {
        case kWhite: c += 'W'; break;
        case kRed: c += 'R'; break;
        case kGreen: c += 'G'; break;
        case kYellow: c += 'Y'; break;
        default: break;
      }
    }
  }
  if (!c.empty()) {
    if (!out->empty()) *out += ' ';
    *out += c;
  }

  // One space precedes the first measure only, so the measures run together, as in "10s15m12M".
  bool separator = !out->empty();
  static const struct {
    const char* acronym;
    char unit;
  } kMeasures[3] = {{"SIGPER", 's'}, {"HEIGHT", 'm'}, {"VALNMR", 'M'}};
  for (const auto& m : kMeasures) {
    double v = 0.0;
    // Zero, negative and non-numeric values are skipped and leave the pending space for the next
    // measure.
    if (!CspAttributeNumber(m.acronym, &v) || !(v > 0.0)) continue;
    if (separator) {
      *out += ' ';
      separator = false;
    }
    AppendMeasure(*out, v, m.unit);
  }

  if (CspAttributeText("STATUS", &text) && !text.empty()) {
    for (int v : ParseValueSequence(text)) {
      const char* word = v == 2 ? "(occas)" : v == 7 ? "(temp)" : v == 8 ? "(priv)" : v == 11 ? "(exting)" : nullptr;
      if (!word) continue;
      if (!out->empty()) *out += ' ';
      *out += word;
    }
  }
}

}  // namespace Vantir
