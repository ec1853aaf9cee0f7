// Rhumb-line geodesy: the meridian series against numerical integration of the ellipsoid's radii of
// curvature, the inverse and direct problems on hand-checked cases, and the refusals at the poles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/ellipsoid.h"

namespace Vantir {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kTenthMm = 1e-4;

// Meridian radius of curvature and prime-vertical radius, straight from their definitions.
double MeridianRadius(double a, double e2, double phi) {
  const double s = std::sin(phi);
  return a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
}
double PrimeVerticalRadius(double a, double e2, double phi) {
  const double s = std::sin(phi);
  return a / std::sqrt(1 - e2 * s * s);
}

// Meridian arc between two latitudes by composite Simpson integration of the meridian radius.
double IntegratedArc(double a, double e2, double phi1, double phi2) {
  const int n = 20000;
  const double h = (phi2 - phi1) / n;
  double sum = MeridianRadius(a, e2, phi1) + MeridianRadius(a, e2, phi2);
  for (int i = 1; i < n; ++i) {
    sum += (i % 2 ? 4 : 2) * MeridianRadius(a, e2, phi1 + i * h);
  }
  return sum * h / 3;
}

// End point of a rhumb line by Runge-Kutta integration of dphi/ds = cos(az)/rho and
// dlambda/ds = sin(az)/(nu cos phi); independent of the series and of the isometric latitude.
void IntegratedRhumbEnd(double a, double e2, double lat, double lon, double bearing, double dist,
                        double* lat2, double* lon2) {
  const double c = std::cos(bearing * kDeg);
  const double s = std::sin(bearing * kDeg);
  auto dphi = [&](double phi) { return c / MeridianRadius(a, e2, phi); };
  auto dlam = [&](double phi) { return s / (PrimeVerticalRadius(a, e2, phi) * std::cos(phi)); };
  const int n = 20000;
  const double h = dist / n;
  double phi = lat * kDeg;
  double lam = lon * kDeg;
  for (int i = 0; i < n; ++i) {
    const double k1 = dphi(phi), l1 = dlam(phi);
    const double k2 = dphi(phi + h / 2 * k1), l2 = dlam(phi + h / 2 * k1);
    const double k3 = dphi(phi + h / 2 * k2), l3 = dlam(phi + h / 2 * k2);
    const double k4 = dphi(phi + h * k3), l4 = dlam(phi + h * k3);
    phi += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    lam += h / 6 * (l1 + 2 * l2 + 2 * l3 + l4);
  }
  *lat2 = phi / kDeg;
  *lon2 = lam / kDeg;
}

TEST(Wgs84Ellipsoid, HoldsTheStoredConstants) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  EXPECT_EQ(el.a, 6378137.0);
  EXPECT_EQ(el.f, 1 / 298.257223563);
  EXPECT_EQ(el.e, 0.08181919084262149);
  EXPECT_EQ(el.e2, 0.006694379990141316);
  EXPECT_NE(el.e2, 2 * el.f - el.f * el.f);  // one unit in the last place below, on purpose
}

TEST(Wgs84Ellipsoid, MeridianArcMatchesIntegratedArc) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  EXPECT_NEAR(el.QuarterMeridian(), 10001965.7292, kTenthMm);
  for (double lat : {-75.0, -20.0, 5.0, 30.0, 60.0, 89.0, 90.0}) {
    EXPECT_NEAR(el.MeridianArc(lat * kDeg), IntegratedArc(el.a, el.e2, 0, lat * kDeg), kTenthMm)
        << "latitude " << lat;
  }
  // The footpoint latitude inverts the arc.
  for (double lat : {-80.0, -1.0, 0.0, 33.3, 71.0}) {
    EXPECT_NEAR(el.FootpointLatitude(el.MeridianArc(lat * kDeg)) / kDeg, lat, 1e-9);
  }
}

TEST(RhumbLineInverse, HandCheckedCases) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  const double degree_at_equator = 111319.49079327357;
  const double arc_30_20 = IntegratedArc(el.a, el.e2, 20 * kDeg, 30 * kDeg);
  const double arc_89_90 = IntegratedArc(el.a, el.e2, 89 * kDeg, 90 * kDeg);
  struct Case {
    double lat1, lon1, lat2, lon2, bearing, distance;
  } cases[] = {
      {0, 0, 0, 1, 90, degree_at_equator},
      {0, 179.5, 0, -179.5, 90, degree_at_equator},  // shorter way across the antimeridian
      {0, -179.5, 0, 179.5, 270, degree_at_equator},
      {0, 360.5, 0, -0.5, 270, degree_at_equator},  // inputs normalised first
      {0, -539.5, 0, 179.5, 270, degree_at_equator},
      {10, 20, 10, 20, 0, 0},
      {30, 120, 20, 120, 180, arc_30_20},
      {20, 120, 30, 120, 0, arc_30_20},
      {89, 0, 90, 0, 0, arc_89_90},
      {90, 45, 89, 0, 180, arc_89_90},  // from the north pole everything leaves southward
      {90, 0, 90, 100, 0, 0},
      {-90, 0, -90, 10, 0, 0},
  };
  for (const Case& c : cases) {
    double bearing = -1, distance = -1;
    ASSERT_TRUE(el.RhumbLineInverse(c.lat1, c.lon1, c.lat2, c.lon2, &bearing, &distance));
    EXPECT_NEAR(bearing, c.bearing, 1e-9) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << ","
                                          << c.lon2;
    EXPECT_NEAR(distance, c.distance, kTenthMm) << c.lat1 << "," << c.lon1 << " -> " << c.lat2
                                                << "," << c.lon2;
  }
}

TEST(RhumbLineInverse, GeneralCaseAgreesWithIntegratedRhumbLine) {
  // Each quadrant of the bearing: the inverse of the integrated end point gives back the bearing
  // and the length that were integrated.
  const Ellipsoid& el = Wgs84Ellipsoid();
  struct Case {
    double lat, lon, bearing, distance;
  } cases[] = {
      {22.3, 113.9, 37.5, 250000},  {22.3, 113.9, 300, 180000}, {-33.9, 151.2, 135, 400000},
      {-33.9, 151.2, 200.5, 90000}, {59.0, 10.0, 80, 600000},   {0.0, 179.0, 60, 300000},
  };
  for (const Case& c : cases) {
    double lat2, lon2;
    IntegratedRhumbEnd(el.a, el.e2, c.lat, c.lon, c.bearing, c.distance, &lat2, &lon2);
    double bearing, distance;
    ASSERT_TRUE(el.RhumbLineInverse(c.lat, c.lon, lat2, lon2, &bearing, &distance));
    EXPECT_NEAR(bearing, c.bearing, 1e-8) << "bearing " << c.bearing;
    EXPECT_NEAR(distance, c.distance, kTenthMm) << "bearing " << c.bearing;
  }
}

TEST(RhumbLineDirect, AgreesWithIntegratedRhumbLine) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  struct Case {
    double lat, lon, bearing, distance;
  } cases[] = {
      {22.3, 113.9, 37.5, 250000}, {22.3, 113.9, 300, 180000}, {-33.9, 151.2, 135, 400000},
      {-33.9, 151.2, 200.5, 90000}, {59.0, 10.0, 90, 600000},  {59.0, 10.0, 270, 600000},
      {0.0, 179.0, 60, 300000},
  };
  for (const Case& c : cases) {
    double want_lat, want_lon, lat2, lon2;
    IntegratedRhumbEnd(el.a, el.e2, c.lat, c.lon, c.bearing, c.distance, &want_lat, &want_lon);
    ASSERT_TRUE(el.RhumbLineDirect(c.lat, c.lon, c.bearing, c.distance, &lat2, &lon2));
    // 1e-9 degree is about 0.1 mm on the ground.
    EXPECT_NEAR(lat2, want_lat, 1e-9) << "bearing " << c.bearing;
    EXPECT_NEAR(lon2, NormalizeLongitude(want_lon), 1e-9) << "bearing " << c.bearing;
  }
}

TEST(RhumbLineDirect, PolesAndDegenerateDistances) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  const double quarter = el.QuarterMeridian();
  double lat = 7, lon = 7;

  ASSERT_TRUE(el.RhumbLineDirect(10, 190, 33, 0.0000005, &lat, &lon));
  EXPECT_EQ(lat, 10);
  EXPECT_EQ(lon, -170);

  ASSERT_TRUE(el.RhumbLineDirect(90, 0, 180, quarter, &lat, &lon));
  EXPECT_NEAR(lat, 0, 1e-12);
  EXPECT_EQ(lon, 0);
  ASSERT_TRUE(el.RhumbLineDirect(-90, 25, 0, quarter / 2, &lat, &lon));
  EXPECT_NEAR(el.MeridianArc(lat * kDeg), -quarter / 2, kTenthMm);
  EXPECT_EQ(lon, 25);
  ASSERT_TRUE(el.RhumbLineDirect(90, 0, 180, 2 * quarter, &lat, &lon));
  EXPECT_EQ(lat, -90);

  struct Refused {
    double lat, lon, bearing, distance;
  } refused[] = {
      {89.9, 0, 0, 20000},            // would pass the north pole
      {-89.9, 0, 180, 20000},         // would pass the south pole
      {90, 0, 90, 1000},              // from a pole only the meridian leaves
      {-90, 0, 180, 1000},
      {90, 0, 180, 2 * quarter + 1},  // beyond the other pole
      {10, 0, 45, -1},
      {90.0001, 0, 45, 10},
      {-90.0001, 0, 45, 10},
      {10, 0, NAN, 10},
      {10, INFINITY, 45, 10},
      {10, 0, 90, INFINITY},
      {89.999999999999986, 0, 90, 1e301},  // round a tiny parallel more often than a double holds
  };
  for (const Refused& r : refused) {
    lat = 7, lon = 7;
    EXPECT_FALSE(el.RhumbLineDirect(r.lat, r.lon, r.bearing, r.distance, &lat, &lon))
        << r.lat << " " << r.bearing << " " << r.distance;
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 7);
  }
}

TEST(RhumbLineInverse, RefusesLatitudesBeyondThePoles) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  double bearing = 7, distance = 7;
  EXPECT_FALSE(el.RhumbLineInverse(90.0001, 0, 0, 0, &bearing, &distance));
  EXPECT_FALSE(el.RhumbLineInverse(0, 0, -90.0001, 0, &bearing, &distance));
  EXPECT_FALSE(el.RhumbLineInverse(NAN, 0, 0, 0, &bearing, &distance));
  EXPECT_FALSE(el.RhumbLineInverse(0, NAN, 0, 0, &bearing, &distance));
  EXPECT_EQ(bearing, 7);
  EXPECT_EQ(distance, 7);
}

TEST(SphericalEllipsoid, MatchesSphericalRhumbFormulas) {
  Ellipsoid sphere;
  sphere.InitSphere(6378137.0);
  EXPECT_EQ(sphere.A0, 1);
  EXPECT_NEAR(sphere.MeridianArc(0.7), 6378137.0 * 0.7, 1e-6);

  // On a sphere: psi = ln tan(pi/4 + phi/2), tan(bearing) = dlon / dpsi, distance = R dphi / cos.
  struct Case {
    double lat1, lon1, lat2, lon2;
  } cases[] = {{10, 10, 20, 25}, {10, 10, 20, -5}, {20, 10, 10, 25}, {20, 10, 10, -5}, {0, 0, 40, 0}};
  for (const Case& c : cases) {
    const double p1 = c.lat1 * kDeg, p2 = c.lat2 * kDeg;
    const double dpsi = std::log(std::tan(kPi / 4 + p2 / 2)) - std::log(std::tan(kPi / 4 + p1 / 2));
    const double dlon = (c.lon2 - c.lon1) * kDeg;
    double want_bearing = std::atan2(dlon, dpsi) / kDeg;
    if (want_bearing < 0) want_bearing += 360;
    const double want_distance = 6378137.0 * std::fabs(p2 - p1) / std::fabs(std::cos(want_bearing * kDeg));
    double bearing, distance;
    ASSERT_TRUE(sphere.RhumbLineInverse(c.lat1, c.lon1, c.lat2, c.lon2, &bearing, &distance));
    EXPECT_NEAR(bearing, want_bearing, 1e-9);
    EXPECT_NEAR(distance, want_distance, kTenthMm);
  }
}

}  // namespace
}  // namespace Vantir
