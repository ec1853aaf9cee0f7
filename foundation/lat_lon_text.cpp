// Degree-and-minute position texts.
#include "foundation/lat_lon_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/format_buffer.h"

namespace Vantir {

namespace {

constexpr const char* kDegreeSign = "\xC2\xB0";

std::string DegMin(double value, char positive, char negative) {
  // Beyond this no position makes sense and the whole degrees would not fit an int32.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0) return {};
  const double v = std::fabs(value);
  int64_t degrees = static_cast<int64_t>(v);
  char minutes[32];
  FormatToFixedBuffer(minutes, "%06.3f", (v - static_cast<double>(degrees)) * 60.0);
  // Minutes just below 60 print as "60.000": carry them into the degrees.
  if (std::strncmp(minutes, "60.", 3) == 0) {
    ++degrees;
    std::memcpy(minutes, "00.000", 7);
  }
  char whole[24];
  FormatToFixedBuffer(whole, "%lld", static_cast<long long>(degrees));
  std::string out = whole;
  out += kDegreeSign;
  out += minutes;
  out += value >= 0 ? positive : negative;
  return out;
}

}  // namespace

std::string LongitudeToDegMin(double degrees) { return DegMin(degrees, 'E', 'W'); }
std::string LatitudeToDegMin(double degrees) { return DegMin(degrees, 'N', 'S'); }

}  // namespace Vantir
