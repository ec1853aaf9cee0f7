// Applying AIS server region replies to a target store of 20,000 ships: LZ4-compressed full-record
// replies decoded and applied under the store mutex, ship records per second; the memory held per
// ship (record, compact position, map entries, a short track); and one upkeep pass that expires all
// 20,000 ships at once; and the upkeep's passes over 20,000 ships with full tracks during one second
// in which nothing but a reply every four seconds touches the store.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ais/ais_store_sink.h"
#include "ais/ship_store.h"
#include "ais/ship_settings.h"
#include "ais/ship_upkeep.h"
#include "net/ais_protocol.h"
#include "tools/fixtures/ais_server_writer.h"

namespace {

using namespace Vantir;
using namespace Vantir::TestSupport;

constexpr int kShips = 20000;
constexpr int kPerReply = 2000;

WireShip MakeShip(int i, int round) {
  WireShip s;
  s.mmsi = 412000000 + i;
  s.lon = 120000000 + (i % 200) * 10000 + round * 37;
  s.lat = 30000000 + (i / 200) * 10000 + round * 11;
  s.sog = uint16_t(1000 + i % 5000);
  s.cog = uint16_t((i * 37) % 36000);
  s.hdg = s.cog;
  s.age = uint16_t(i % 60);
  s.hasStatic = true;
  s.length = 1500, s.width = 250, s.left = 120, s.trail = 400;
  s.callSign = "BPAB" + std::to_string(i % 1000);
  s.name = "SHIP NUMBER " + std::to_string(i);
  s.shipType = 70;
  s.hasVoyage = (i % 3) == 0;
  s.imo = 9000000 + i;
  s.destination = "SHANGHAI";
  return s;
}

// Compressed region replies covering all ships, for one round of movement.
std::vector<std::vector<uint8_t>> MakeReplies(int round) {
  std::vector<std::vector<uint8_t>> replies;
  for (int first = 0; first < kShips; first += kPerReply) {
    std::vector<WireShip> ships;
    for (int i = first; i < first + kPerReply; ++i) ships.push_back(MakeShip(i, round));
    replies.push_back(RecordsPayload(RecordsBlock(1000 + round, ships, {})));
  }
  return replies;
}

void BM_ApplyRegionReplies(benchmark::State& state) {
  ShipStore& store = ShipStore::Instance();
  store.Clear();
  ShipStoreAisSink sink(store);
  const auto round0 = MakeReplies(0), round1 = MakeReplies(1);
  AisReplyBytes scratch;
  AisRecordsReply reply;
  int64_t now = 2000000000;
  auto applyAll = [&](const std::vector<std::vector<uint8_t>>& replies) {
    for (const auto& payload : replies) {
      if (DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &reply) != AisRecordsDecode::kOk) std::abort();
      sink.ApplyRecords(reply, now);
    }
  };
  applyAll(round0);  // the store holds 20,000 ships before timing
  int flip = 0;
  for (auto _ : state) {
    now += 10;
    applyAll((++flip & 1) ? round1 : round0);
  }
  state.SetItemsProcessed(state.iterations() * kShips);
  store.Clear();
}
BENCHMARK(BM_ApplyRegionReplies)->Unit(benchmark::kMillisecond);

void BM_MemoryPerShip(benchmark::State& state) {
  ShipStore& store = ShipStore::Instance();
  for (auto _ : state) {
    store.Clear();
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    ShipStoreAisSink sink(store);
    AisReplyBytes scratch;
    AisRecordsReply reply;
    for (int round = 0; round < 3; ++round) {  // three positions: a short track per ship
      for (const auto& payload : MakeReplies(round)) {
        DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &reply);
        sink.ApplyRecords(reply, 2000000000 + round * 10);
      }
    }
    reply = AisRecordsReply();
    AisReplyBytes().swap(scratch);
    const size_t after = mallinfo2().uordblks;
    state.counters["bytes_per_ship"] = double(after - before) / kShips;
  }
  store.Clear();
}
BENCHMARK(BM_MemoryPerShip)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every ship of a full store has gone quiet: the upkeep pass removes all 20,000, one per lock, as the
// feeds would see it. Only the pass is timed.
void BM_ExpireAllShips(benchmark::State& state) {
  ShipStore& store = ShipStore::Instance();
  store.Clear();
  ShipUpkeep upkeep(store);
  constexpr int64_t kNow = 2000000000;
  upkeep.SetClocks([] { return kNow; }, [] { return kNow; });
  ShipStoreAisSink sink(store);
  const auto round0 = MakeReplies(0);
  AisReplyBytes scratch;
  AisRecordsReply reply;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& payload : round0) {
      if (DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &reply) != AisRecordsDecode::kOk) std::abort();
      sink.ApplyRecords(reply, kNow - 5000);
    }
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      for (uint32_t i = 0; i < kShips; ++i) store.FindShip(412000000 + i)->pos_time = kNow - 5000;
    }
    state.ResumeTiming();
    upkeep.RunPass();
    state.PauseTiming();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.FindShip(412000000) != nullptr) std::abort();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kShips);
  store.Clear();
}
BENCHMARK(BM_ExpireAllShips)->Unit(benchmark::kMillisecond);

// One second of the upkeep thread (its five passes) over 20,000 ships with tracks of 360 s, a point
// every four seconds each, as the feed leaves them: every four seconds a reply adds a point to every
// ship between two passes, and the tracks' oldest points pass the limit a quarter of the ships a
// second. Only the passes are timed; the time per iteration is the upkeep's CPU time per second.
// With `scattered`, the records, track objects and coded points lie all over the heap and out of
// the cache, as in the running program after a while (its feed meets the ships in no set order,
// between allocations of its own, and frames are drawn between the sweeps): made in the store's
// order, every record and track lies beside the next, and the processor fetches the next ones
// before the sweep asks for them.
void UpkeepSecond(benchmark::State& state, bool scattered) {
  ShipStore& store = ShipStore::Instance();
  store.Clear();
  constexpr int32_t kKeep = 360;
  const int32_t keptKeep = ShipSettings::Instance().trackRecordTime.exchange(kKeep);
  int64_t now = 2000000000;
  ShipUpkeep upkeep(store);
  upkeep.SetClocks([&] { return now; }, [&] { return now; });
  // The order the replies meet the ships in, and blocks made between theirs.
  std::vector<uint32_t> order(kShips);
  for (uint32_t i = 0; i < kShips; ++i) order[i] = i;
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  const auto random = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  std::vector<std::unique_ptr<uint8_t[]>> between;
  const auto reply = [&] {
    if (scattered) {
      for (uint32_t i = kShips - 1; i > 0; --i) std::swap(order[i], order[random() % (i + 1)]);
    }
    std::lock_guard<std::mutex> lock(store.mutex);
    for (const uint32_t i : order) {
      if (scattered) {
        between.emplace_back(new uint8_t[64 + random() % 512]);
        if (between.size() > 4 * size_t(kShips)) between.erase(between.begin(), between.begin() + kShips);
      }
      ShipRecord* ship = store.FindOrAddShip(412000000 + i);
      const int64_t time = now - int64_t(i % 4);  // the reports' ages differ from ship to ship
      ship->pos_time = time;
      if (!ship->track) ship->track = std::make_unique<TrackPoints>();
      const double step = double(now - 2000000000) * 5.0;
      ship->track->AppendFull(time, 1000.0 * (i % 200) + step, 1000.0 * (i / 200) + step, 900, 1200, 900, time * 1000);
    }
  };
  // Between two sweeps the program draws frames and reads replies: what the last sweep read is no
  // longer in the cache.
  std::vector<uint8_t> other(scattered ? size_t(64) << 20 : 0);
  const auto second = [&](bool timed) {
    ++now;
    if (scattered) {
      if (timed) state.PauseTiming();
      for (size_t k = 0; k < other.size(); k += 64) other[k] = uint8_t(other[k] + 1);
      if (timed) state.ResumeTiming();
    }
    for (int pass = 0; pass < 5; ++pass) {
      if (pass == 2 && now % 4 == 0) {
        if (timed) state.PauseTiming();
        reply();
        if (timed) state.ResumeTiming();
      }
      upkeep.RunPass();
    }
  };
  for (int s = 0; s < kKeep + 8; ++s) second(false);  // the tracks fill
  for (auto _ : state) second(true);
  state.SetItemsProcessed(state.iterations() * kShips);
  ShipSettings::Instance().trackRecordTime = keptKeep;
  store.Clear();
}
void BM_UpkeepSecondWithFullTracks(benchmark::State& state) { UpkeepSecond(state, false); }
void BM_UpkeepSecondWithScatteredTracks(benchmark::State& state) { UpkeepSecond(state, true); }
BENCHMARK(BM_UpkeepSecondWithFullTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpkeepSecondWithScatteredTracks)->Unit(benchmark::kMillisecond);

}  // namespace
