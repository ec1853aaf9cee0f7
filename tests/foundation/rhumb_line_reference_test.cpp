// Rhumb-line geodesy against an independent reference (GeographicLib's exact rhumb lines): a table of
// hard cases (nearly east-west lines, millimetre lines, spirals round a pole, the antimeridian) and a
// seeded sweep of random lines over the whole domain, with the worst errors printed.
#include <GeographicLib/Rhumb.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <numbers>
#include <random>

#include "foundation/ellipsoid.h"

namespace Vantir {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kMm = 1e-3;
constexpr double kHalfCircumference = 20003931.0;

const GeographicLib::Rhumb& Reference() {
  static const GeographicLib::Rhumb rhumb(Wgs84Ellipsoid().a, Wgs84Ellipsoid().f, true);
  return rhumb;
}

// The tolerances the program promises for a line of length s.
double DistanceTolerance(double s) { return kMm + 1e-9 * s; }
constexpr double kBearingTolerance = 1e-7;  // degrees, on lines longer than 1 m

double AngleDifference(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

// Ground distance (metres) between two nearby points, from their latitude and longitude differences.
double GroundGap(double lat1, double lon1, double lat2, double lon2) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  const double s = std::sin(lat1 * kRadiansPerDegree);
  const double w = std::sqrt(1 - el.e2 * s * s);
  const double north = (lat2 - lat1) * kRadiansPerDegree * el.a * (1 - el.e2) / (w * w * w);
  const double east = AngleDifference(lon2, lon1) * kRadiansPerDegree * el.a * std::cos(lat1 * kRadiansPerDegree) / w;
  return std::hypot(north, east);
}

// Worst errors seen, for the record: absolute (metres, degrees) and as a share of the tolerance.
struct Worst {
  double distance = 0, distanceShare = 0;
  double bearing = 0;  // lines of 10 m and more
  double inverseEnd = 0, inverseEndShare = 0;
  double directEnd = 0, directEndShare = 0;
};

// Our inverse against the reference's, and the reference's direct problem along our bearing and
// length back to the second point (which does not depend on the reference's bearing, itself
// imprecise on lines of a few millimetres to a few metres).
void CheckInverse(double lat1, double lon1, double lat2, double lon2, Worst* worst) {
  SCOPED_TRACE(testing::Message() << std::setprecision(17) << "inverse (" << lat1 << ", " << lon1
                                  << ") to (" << lat2 << ", " << lon2 << ")");
  double refDistance = 0, refBearing = 0;
  Reference().Inverse(lat1, lon1, lat2, lon2, refDistance, refBearing);
  double bearing = -1, distance = -1;
  ASSERT_TRUE(Wgs84Ellipsoid().RhumbLineInverse(lat1, lon1, lat2, lon2, &bearing, &distance));
  EXPECT_GE(bearing, 0);
  EXPECT_LT(bearing, 360);

  const double distanceError = std::fabs(distance - refDistance);
  EXPECT_LE(distanceError, DistanceTolerance(refDistance)) << "distance " << refDistance;
  worst->distance = std::max(worst->distance, distanceError);
  worst->distanceShare =
      std::max(worst->distanceShare, distanceError / DistanceTolerance(refDistance));
  // The reference's own bearing is not to be trusted below about 10 m (it loses up to 1e-7 degree
  // at 1 m, more on shorter lines); the end point check below covers those lines. Opposite
  // meridians have two shortest lines, and the reference takes the eastward one.
  if (refDistance >= 10 && std::fabs(std::remainder(lon2 - lon1, 360.0)) != 180) {
    const double bearingError = AngleDifference(bearing, refBearing);
    EXPECT_LE(bearingError, kBearingTolerance) << "distance " << refDistance;
    worst->bearing = std::max(worst->bearing, bearingError);
  }
  double endLat = 0, endLon = 0;
  Reference().Direct(lat1, lon1, bearing, distance, endLat, endLon);
  if (std::fabs(lat2) < 90 && std::isfinite(endLon)) {
    const double gap = GroundGap(lat2, lon2, endLat, endLon);
    EXPECT_LE(gap, DistanceTolerance(refDistance)) << "end point of bearing " << bearing;
    worst->inverseEnd = std::max(worst->inverseEnd, gap);
    worst->inverseEndShare = std::max(worst->inverseEndShare, gap / DistanceTolerance(refDistance));
  }
}

// Our direct problem against the reference's; where the reference's line crosses a pole ours must
// be refused (unless it ends within a millimetre of the pole, where either answer is fair).
void CheckDirect(double lat1, double lon1, double bearing, double distance, Worst* worst) {
  SCOPED_TRACE(testing::Message() << std::setprecision(17) << "direct from (" << lat1 << ", " << lon1
                                  << ") bearing " << bearing << " distance " << distance);
  double refLat = 0, refLon = 0;
  Reference().Direct(lat1, lon1, bearing, distance, refLat, refLon);
  double lat2 = 0, lon2 = 0;
  const bool ok = Wgs84Ellipsoid().RhumbLineDirect(lat1, lon1, bearing, distance, &lat2, &lon2);
  const bool nearPole = 90 - std::fabs(refLat) < 1e-8;  // about a millimetre
  if (!std::isfinite(refLon) || std::fabs(refLat) == 90) {
    EXPECT_TRUE(!ok || nearPole) << "reference crosses a pole";
    return;
  }
  if (!ok) {
    EXPECT_TRUE(nearPole) << "refused a line the reference completes";
    return;
  }
  const double gap = GroundGap(refLat, refLon, lat2, lon2);
  EXPECT_LE(gap, DistanceTolerance(distance)) << "reference end (" << refLat << ", " << refLon
                                              << ") ours (" << lat2 << ", " << lon2 << ")";
  worst->directEnd = std::max(worst->directEnd, gap);
  worst->directEndShare = std::max(worst->directEndShare, gap / DistanceTolerance(distance));
}

TEST(RhumbLineReference, HardCasesAgree) {
  Worst worst;
  struct Line {
    double lat1, lon1, lat2, lon2;
  } inverses[] = {
      {0, 149.17825303214397, -5.7422684286312222e-09, 6.7114014990808926},  // 15,859 km
      {0, 0, 1e-8, 100},
      {5.28e-9, -18.8752, 0, -18.8752},               // 0.58 mm due south
      {45, 10, 45 + 1e-12, 11},                       // east-west within 1e-12 degree
      {-60, -170, -60 - 1e-12, 175},                  // the same across the antimeridian
      {33.3, 44.4, 33.3 + 1e-12, 44.4},               // a tenth of a micrometre
      {33.3, 44.4, 33.3 + 6e-9, 44.4 + 5e-9},         // under a millimetre
      {-12.5, 100, -12.5 + 9e-9, 100 - 3e-9},
      {0, 179.9999999, 0, -179.9999999},              // a couple of centimetres over the antimeridian
      {10, -179.5, 10.5, 179.5},
      {89.99999, 0, 89.999995, 135},                  // a metre from the pole, three-eighths round it
      {89.9, -170, 89.95, 170},
      {-89.999, 0, -89.5, 179},
      {-80, 10, 80, -10},                             // pole to pole nearly
  };
  for (const Line& l : inverses) CheckInverse(l.lat1, l.lon1, l.lat2, l.lon2, &worst);

  // The 0.28 m line must keep its longitude (158.39, not 149.72).
  double lat2 = 0, lon2 = 0;
  ASSERT_TRUE(Wgs84Ellipsoid().RhumbLineDirect(-58.286182928815137, 158.39353298269384,
                                               89.999999994165677, 0.28, &lat2, &lon2));
  EXPECT_GT(lon2, 158.39353298269384);
  EXPECT_LT(lon2, 158.39353298269384 + 1e-5);

  struct Start {
    double lat, lon, bearing, distance;
  } directs[] = {
      {45, 0, 89.999999, 100000},
      {-58.286182928815137, 158.39353298269384, 89.999999994165677, 0.28},
      {45, 0, 90 - 1e-12, 1e6},
      {-30, 0, 270 + 1e-12, 5e6},
      {0, 0, 90 + 1e-13, kHalfCircumference},
      {12, 34, 37, 1e-3},                             // millimetre lines
      {-77, -5, 91, 1e-3},
      {60, 179.9999, 90, 50},                         // over the antimeridian
      {60, -179.9999, 270, 50},
      {89.9, 10, 85, 100000},                         // several turns round the north pole
      {89.99, 10, 89.9, 3e5},
      {-89.9, 0, 95, 200000},                         // and round the south pole
      {-89.999, 0, 269.99, 50000},
  };
  for (const Start& s : directs) CheckDirect(s.lat, s.lon, s.bearing, s.distance, &worst);
}

// Within a metre of a pole, and for the bearings of metre-long lines, the reference's own results are
// off by more than the tolerances, so these expectations were computed once with 40-digit arithmetic
// (the meridian arc by numerical quadrature of the meridian radius, the isometric latitude in closed
// form) from the very doubles given here.
TEST(RhumbLineReference, CasesBeyondTheReferencesPrecisionAgreeWithExactValues) {
  const Ellipsoid& el = Wgs84Ellipsoid();
  struct Direct {
    double lat1, lon1, bearing, distance, lat2, lon2;
  } directs[] = {
      // 1.2 cm from the south pole, spiralling out nine times round it
      {-89.999999889473941, 3.497169545314307, 80.96444987351795, 105894.043577727,
       -89.851107620427391763, 48.645721958057412918},
      {89.9999999, 10, 135, 1000, 89.993669148924552334, -76.550746920474100442},
      // a millimetre from the north pole, nearly east: 900 turns on a circle 3.5 m across
      {89.99999999, -100, 90.01, 20000, 89.999968738015789701, 82.548472678680808346},
      {-89.9999995, 0, 300, 500000, -87.761729485577774527, -79.797085192054362314},
  };
  for (const Direct& d : directs) {
    double lat2 = 0, lon2 = 0;
    ASSERT_TRUE(el.RhumbLineDirect(d.lat1, d.lon1, d.bearing, d.distance, &lat2, &lon2));
    EXPECT_LE(GroundGap(d.lat2, d.lon2, lat2, lon2), kMm)
        << std::setprecision(17) << "from (" << d.lat1 << ", " << d.lon1 << ") got (" << lat2
        << ", " << lon2 << ")";
  }

  struct Inverse {
    double lat1, lon1, lat2, lon2, bearing, distance;
  } inverses[] = {
      {89.99999999, 0, 89.9999999, 120, 137.71084612901140138, 0.013588838010595170266},
      {-89.9999995, 30, -80, -150, 349.41647159026357622, 1136153.8329552496866},
      {-38.627002679271186, -49.873233969567821, -38.62700264552997, -49.873246344079845,
       270.19915625951111606, 1.0775713058241401539},
      {45.964837171486465, 177.52330429460113, 45.964837171748698, 177.52331798877864,
       89.998426687944842688, 1.0614679313859184341},
  };
  for (const Inverse& c : inverses) {
    double bearing = 0, distance = 0;
    ASSERT_TRUE(el.RhumbLineInverse(c.lat1, c.lon1, c.lat2, c.lon2, &bearing, &distance));
    EXPECT_NEAR(bearing, c.bearing, kBearingTolerance) << c.lat1 << ", " << c.lon1;
    EXPECT_NEAR(distance, c.distance, DistanceTolerance(c.distance)) << c.lat1 << ", " << c.lon1;
  }
}

TEST(RhumbLineReference, RandomLinesAgreeOverTheWholeDomain) {
  std::mt19937_64 rng(0x52484d42);
  std::uniform_real_distribution<double> unit(0, 1);
  auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(rng)); };
  // Start latitudes over the whole range, a share of them close to a pole (down to about ten metres
  // from it: closer in, the reference loses precision on long spirals, and the table above takes
  // over); bearings anywhere, a share of them within a whisker of east or west; lengths spread
  // logarithmically from 1 mm to half the Earth's circumference.
  auto latitude = [&] {
    const double lat = unit(rng) < 0.9 ? 180 * unit(rng) - 90 : 90 - logUniform(1e-4, 1);
    return unit(rng) < 0.5 ? lat : -lat;
  };
  auto bearing = [&] {
    if (unit(rng) < 0.7) return 360 * unit(rng);
    const double skew = logUniform(1e-13, 1) * (unit(rng) < 0.5 ? 1 : -1);
    return (unit(rng) < 0.5 ? 90 : 270) + skew;
  };

  Worst worst;
  const int kLines = 40000;
  for (int i = 0; i < kLines && !HasFailure(); ++i) {
    const double lat1 = latitude(), lon1 = 360 * unit(rng) - 180, b = bearing();
    const double s = logUniform(1e-3, kHalfCircumference);
    CheckDirect(lat1, lon1, b, s, &worst);
    double lat2 = 0, lon2 = 0;
    Reference().Direct(lat1, lon1, b, s, lat2, lon2);
    if (std::isfinite(lon2) && std::fabs(lat2) < 90) CheckInverse(lat1, lon1, lat2, lon2, &worst);
  }
  std::printf("worst over %d random lines (metres or degrees, and as a share of the tolerance):\n"
              "  distance %.3g (%.3g), bearing %.3g (%.3g),\n"
              "  end point along the inverse %.3g (%.3g), end point of the direct %.3g (%.3g)\n",
              kLines, worst.distance, worst.distanceShare, worst.bearing,
              worst.bearing / kBearingTolerance, worst.inverseEnd, worst.inverseEndShare,
              worst.directEnd, worst.directEndShare);
}

}  // namespace
}  // namespace Vantir
