// Ellipsoidal Mercator: forward and iterative inverse.
#include "chartdata/mercator.h"

#include <algorithm>
#include <cmath>

namespace Vantir {

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kHalfPi = 1.5707963267948966;
}  // namespace

void Mercator::SetTrueScaleLatitude(double latitude) {
  if (std::fabs(latitude) <= 1e-10) {
    trueScaleLatitude = 0;
    scaleRadius = semiMajorAxis;
    return;
  }
  trueScaleLatitude = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
  scaleRadius = ParallelRadius(trueScaleLatitude);
}

double Mercator::ParallelRadius(double latitude) const {
  if (std::fabs(latitude) <= 1e-10) return semiMajorAxis;
  double phi = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * kDegToRad;
  double s = std::sin(phi);
  return semiMajorAxis * std::cos(phi) / std::sqrt(1.0 - eccentricitySquared * s * s);
}

void Mercator::Forward(double lon, double lat, double* x, double* y) const {
  double lambda = std::clamp(lon, -180.0, 180.0) * kDegToRad;
  double phi = std::clamp(lat, -kMaxLatitude, kMaxLatitude) * kDegToRad;
  double s = std::sin(phi);
  double es = eccentricity * s;
  *x = scaleRadius * lambda;
  *y = scaleRadius / 2 * std::log((1 + s) / (1 - s) * std::pow((1 - es) / (1 + es), eccentricity));
}

void Mercator::Inverse(double x, double y, double* lon, double* lat) const {
  double t = std::exp(-y / scaleRadius);
  double phi = kHalfPi - 2 * std::atan(t);
  double next = phi;
  for (int i = 0; i < 15; ++i) {
    double es = eccentricity * std::sin(phi);
    next = kHalfPi - 2 * std::atan(t * std::pow((1 - es) / (1 + es), eccentricity / 2));
    bool done = std::fabs(next - phi) <= 1e-6;
    phi = next;
    if (done) break;
  }
  *lon = x / scaleRadius * kRadToDeg;
  *lat = next * kRadToDeg;
}

}  // namespace Vantir
