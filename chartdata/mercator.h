// The ellipsoidal Mercator projection between degrees and map metres (x east, y north).
#pragma once

namespace Vantir {

// A plain value; copied freely. The chart data manager holds the engine's instance.
struct Mercator {
  static constexpr double kMaxLatitude = 85.08405905;
  static constexpr double kWgs84A = 6378137.0;
  static constexpr double kWgs84E = 0.08181919084262149;
  static constexpr double kWgs84E2 = 0.006694379990141316;

  double semiMajorAxis = kWgs84A;
  double eccentricity = kWgs84E;
  double eccentricitySquared = kWgs84E2;
  double trueScaleLatitude = 0;
  double scaleRadius = kWgs84A;

  // Latitude of true scale in degrees; |lat| <= 1e-10 means the equator (R = a).
  void SetTrueScaleLatitude(double latitude);
  // Radius of the parallel at `latitude` (clamped to +-kMaxLatitude); a at the equator.
  double ParallelRadius(double latitude) const;
  void Forward(double lon, double lat, double* x, double* y) const;
  // Degrees of a map point; the latitude is iterated to the last few units in the last place.
  void Inverse(double x, double y, double* lon, double* lat) const;
};

}  // namespace Vantir
