// Region replay: decoding a "/replay" block of 100,000 records, and applying replayed positions to
// the target store with 5,000 ships in the area (one second of history per step). At 64x the
// engine must apply 64 history seconds, 320,000 positions, per wall-clock second.
#include <benchmark/benchmark.h>

#include "ais/ship_store.h"
#include "services/history_records.h"
#include "services/region_replay.h"
#include "tools/fixtures/history_writer.h"

namespace {

using namespace Vantir;

constexpr int64_t kT0 = 1700000000;

void BM_DecodeReplayBlock(benchmark::State& state) {
  // 5,000 ships over 20 seconds: 100,000 records.
  const std::string body = Test::PackReplayReply(0, double(kT0), double(kT0 + 19), Test::MakeFleetRecords(5000, kT0, kT0 + 19));
  for (auto _ : state) {
    ReplayReply reply;
    if (!ReadReplayReply(body, reply) || reply.records.size() != 100000) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(reply.records.data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}
BENCHMARK(BM_DecodeReplayBlock)->Unit(benchmark::kMillisecond);

void BM_ApplyReplaySeconds(benchmark::State& state) {
  constexpr int kShips = 5000;
  constexpr int kSeconds = 640;  // one block at 64x
  RegionReplay engine;
  engine.SetReplaySpeed(64);
  engine.StoreReplayBlock(double(kT0), double(kT0 + kSeconds - 1), Test::MakeFleetRecords(kShips, kT0, kT0 + kSeconds - 1));
  ShipStore::Instance().Clear();
  int64_t second = kT0;
  for (auto _ : state) {
    if (!engine.ApplyReplaySecond(second)) state.SkipWithError("second not loaded");
    if (++second == kT0 + kSeconds) second = kT0;
  }
  state.SetItemsProcessed(state.iterations() * kShips);
  state.counters["history_s_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  ShipStore::Instance().Clear();
}
BENCHMARK(BM_ApplyReplaySeconds)->Unit(benchmark::kMillisecond);

}  // namespace
