// Feature texts of the per-frame pass.
#include "render/s52/feature_text.h"

#include <vector>

#include "presentation/csp_feature.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/text_format.h"

namespace Vantir {

namespace {

// Builds the string that a TX or TE instruction shows for the current feature. A TX gives one
// attribute or the light description, while a TE gathers a value for each listed attribute and
// passes them to the shared formatter. Both look attributes up through FeatureAttributeText, which
// handles national names and surface words and appends to its output. The table is indexed
// directly by surface code, 1 to 18, with place 0 as filler.
constexpr const char* kSurfaceWords[] = {"",      "mud",  "clay",   "silt",  "sand",  "stone", "gravel",
                                         "pebbles", "cobbles", "rock", "marsh", "lava",  "snow",  "ice",
                                         "coral", "swamp", "bog/moor", "shells", "boulder"};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The national variant first when the settings ask for it and it is not empty.
void NamedText(std::string_view national, std::string_view plain, std::string& out) {
  std::string value;
  if (DisplaySettings::Instance().nationalNames && CspAttributeText(national, &value) && !value.empty()) {
    out += value;
    return;
  }
  if (CspAttributeText(plain, &value)) out += value;
}

}  // namespace

void NatureOfSurfaceWords(std::string_view value, std::string& out) {
  bool first = true;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view piece = Trim(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    // Empty pieces are skipped before any comma is written, so "4,,1" gives "sand,mud".
    if (piece.empty()) continue;
    if (!first) out += ',';
    first = false;
    int v = 0;
    for (char c : piece) {
      // Stopping once v passes 100 keeps long digit runs from overflowing: "12345" ends at 123,
      // which the range check then rejects.
      if (c < '0' || c > '9' || v > 100) break;
      v = v * 10 + (c - '0');
    }
    if (v >= 1 && v <= 18) out += kSurfaceWords[v];
  }
}

void FeatureAttributeText(std::string_view acronym, std::string& out) {
  if (CspAttributeCode(acronym) == 0) return;
  if (acronym == "OBJNAM") return NamedText("NOBJNM", "OBJNAM", out);
  if (acronym == "INFORM") return NamedText("NINFOM", "INFORM", out);
  std::string value;
  if (!CspAttributeText(acronym, &value)) return;
  if (acronym == "NATSUR") {
    if (!value.empty()) NatureOfSurfaceWords(value, out);
    return;
  }
  out += value;
}

void FormatTextExpression(const InstTE& te, std::string& out) {
  out.clear();
  std::vector<std::string> values;
  for (const std::string& name : te.attributes) {
    std::string v;
    FeatureAttributeText(name, v);
    // A missing value is still stored, as an empty string, so values keep the same positions as
    // te.attributes for the formatter.
    values.push_back(std::move(v));
  }
  FormatChartText(te.text, values, out);
}

std::string FeatureText(const InstBS& instruction) {
  std::string text;
  if (instruction.type == kInstTX) {
    const auto& tx = static_cast<const InstTX&>(instruction);
    // The quotes are part of the compared text; this literal asks for the composed light
    // description instead of an attribute.
    if (tx.text == "'LITDSN'") {
      FormatLightDescription(&text);
    } else {
      FeatureAttributeText(tx.text, text);
    }
  } else if (instruction.type == kInstTE) {
    FormatTextExpression(static_cast<const InstTE&>(instruction), text);
  }
  return text;
}

}  // namespace Vantir
