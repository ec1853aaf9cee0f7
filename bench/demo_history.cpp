// The demo history service, which runs the traffic model again for every request instead of keeping
// records: the start-up run through a day and a half of traffic, and the replies the program's
// history tools ask for over the longest default period (17 hours): one ship's track, the region
// statistics of the fairway, and region records of the anchorage for one replay block (640 s, the
// block at 64x) and for the whole period.
#include <benchmark/benchmark.h>

#include <memory>

#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_traffic.h"

namespace {

using namespace Vantir::Demo;

constexpr uint32_t kSeed = 20261212;
constexpr int64_t kHistoryNow = 1796900000;
constexpr int kHours = 33;  // from yesterday 15:00 to midnight tonight
constexpr int64_t kPeriod = 17 * 3600;

struct World {
  DemoTraffic model{kSeed};
  DemoHistory history;
  World() {
    DemoTraffic traffic(kSeed);
    history.Generate(traffic, kHistoryNow, kHours);
  }
  // A box of the local plane in degrees.
  void Box(double x0, double y0, double x1, double y1, double* b) const {
    model.PlaneToDegrees(x0, y0, &b[0], &b[1]);
    model.PlaneToDegrees(x1, y1, &b[2], &b[3]);
  }
};

const World& TheWorld() {
  static const World* world = new World;
  return *world;
}

void BM_GenerateHistory(benchmark::State& state) {
  for (auto _ : state) {
    DemoTraffic traffic(kSeed);
    DemoHistory history;
    history.Generate(traffic, kHistoryNow, kHours);
    benchmark::DoNotOptimize(history.LastTime());
  }
}
BENCHMARK(BM_GenerateHistory)->Unit(benchmark::kMillisecond);

void BM_TrackOfOneShip(benchmark::State& state) {
  const World& world = TheWorld();
  const int32_t mmsi = world.model.Ships()[7].mmsi;
  size_t points = 0;
  for (auto _ : state) points = world.history.Track(mmsi, double(kHistoryNow - kPeriod), double(kHistoryNow)).size();
  state.counters["points"] = double(points);
}
BENCHMARK(BM_TrackOfOneShip)->Unit(benchmark::kMillisecond);

void BM_RegionRecords(benchmark::State& state) {
  const World& world = TheWorld();
  double b[4];
  world.Box(2700, -3400, 4300, -1800, b);  // the anchorage
  const int64_t seconds = state.range(0);
  size_t records = 0;
  for (auto _ : state)
    records = world.history.Region(b[0], b[1], b[2], b[3], double(kHistoryNow - seconds), double(kHistoryNow)).size();
  state.counters["records"] = double(records);
}
BENCHMARK(BM_RegionRecords)->Arg(640)->Arg(kPeriod)->Unit(benchmark::kMillisecond);

void BM_RegionStatistics(benchmark::State& state) {
  const World& world = TheWorld();
  double b[4];
  world.Box(1400, -1200, 9000, 1200, b);  // the fairway's approach
  const std::vector<double> polygon{b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3]};
  size_t items = 0;
  for (auto _ : state) items = world.history.Stat(1, polygon, double(kHistoryNow - kPeriod), double(kHistoryNow)).size();
  state.counters["items"] = double(items);
}
BENCHMARK(BM_RegionStatistics)->Unit(benchmark::kMillisecond);

}  // namespace
