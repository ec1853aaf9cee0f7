// The GCJ-02 offset, the offset exclusion list and its JSON loader.
#include "foundation/china_offset.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

namespace Vantir {

namespace {

std::vector<RectD>& MutableRects() {
  static std::vector<RectD> rects;
  return rects;
}

// Parses the document into `out`; false for any malformed part.
bool ParseRects(const std::string& json, std::vector<RectD>& out) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto it = doc.find("exclude");
  if (it == doc.end() || !it->is_array()) return false;
  out.reserve(it->size());
  for (const nlohmann::json& entry : *it) {
    if (!entry.is_array() || entry.size() != 4) return false;
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
      if (!entry[i].is_number()) return false;
      v[i] = entry[i].get<double>();
    }
    out.push_back(RectD::FromLtrb(v[0], v[1], v[2], v[3]));
  }
  return true;
}

using std::numbers::pi;

// The Krasovsky ellipsoid that the offset is computed on.
constexpr double kKrasovskyA = 6378245.0;
constexpr double kKrasovskyEe = 0.006693421622965943;

// The periodic terms shared by both shifts: sin(6 pi x) and sin(2 pi x) of the longitude offset.
double CommonTerm(double x) { return (20.0 * std::sin(6.0 * pi * x) + 20.0 * std::sin(2.0 * pi * x)) * 2.0 / 3.0; }

// Latitude shift in metres-like units of the Krasovsky meridian, x and y relative to (105, 35).
double LatitudeShift(double x, double y) {
  double d = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
  d += CommonTerm(x);
  d += (20.0 * std::sin(pi * y) + 40.0 * std::sin(pi * y / 3.0)) * 2.0 / 3.0;
  d += (160.0 * std::sin(pi * y / 12.0) + 320.0 * std::sin(pi * y / 30.0)) * 2.0 / 3.0;
  return d;
}

double LongitudeShift(double x, double y) {
  double d = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
  d += CommonTerm(x);
  d += (20.0 * std::sin(pi * x) + 40.0 * std::sin(pi * x / 3.0)) * 2.0 / 3.0;
  d += (150.0 * std::sin(pi * x / 12.0) + 300.0 * std::sin(pi * x / 30.0)) * 2.0 / 3.0;
  return d;
}

bool InsideOffsetBox(double lat, double lon) { return lon > 73.66 && lon < 135.05 && lat > 3.86 && lat < 53.55; }

}  // namespace

void GcjOffset(double lat, double lon, double* gcjLat, double* gcjLon) {
  *gcjLat = lat;
  *gcjLon = lon;
  if (!InsideOffsetBox(lat, lon) || IsOffsetExcluded(lon, lat)) return;
  const double x = lon - 105.0, y = lat - 35.0;
  const double phi = lat * pi / 180.0;
  const double s = std::sin(phi);
  const double m = 1.0 - kKrasovskyEe * s * s;
  const double sqrtM = std::sqrt(m);
  const double meridianRadius = kKrasovskyA * (1.0 - kKrasovskyEe) / (m * sqrtM);
  const double parallelRadius = kKrasovskyA / sqrtM * std::cos(phi);
  *gcjLat = lat + LatitudeShift(x, y) * 180.0 / (meridianRadius * pi);
  *gcjLon = lon + LongitudeShift(x, y) * 180.0 / (parallelRadius * pi);
}

const std::vector<RectD>& OffsetExcludeRects() { return MutableRects(); }

void LoadOffsetExcludeRects(const std::string& json) {
  std::vector<RectD> rects;
  if (!ParseRects(json, rects)) rects.clear();
  MutableRects() = std::move(rects);
}

bool IsOffsetExcluded(double lon, double lat) {
  for (const RectD& r : MutableRects())
    if (r.Contains(lon, lat)) return true;
  return false;
}

}  // namespace Vantir
