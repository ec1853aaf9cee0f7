// Rhumb-line geodesy on an ellipsoid of revolution (series for the meridian arc and its inverse).
//
// A rhumb line keeps tan(bearing) = dlambda / dpsi (psi the isometric latitude) and has the length
// dm / cos(bearing) (m the meridian arc). Both problems are written in the differences dpsi and dm of
// the two latitudes, each computed in closed form from the half-difference of the latitudes rather
// than by subtracting two nearly equal values: near east-west lines both differences vanish together
// and only their ratio (the radius of the parallel in the limit) matters.
#include "foundation/ellipsoid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Vantir {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180;
constexpr double kRadToDeg = 180 / std::numbers::pi;
constexpr double kPoleCosineEps = 1e-10;  // how nearly a line leaving a pole must follow its meridian
constexpr double kLengthEps = 1e-6;       // metres
constexpr double kSmallTurn = 1e-6;       // radians: a turn whose third-order terms are below 1e-18

// The WGS-84 squared eccentricity is stored as the double one unit in the last place below
// 2f - f*f evaluated in double precision; distances computed elsewhere from the same ellipsoid
// depend on exactly this value.
constexpr double kWgs84E2 = 0.006694379990141316;
static_assert(std::bit_cast<std::uint64_t>(kWgs84E2) == 0x3F7B6B90F1FE94EFull);

bool Near(double a, double b, double eps) { return b <= a + eps && b >= a - eps; }

// c[0] sin x + c[1] sin 2x + c[2] sin 3x + c[3] sin 4x by Clenshaw's recurrence: one sine and one
// cosine instead of four sines.
double SineSeries(const double (&c)[4], double x) {
  const double twoCos = 2 * std::cos(x);
  double next = 0, current = 0;
  for (int k = 3; k >= 0; --k) {
    const double b = c[k] + twoCos * current - next;
    next = current;
    current = b;
  }
  return current * std::sin(x);
}

struct SinCos {
  double s = 0;
  double c = 1;
};

// Sine and cosine of an angle (a bearing) in degrees. The angle is first reduced exactly to
// [-45, 45] about a multiple of 90, so that due east gives a cosine of exactly 0.
SinCos SinCosDegrees(double degrees) {
  int quadrant = 0;
  const double r = std::remquo(degrees, 90.0, &quadrant) * kDegToRad;
  const double s = std::sin(r), c = std::cos(r);
  switch (static_cast<unsigned>(quadrant) & 3u) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

// The same for an angle within [-180, 180] (latitudes, their half-sums and half-differences), where
// the reduction about +-90 is exact by itself: latitudes near a pole keep their distance from it to
// full precision.
SinCos SinCosLatitude(double degrees) {
  if (degrees > 45) {
    const double r = (degrees - 90) * kDegToRad;
    return {std::cos(r), -std::sin(r)};
  }
  if (degrees < -45) {
    const double r = (degrees + 90) * kDegToRad;
    return {-std::cos(r), std::sin(r)};
  }
  const double r = degrees * kDegToRad;
  return {std::sin(r), std::cos(r)};
}

// What the differences of two latitudes (degrees, inside the poles) are computed from.
struct LatitudePair {
  SinCos lat1, lat2;
  SinCos mid;   // of the mid-latitude
  SinCos half;  // of half the difference
  double dphi;  // lat2 - lat1, radians
};

// lat1's sine and cosine are passed in: the direct problem evaluates several pairs from one start.
LatitudePair MakeLatitudePair(double lat1, SinCos sinCos1, double lat2) {
  LatitudePair p;
  p.lat1 = sinCos1;
  p.lat2 = SinCosLatitude(lat2);
  const double dlat = lat2 - lat1;
  p.dphi = dlat * kDegToRad;
  p.half = SinCosLatitude(dlat / 2);
  // Near a pole the mid-latitude is taken from the colatitudes, which are exact there.
  if (lat1 >= 45 && lat2 >= 45) {
    const SinCos colat = SinCosLatitude(((90 - lat1) + (90 - lat2)) / 2);
    p.mid = {colat.c, colat.s};
  } else if (lat1 <= -45 && lat2 <= -45) {
    const SinCos colat = SinCosLatitude(((90 + lat1) + (90 + lat2)) / 2);
    p.mid = {-colat.c, colat.s};
  } else {
    p.mid = SinCosLatitude(lat1 + dlat / 2);
  }
  return p;
}

LatitudePair MakeLatitudePair(double lat1, double lat2) {
  return MakeLatitudePair(lat1, SinCosLatitude(lat1), lat2);
}

// M(phi2) - M(phi1): sin 2k phi2 - sin 2k phi1 = 2 cos 2k sigma sin k dphi (sigma the mid-latitude),
// both factors by the Chebyshev recurrences from cos 2 sigma and dphi.
double MeridianArcDifference(const Ellipsoid& el, const LatitudePair& p) {
  const double cos2Mid = (p.mid.c - p.mid.s) * (p.mid.c + p.mid.s);
  const double sinD = 2 * p.half.s * p.half.c;
  const double cosD = (p.half.c - p.half.s) * (p.half.c + p.half.s);
  const double coeff[4] = {el.A2, el.A4, el.A6, el.A8};
  double cosPrev = 1, cosK = cos2Mid;  // cos 2k sigma
  double sinPrev = 0, sinK = sinD;     // sin k dphi
  double sum = 0;
  for (double a : coeff) {
    sum += a * cosK * sinK;
    const double cosNext = 2 * cos2Mid * cosK - cosPrev;
    const double sinNext = 2 * cosD * sinK - sinPrev;
    cosPrev = cosK, cosK = cosNext;
    sinPrev = sinK, sinK = sinNext;
  }
  return el.a * (1 - el.e2) * (el.A0 * p.dphi + 2 * sum);
}

// psi(phi2) - psi(phi1), psi = atanh(sin phi) - e atanh(e sin phi), through
// atanh x - atanh y = atanh((x - y) / (1 - x y)) with sin phi2 - sin phi1 = 2 cos sigma sin(dphi/2)
// and 1 - sin phi1 sin phi2 = 2 sin^2(dphi/2) + cos phi1 cos phi2. Far apart (one latitude near a
// pole) the spherical part is the plain difference, where nothing cancels.
double IsometricLatitudeDifference(const Ellipsoid& el, const LatitudePair& p) {
  const double dsin = 2 * p.mid.c * p.half.s;
  const double z = dsin / (2 * p.half.s * p.half.s + p.lat1.c * p.lat2.c);
  const double spherical = std::fabs(z) < 0.5 ? std::atanh(z)
                                              : std::asinh(p.lat2.s / p.lat2.c) -
                                                    std::asinh(p.lat1.s / p.lat1.c);
  const double ellipsoidal =
      el.e * std::atanh(el.e * dsin / (1 - el.e2 * p.lat1.s * p.lat2.s));
  return spherical - ellipsoidal;
}

double ParallelRadiusOf(const Ellipsoid& el, SinCos lat) {
  return el.a * lat.c / std::sqrt(1 - el.e2 * lat.s * lat.s);
}

double MeridianRadiusOf(const Ellipsoid& el, SinCos lat) {
  const double w2 = 1 - el.e2 * lat.s * lat.s;
  return el.a * (1 - el.e2) / (w2 * std::sqrt(w2));
}

// A sine and cosine turned on by a small angle d (radians); the neglected terms are of order d^3.
SinCos TurnedBy(SinCos x, double d) {
  const double cosD = 1 - d * d / 2;
  return {x.s * cosD + x.c * d, x.c * cosD - x.s * d};
}

// The latitude (degrees) whose meridian arc lies dm beyond lat1's, with the pair of the two.
struct ArcEnd {
  double lat;
  LatitudePair pair;
};

// m2 = M(lat1) + dm. The footpoint series gives the end to about 1e-11 rad; one Newton step on the
// arc difference brings it to full precision, which short lines need, and the pair is turned on by
// that step rather than evaluated again.
ArcEnd EndOfArc(const Ellipsoid& el, double lat1, SinCos sinCos1, double dm, double m2) {
  if (dm == 0) return {lat1, MakeLatitudePair(lat1, sinCos1, lat1)};
  const double guess = std::clamp(el.FootpointLatitude(m2) * kRadToDeg, -90.0, 90.0);
  LatitudePair p = MakeLatitudePair(lat1, sinCos1, guess);
  const double step = (dm - MeridianArcDifference(el, p)) / MeridianRadiusOf(el, p.lat2);
  const double lat2 = std::clamp(guess + step * kRadToDeg, -90.0, 90.0);
  if (std::fabs(step) < kSmallTurn) {
    p.lat2 = TurnedBy(p.lat2, step);
    p.mid = TurnedBy(p.mid, step / 2);
    p.half = TurnedBy(p.half, step / 2);
    p.dphi += step;
  } else {
    p = MakeLatitudePair(lat1, sinCos1, lat2);
  }
  return {lat2, p};
}

// Longitude difference (degrees) from lon1 to lon2 the shorter way, in [-180, 180].
double LongitudeDifference(double lon1, double lon2) {
  double d = NormalizeLongitude(lon2) - NormalizeLongitude(lon1);
  if (d > 180) {
    d -= 360;
  } else if (d < -180) {
    d += 360;
  }
  return d;
}

// A bearing in radians from atan2 brought into [0, 360) degrees.
double BearingDegrees(double theta) {
  double b = theta * kRadToDeg;
  if (b < 0) b += 360;
  return b >= 360 ? 0 : b;
}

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
  const double series[4] = {A2, A4, A6, A8};
  return a * (1 - e2) * (A0 * phi + SineSeries(series, 2 * phi));
}

double Ellipsoid::FootpointLatitude(double m) const {
  const double mu = m / (a * (1 - e2) * A0);
  const double series[4] = {B2, B4, B6, B8};
  return mu + SineSeries(series, 2 * mu);
}

double Ellipsoid::IsometricLatitude(double phi) const {
  const double s = std::sin(phi);
  return 0.5 * std::log((1 + s) / (1 - s) * std::pow((1 - e * s) / (1 + e * s), e));
}

double Ellipsoid::ParallelRadius(double phi) const {
  const double s = std::sin(phi);
  return a * std::cos(phi) / std::sqrt(1 - e2 * s * s);
}

double Ellipsoid::QuarterMeridian() const { return MeridianArc(std::numbers::pi / 2); }

bool Ellipsoid::RhumbLineInverse(double lat1, double lon1, double lat2, double lon2,
                                 double* bearing, double* distance) const {
  if (!(lat1 >= -90 && lat1 <= 90 && lat2 >= -90 && lat2 <= 90) || !std::isfinite(lon1) ||
      !std::isfinite(lon2)) {
    return false;
  }
  // Every rhumb line reaches a pole along (the limit of) its meridian.
  if (lat2 == 90 || lat1 == -90 || lat2 == -90 || lat1 == 90) {
    const bool north = lat2 == 90 || lat1 == -90;
    *bearing = north || lat1 == lat2 ? 0 : 180;
    *distance = std::fabs(MeridianArcDifference(*this, MakeLatitudePair(lat1, lat2)));
    return true;
  }

  const double dlon = LongitudeDifference(lon1, lon2) * kDegToRad;
  const LatitudePair p = MakeLatitudePair(lat1, lat2);
  const double dpsi = p.dphi == 0 ? 0 : IsometricLatitudeDifference(*this, p);
  if (dpsi == 0) {
    *bearing = dlon == 0 ? 0 : dlon > 0 ? 90 : 270;
    *distance = std::fabs(ParallelRadiusOf(*this, p.lat1) * dlon);
    return true;
  }
  const double dm = MeridianArcDifference(*this, p);
  *bearing = BearingDegrees(std::atan2(dlon, dpsi));
  *distance = std::fabs(dm / dpsi) * std::hypot(dlon, dpsi);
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
  const SinCos azimuth = SinCosDegrees(bearing);
  const double quarter = QuarterMeridian();

  if (lat1 == 90 || lat1 == -90) {
    // From a pole the only rhumb line is the meridian leaving it; the longitude stays the start's.
    const double toward = lat1 == 90 ? -1 : 1;
    if (!Near(azimuth.c, toward, kPoleCosineEps)) {
      return false;
    }
    const double u = toward * (distance - quarter);
    double end = 0;
    if (Near(u, quarter, kLengthEps)) {
      end = 90;
    } else if (Near(u, -quarter, kLengthEps)) {
      end = -90;
    } else if (u > -quarter && u < quarter) {
      end = EndOfArc(*this, lat1, SinCosLatitude(lat1), toward * distance, u).lat;
    } else {
      return false;
    }
    *lat2 = end;
    *lon2 = NormalizeLongitude(lon1);
    return true;
  }

  const double dm = distance * azimuth.c;
  const double m2 = MeridianArc(lat1 * kDegToRad) + dm;
  if (m2 >= quarter || m2 <= -quarter) {
    return false;  // the line would pass a pole
  }
  const ArcEnd end = EndOfArc(*this, lat1, SinCosLatitude(lat1), dm, m2);
  if (end.lat == 90 || end.lat == -90) {
    return false;  // ends on a pole, where the longitude is undefined
  }
  // dlambda = tan(bearing) dpsi = distance sin(bearing) dpsi / dm, the ratio taken from the
  // differences (the inverse radius of the parallel on an east-west line).
  const LatitudePair& p = end.pair;
  const double dpsiPerMetre = p.dphi == 0
                                  ? 1 / ParallelRadiusOf(*this, p.lat1)
                                  : IsometricLatitudeDifference(*this, p) /
                                        MeridianArcDifference(*this, p);
  const double dlon = distance * azimuth.s * dpsiPerMetre;
  if (!std::isfinite(dlon)) {
    return false;  // an absurd length round a parallel
  }
  *lat2 = end.lat;
  *lon2 = NormalizeLongitude(NormalizeLongitude(lon1) + dlon * kRadToDeg);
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
