// Ellipsoidal Mercator: forward and iterative inverse.
#include "chartdata/mercator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantir {

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// The latitude iteration stops when a round changes tan(latitude) by a few units in the last place.
constexpr int kInverseRounds = 10;
constexpr double kInverseTolerance = 4 * std::numeric_limits<double>::epsilon();
// Beyond this tan(latitude) the latitude is 90 degrees to the last bit (and its square would overflow).
constexpr double kTauLimit = 1e150;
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

// The latitude solves psi(phi) = y / R, psi the isometric latitude. Written in tau = tan(phi), the
// conformal tau' = sinh(psi) = tau sqrt(1 + sigma^2) - sigma sqrt(1 + tau^2) with
// sigma = sinh(e atanh(e tau / sqrt(1 + tau^2))); Newton's method on tau reaches the last bits in
// two or three rounds and keeps full relative precision near the equator.
void Mercator::Inverse(double x, double y, double* lon, double* lat) const {
  const double e = eccentricity;
  const double oneMinusE2 = 1 - eccentricitySquared;
  const double taup = std::sinh(y / scaleRadius);
  double tau = taup / oneMinusE2;
  if (std::fabs(taup) < kTauLimit) {
    for (int i = 0; i < kInverseRounds; ++i) {
      const double tau1 = std::sqrt(1 + tau * tau);
      const double sigma = std::sinh(e * std::atanh(e * tau / tau1));
      const double taupOfTau = std::sqrt(1 + sigma * sigma) * tau - sigma * tau1;
      const double slope =
          oneMinusE2 * tau1 * std::sqrt(1 + taupOfTau * taupOfTau) / (1 + oneMinusE2 * tau * tau);
      const double step = (taup - taupOfTau) / slope;
      tau += step;
      if (!(std::fabs(step) > kInverseTolerance * std::fabs(tau))) break;
    }
  }
  *lon = x / scaleRadius * kRadToDeg;
  *lat = std::atan(tau) * kRadToDeg;
}

}  // namespace Vantir
