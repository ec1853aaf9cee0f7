// Rhumb-line geodesy: cost of one direct and one inverse problem on random lines of every length,
// bearing and latitude, and of the chart projection's inverse.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "chartdata/mercator.h"
#include "foundation/ellipsoid.h"

namespace {

using Vantir::Ellipsoid;

// Angles are in degrees and the distance in metres. The first point, bearing and distance are
// drawn at random and the direct solution fills lat2 and lon2, so one record serves as input to
// both problems.
struct Line {
  double lat1, lon1, lat2, lon2, bearing, distance;
};

// Start points anywhere below 85 degrees, bearings anywhere, lengths up to 2,000 km.
std::vector<Line> RandomLines(int n) {
  // The fixed seed gives all three cases the same lines on every run.
  std::mt19937_64 rng(20261212);
  std::uniform_real_distribution<double> lat(-85, 85), lon(-180, 180), bearing(0, 360),
      distance(0, 2e6);
  const Ellipsoid& el = Vantir::Wgs84Ellipsoid();
  std::vector<Line> lines;
  while (int(lines.size()) < n) {
    Line l{lat(rng), lon(rng), 0, 0, bearing(rng), distance(rng)};
    // A line the direct problem refuses is dropped and another drawn, so the result holds exactly
    // n lines, each with its end point filled in.
    if (el.RhumbLineDirect(l.lat1, l.lon1, l.bearing, l.distance, &l.lat2, &l.lon2)) {
      lines.push_back(l);
    }
  }
  return lines;
}

void BM_RhumbLineDirect(benchmark::State& state) {
  const Ellipsoid& el = Vantir::Wgs84Ellipsoid();
  const auto lines = RandomLines(4096);
  size_t i = 0;
  double lat2 = 0, lon2 = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division and works only because 4096 is a power of two:
    // after 4095 comes 0. Change it together with the count passed to RandomLines.
    const Line& l = lines[i++ & 4095];
    benchmark::DoNotOptimize(el.RhumbLineDirect(l.lat1, l.lon1, l.bearing, l.distance, &lat2, &lon2));
    benchmark::DoNotOptimize(lat2);
    benchmark::DoNotOptimize(lon2);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RhumbLineDirect);

void BM_RhumbLineInverse(benchmark::State& state) {
  const Ellipsoid& el = Vantir::Wgs84Ellipsoid();
  const auto lines = RandomLines(4096);
  size_t i = 0;
  double bearing = 0, distance = 0;
  for (auto _ : state) {
    const Line& l = lines[i++ & 4095];
    benchmark::DoNotOptimize(el.RhumbLineInverse(l.lat1, l.lon1, l.lat2, l.lon2, &bearing, &distance));
    benchmark::DoNotOptimize(bearing);
    benchmark::DoNotOptimize(distance);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RhumbLineInverse);

void BM_MercatorInverse(benchmark::State& state) {
  Vantir::Mercator mercator;
  const auto lines = RandomLines(4096);
  std::vector<std::pair<double, double>> points;
  for (const Line& l : lines) {
    double x, y;
    // Projected before the timed loop so that only the inverse is measured. Longitude comes first
    // here, unlike in the rhumb-line calls.
    mercator.Forward(l.lon1, l.lat1, &x, &y);
    points.emplace_back(x, y);
  }
  size_t i = 0;
  double lon = 0, lat = 0;
  for (auto _ : state) {
    const auto& p = points[i++ & 4095];
    mercator.Inverse(p.first, p.second, &lon, &lat);
    benchmark::DoNotOptimize(lon);
    benchmark::DoNotOptimize(lat);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MercatorInverse);

}  // namespace
