// Reference ellipsoid and rhumb-line (loxodrome) geodesy: meridian arc, footpoint latitude, and the
// direct and inverse rhumb-line problems that give every distance and bearing the user sees.
#pragma once

namespace Vantir {

// An ellipsoid of revolution with its two precomputed series. Plain value type: copy it freely.
// Angles passed in and out are degrees (latitude north-positive, longitude east-positive, bearings
// clockwise from true north in [0, 360)); distances are metres. Const operations are thread-safe.
struct Ellipsoid {
  double a = 0;   // semi-major axis, metres
  double f = 0;   // flattening
  double e = 0;   // first eccentricity
  double e2 = 0;  // e squared
  double A0 = 0, A2 = 0, A4 = 0, A6 = 0, A8 = 0;  // meridian-arc series
  double B2 = 0, B4 = 0, B6 = 0, B8 = 0;          // footpoint-latitude series

  // WGS-84 constants (stored, not derived) and both series.
  void InitWgs84();
  // A sphere of the given radius: every eccentricity term 0, A0 = 1.
  void InitSphere(double radius);

  void MeridianArcCoefficients(double ecc2);
  void FootpointCoefficients(double ecc2);

  // Meridian distance from the equator to latitude phi (radians), signed like phi.
  double MeridianArc(double phi) const;
  // Latitude (radians) whose meridian arc is m metres.
  double FootpointLatitude(double m) const;
  // Isometric latitude of phi (radians).
  double IsometricLatitude(double phi) const;
  // Radius of the parallel at latitude phi (radians).
  double ParallelRadius(double phi) const;
  // Meridian arc from the equator to the pole.
  double QuarterMeridian() const;

  // Both rhumb-line problems hold on every line, however short or nearly east-west: distances to
  // 1 mm plus 1e-9 of the length, bearings of lines over 1 m to 1e-7 degree, end points to 1 mm.
  //
  // Bearing and distance along the rhumb line from point 1 to point 2, the shorter way in longitude.
  // A point on a pole is reached along its meridian. False (outputs untouched) when a latitude lies
  // outside [-90, 90] or a longitude is not finite.
  bool RhumbLineInverse(double lat1, double lon1, double lat2, double lon2, double* bearing,
                        double* distance) const;
  // End point of the rhumb line from (lat1, lon1) with the given bearing and length. False (outputs
  // untouched) for a latitude outside [-90, 90], a negative distance, or a line that would pass (or
  // end on) a pole; from a pole only its meridian leaves. Non-finite longitudes, bearings or distances
  // are refused the same way.
  bool RhumbLineDirect(double lat1, double lon1, double bearing, double distance, double* lat2,
                       double* lon2) const;
};

// Longitude brought into [-180, 180).
double NormalizeLongitude(double lon);

// The process-wide WGS-84 ellipsoid, created on first use; read-only afterwards.
const Ellipsoid& Wgs84Ellipsoid();

}  // namespace Vantir
