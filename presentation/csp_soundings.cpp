// Soundings and contour labels composed of digit symbols, and the quality flags of a sounding.
#include <cmath>
#include <cstdio>

#include "presentation/csp_feature.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"

namespace Vantir {

namespace {

// Whole metres (clamped to the int32 range before conversion) and tenths rounded half away from
// zero, capped at 9.
struct DepthParts {
  int32_t whole;
  int32_t tenths;
};

DepthParts SplitDepth(double x) {
  double whole = std::trunc(x);
  if (whole > double(INT32_MAX)) whole = double(INT32_MAX);
  DepthParts p;
  p.whole = int32_t(whole);
  const double t = std::round((x - whole) * 10.0);  // std::round goes half away from zero
  p.tenths = t >= 10.0 ? 9 : t <= 0.0 ? 0 : int32_t(t);
  return p;
}

// base + digit, or -1 when the set is not usable.
int16_t Digit(int16_t base, int32_t digit) {
  if (base < 0 || digit < 0 || digit > 9) return -1;
  return int16_t(base + digit);
}

// Empties `out` when any symbol in it is missing.
void DropIfIncomplete(std::vector<int16_t>& out) {
  for (int16_t s : out) {
    if (s < 0) {
      out.clear();
      return;
    }
  }
}

}  // namespace

void FormatSoundingDigits(double depth, bool swept, bool lowAccuracy, std::vector<int16_t>& out) {
  out.clear();
  if (!std::isfinite(depth)) return;
  const CspSymbolTable& t = CspSymbols();
  const double safety = CspSettings().safetyDepth;
  const bool shallow = depth < safety || NearlyEqual(depth, safety);
  const int16_t* set = shallow ? t.soundingShallow : t.soundingDeep;
  if (swept) out.push_back(shallow ? t.soundingShallowB1 : t.soundingDeepB1);
  if (lowAccuracy) out.push_back(shallow ? t.soundingShallowC2 : t.soundingDeepC2);
  // There is no grey drying prefix: both sets take the black one.
  if (depth < 0) out.push_back(t.soundingShallowA1);

  const double x = std::fabs(depth);
  if (x >= 10000.0) {
    // The first five characters of the fixed-point text are all digits here (at least five
    // integer digits come before the decimal point, whatever character the locale uses for it).
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%f", x);
    if (n < 5) {
      out.clear();
      return;
    }
    static const int kSets[5] = {3, 2, 1, 0, 4};
    for (int i = 0; i < 5; ++i) {
      if (text[i] < '0' || text[i] > '9') {
        out.clear();
        return;
      }
      out.push_back(Digit(set[kSets[i]], text[i] - '0'));
    }
    DropIfIncomplete(out);
    return;
  }
  const DepthParts p = SplitDepth(x);
  const int32_t n = p.whole;
  if (x < 10.0) {
    out.push_back(Digit(set[1], n));
    if (p.tenths != 0) out.push_back(Digit(set[5], p.tenths));
  } else if (x < 31.0 && p.tenths != 0) {
    out.push_back(Digit(set[2], n / 10));
    out.push_back(Digit(set[1], n % 10));
    out.push_back(Digit(set[5], p.tenths));
  } else if (x < 100.0) {
    out.push_back(Digit(set[1], n / 10));
    out.push_back(Digit(set[0], n % 10));
  } else if (x < 1000.0) {
    out.push_back(Digit(set[2], n / 100));
    out.push_back(Digit(set[1], (n % 100) / 10));
    out.push_back(Digit(set[0], n % 10));
  } else {
    out.push_back(Digit(set[2], n / 1000));
    out.push_back(Digit(set[1], (n % 1000) / 100));
    out.push_back(Digit(set[0], (n % 100) / 10));
    out.push_back(Digit(set[4], n % 10));
  }
  DropIfIncomplete(out);
}

void FormatContourLabelDigits(double v, std::vector<int16_t>& out) {
  out.clear();
  if (!std::isfinite(v) || v < 0 || v > 100.0 || NearlyEqual(v, 100.0)) return;
  const int16_t* set = CspSymbols().contourLabel;
  const DepthParts p = SplitDepth(v);
  const int32_t n = p.whole;
  if (v < 10.0) {
    out.push_back(Digit(set[0], n));
    if (p.tenths != 0) out.push_back(Digit(set[6], p.tenths));
  } else if (v < 31.0 && p.tenths != 0) {
    out.push_back(Digit(set[2], n / 10));
    out.push_back(Digit(set[1], n % 10));
    out.push_back(Digit(set[5], p.tenths));
  } else {
    out.push_back(Digit(set[2], n / 10));
    out.push_back(Digit(set[1], n % 10));
  }
  DropIfIncomplete(out);
}

void SoundingQualityFlags(bool lowAccuracyIn, bool* swept, bool* lowAccuracyOut) {
  *swept = false;
  *lowAccuracyOut = false;
  uint32_t set = 0;
  if (CspListAttribute("TECSOU", &set) && Has(set, 6)) *swept = true;
  if (lowAccuracyIn) {
    *lowAccuracyOut = true;
    return;
  }
  uint32_t quality = 0;
  uint32_t status = 0;
  CspListAttribute("QUASOU", &quality);
  CspListAttribute("STATUS", &status);
  *lowAccuracyOut = HasAny(quality, ValueSet({3, 4, 5, 8, 9})) || Has(status, 18);
}

}  // namespace Vantir
