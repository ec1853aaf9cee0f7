// Rhumb-line geodesy on an ellipsoid of revolution (series for the meridian arc and its inverse).
#include "foundation/ellipsoid.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Vantir {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2;
constexpr double kDegToRad = kPi / 180;
constexpr double kRadToDeg = 180 / kPi;
constexpr double kAngleEps = 1e-10;  // radians, and for cosines
constexpr double kLengthEps = 1e-6;  // metres

// The WGS-84 squared eccentricity is stored as the double one unit in the last place below
// 2f - f*f evaluated in double precision; distances computed elsewhere from the same ellipsoid
// depend on exactly this value.
constexpr double kWgs84E2 = 0.006694379990141316;
static_assert(std::bit_cast<std::uint64_t>(kWgs84E2) == 0x3F7B6B90F1FE94EFull);

bool Near(double a, double b, double eps) { return b <= a + eps && b >= a - eps; }

}  // namespace

double NormalizeLongitude(double lon) {
  double v = std::fmod(lon, 360.0);
  if (v >= 180.0) {
    v -= 360.0;
  } else if (v < -180.0) {
    v += 360.0;
  }
  return v;
}

void Ellipsoid::InitWgs84() {
  a = 6378137.0;
  f = 0.0033528106647474805;
  e = 0.08181919084262149;
  e2 = kWgs84E2;
  MeridianArcCoefficients(e2);
  FootpointCoefficients(e2);
}

void Ellipsoid::InitSphere(double radius) {
  a = radius;
  f = 0;
  e = 0;
  e2 = 0;
  MeridianArcCoefficients(0);
  FootpointCoefficients(0);
}

void Ellipsoid::MeridianArcCoefficients(double ecc2) {
  const double e4 = ecc2 * ecc2;
  const double e6 = e4 * ecc2;
  const double e8 = e6 * ecc2;
  A0 = 1 + 3.0 / 4 * ecc2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8;
  A2 = -3.0 / 8 * ecc2 - 15.0 / 32 * e4 - 525.0 / 1024 * e6 - 2205.0 / 4096 * e8;
  A4 = 15.0 / 256 * e4 + 105.0 / 1024 * e6 + 2205.0 / 16384 * e8;
  A6 = -35.0 / 3072 * e6 - 105.0 / 4096 * e8;
  A8 = 315.0 / 131072 * e8;
}

void Ellipsoid::FootpointCoefficients(double ecc2) {
  const double e4 = ecc2 * ecc2;
  const double e6 = e4 * ecc2;
  const double e8 = e6 * ecc2;
  B2 = 3.0 / 8 * ecc2 + 3.0 / 16 * e4 + 213.0 / 2048 * e6 + 255.0 / 4096 * e8;
  B4 = 21.0 / 256 * e4 + 21.0 / 256 * e6 + 533.0 / 8192 * e8;
  B6 = 151.0 / 6144 * e6 + 151.0 / 4096 * e8;
  B8 = 1097.0 / 131072 * e8;
}

double Ellipsoid::MeridianArc(double phi) const {
  return a * (1 - e2) *
         (A0 * phi + A2 * std::sin(2 * phi) + A4 * std::sin(4 * phi) + A6 * std::sin(6 * phi) +
          A8 * std::sin(8 * phi));
}

double Ellipsoid::FootpointLatitude(double m) const {
  const double mu = m / (a * (1 - e2) * A0);
  return mu + B2 * std::sin(2 * mu) + B4 * std::sin(4 * mu) + B6 * std::sin(6 * mu) +
         B8 * std::sin(8 * mu);
}

double Ellipsoid::IsometricLatitude(double phi) const {
  const double s = std::sin(phi);
  return 0.5 * std::log((1 + s) / (1 - s) * std::pow((1 - e * s) / (1 + e * s), e));
}

double Ellipsoid::ParallelRadius(double phi) const {
  const double s = std::sin(phi);
  return a * std::cos(phi) / std::sqrt(1 - e2 * s * s);
}

double Ellipsoid::QuarterMeridian() const { return MeridianArc(kHalfPi); }

bool Ellipsoid::RhumbLineInverse(double lat1, double lon1, double lat2, double lon2,
                                 double* bearing, double* distance) const {
  if (!(lat1 >= -90 && lat1 <= 90 && lat2 >= -90 && lat2 <= 90) || !std::isfinite(lon1) ||
      !std::isfinite(lon2)) {
    return false;
  }
  lon1 = NormalizeLongitude(lon1);
  lon2 = NormalizeLongitude(lon2);
  const double phi1 = lat1 * kDegToRad;
  const double phi2 = lat2 * kDegToRad;

  // At a pole every bearing is a meridian; the path is along it.
  if (Near(phi2, kHalfPi, kAngleEps) || Near(phi1, -kHalfPi, kAngleEps)) {
    *bearing = 0;
    *distance = Near(phi1, phi2, kAngleEps) ? 0 : MeridianArc(phi2) - MeridianArc(phi1);
    return true;
  }
  if (Near(phi2, -kHalfPi, kAngleEps) || Near(phi1, kHalfPi, kAngleEps)) {
    if (Near(phi1, phi2, kAngleEps)) {
      *bearing = 0;
      *distance = 0;
    } else {
      *bearing = 180;
      *distance = MeridianArc(phi1) - MeridianArc(phi2);
    }
    return true;
  }

  double dlon = (lon2 - lon1) * kDegToRad;
  if (dlon > kPi) {
    dlon -= 2 * kPi;
  } else if (dlon < -kPi) {
    dlon += 2 * kPi;
  }

  if (Near(phi1, phi2, kAngleEps)) {
    if (Near(dlon, 0, kAngleEps)) {
      *bearing = 0;
      *distance = 0;
    } else {
      *bearing = dlon > 0 ? 90 : 270;
      *distance = std::fabs(ParallelRadius(phi1) * dlon);
    }
    return true;
  }
  if (Near(dlon, 0, kAngleEps)) {
    *bearing = phi1 < phi2 ? 0 : 180;
    *distance = std::fabs(MeridianArc(phi2) - MeridianArc(phi1));
    return true;
  }

  double theta = std::atan(dlon / (IsometricLatitude(phi2) - IsometricLatitude(phi1)));
  if (phi1 >= phi2) {
    theta += kPi;
  } else if (dlon < 0) {
    theta += 2 * kPi;
  }
  *distance = std::fabs((MeridianArc(phi2) - MeridianArc(phi1)) / std::cos(theta));
  *bearing = theta * kRadToDeg;
  return true;
}

bool Ellipsoid::RhumbLineDirect(double lat1, double lon1, double bearing, double distance,
                                double* lat2, double* lon2) const {
  if (!(lat1 >= -90 && lat1 <= 90) || !std::isfinite(lon1) || !std::isfinite(bearing) ||
      !std::isfinite(distance)) {
    return false;
  }
  if (Near(distance, 0, kLengthEps)) {
    *lat2 = lat1;
    *lon2 = NormalizeLongitude(lon1);
    return true;
  }
  if (!(distance > 0)) {
    return false;
  }
  const double lon = NormalizeLongitude(lon1) * kDegToRad;
  const double phi1 = lat1 * kDegToRad;
  const double azimuth = bearing * kDegToRad;
  const double c = std::cos(azimuth);
  const double s = std::sin(azimuth);
  const double quarter = QuarterMeridian();

  double phi2 = 0;
  double lam2 = lon;
  const bool at_north = Near(phi1, kHalfPi, kAngleEps);
  const bool at_south = Near(phi1, -kHalfPi, kAngleEps);
  if (at_north || at_south) {
    // From a pole the only rhumb line is the meridian leaving it; the longitude stays the start's.
    double u = 0;
    if (at_north) {
      if (!Near(c, -1, kAngleEps)) {
        return false;
      }
      u = c * distance + quarter;
    } else {
      if (!Near(c, 1, kAngleEps)) {
        return false;
      }
      u = c * distance - quarter;
    }
    if (Near(u, quarter, kLengthEps)) {
      phi2 = kHalfPi;
    } else if (Near(u, -quarter, kLengthEps)) {
      phi2 = -kHalfPi;
    } else if (u > -quarter && u < quarter) {
      phi2 = FootpointLatitude(u);
    } else {
      return false;
    }
  } else if (Near(c, 0, kAngleEps)) {
    phi2 = phi1;
    lam2 = lon + s * distance / ParallelRadius(phi1);
  } else {
    const double m2 = MeridianArc(phi1) + c * distance;
    if (m2 >= quarter || m2 <= -quarter) {
      return false;
    }
    phi2 = FootpointLatitude(m2);
    lam2 = lon + (IsometricLatitude(phi2) - IsometricLatitude(phi1)) * s / c;
  }
  *lat2 = phi2 * kRadToDeg;
  *lon2 = NormalizeLongitude(lam2 * kRadToDeg);
  return true;
}

const Ellipsoid& Wgs84Ellipsoid() {
  static const Ellipsoid instance = [] {
    Ellipsoid el;
    el.InitWgs84();
    return el;
  }();
  return instance;
}

}  // namespace Vantir
