// The history service's replies at the largest body each request takes: a "/replay" block, a
// "/ships" answer, a track and a statistics page, each once of real records and once of the
// smallest complete records (the most records a body of that size can hold). They are read on the
// user-interface thread, so that even the largest must be read in a small part of a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "services/history_records.h"
#include "services/region_replay.h"
#include "tools/fixtures/history_writer.h"

namespace {

using namespace Vantir;

constexpr int64_t kEpoch = 1700000000;
constexpr int kLargestFleet = 100000;  // the largest fleet the program follows

// The list of a reply of `count` copies of `item`, behind the reply's head.
std::string Repeated(bool paged, const std::string& item, size_t count) {
  std::string items;
  items.reserve(item.size() * count);
  for (size_t i = 0; i < count; ++i) items += item;
  return Test::PackDeclaredListReply(paged, uint32_t(count), items);
}

// The smallest complete items: every field a one-byte value, every text empty.
const std::string kSmallestPoint = std::string(1, '\x9a') + std::string(10, '\0');
const std::string kSmallestReplayRecord = "\x92\xa0" + kSmallestPoint;
const std::string kSmallestStatItem("\x93\xa0\x00\x00", 4);
const std::string kSmallestShipStatic = std::string("\xdc\x00\x12\xa0", 4) + kSmallestPoint + std::string(5, '\0') +
                                        "\xa0\xa0\xa0" + std::string(7, '\0') + "\xa0";

// As many smallest items as a body of `limit` bytes holds.
std::string SmallestAtLimit(bool paged, const std::string& item, uint64_t limit) {
  return Repeated(paged, item, size_t((limit - 16) / item.size()));
}

std::vector<ShipStaticRecord> FleetStatics(int ships) {
  std::vector<ShipStaticRecord> out(static_cast<size_t>(ships));
  for (int i = 0; i < ships; ++i) {
    ShipStaticRecord& s = out[size_t(i)];
    s.id = std::to_string(412000000 + i);
    s.point.lon = 121000000 + i;
    s.point.lat = 31000000 + i;
    s.point.time = double(kEpoch + i);
    s.time = double(kEpoch);
    s.length = 2250;
    s.width = 320;
    s.imo = std::to_string(9000000 + i);
    s.callSign = "BQRS" + std::to_string(i % 1000);
    s.name = "COSCO SHIPPING " + std::to_string(i % 100000);
    s.destination = "CN SHA PUDONG " + std::to_string(i % 1000);
  }
  return out;
}

std::vector<HistoryPoint> PointsOfATrack(size_t count) {
  std::vector<HistoryPoint> out(count);
  for (size_t i = 0; i < count; ++i) {
    HistoryPoint& p = out[i];
    p.lon = 121000000 + int32_t(i % 1000000);
    p.lat = -31000000 - int32_t(i % 1000000);
    p.sog = 5144;
    p.cog = 27015;
    p.hdg = 27000;
    p.rot = -127;
    p.navi_stat = 15;
    p.time = double(kEpoch) + 2.0 * double(i) + 0.5;
  }
  return out;
}

std::vector<StatItem> StatItems(size_t count) {
  std::vector<StatItem> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = StatItem{std::to_string(412000000 + i), double(kEpoch + i), 86400.5};
  return out;
}

// Reads the body into a reply of fresh memory once (its time is the counter cold_ms: the pages
// of a large reply are touched for the first time, as each reply's are in the program), then
// again and again into the same reply, whose memory is then at hand (the benchmark's time).
template <class Reply, class Read>
void TimeReading(benchmark::State& state, const std::string& body, uint64_t limit, Read read) {
  if (body.size() > limit) state.SkipWithError("the body is over its request's limit");
  double coldMs = 0;
  Reply reply;
  {
    const auto start = std::chrono::steady_clock::now();
    if (!read(body, reply)) state.SkipWithError("the reply was not read");
    coldMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  for (auto _ : state) {
    if (!read(body, reply)) state.SkipWithError("the reply was not read");
    benchmark::DoNotOptimize(reply.Count());
  }
  state.counters["body_MB"] = double(body.size()) / 1e6;
  state.counters["limit_MB"] = double(limit) / 1e6;
  state.counters["records"] = double(reply.Count());
  state.counters["cold_ms"] = coldMs;
  state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}

struct Replay : ReplayReply {
  size_t Count() const { return records.size(); }
};
struct Ships : QueryShipsResult {
  size_t Count() const { return records.size(); }
};
struct Track : QueryTrackResult {
  size_t Count() const { return points.size(); }
};
struct Stat : SStatResult {
  size_t Count() const { return items.size(); }
};

bool ReadReplay(const std::string& b, Replay& r) { return ReadReplayReply(b, r); }
// The ships of the largest fleet asked for: a record of each at most.
bool ReadShips(const std::string& b, Ships& r) { return ReadQueryShipsResult(b, r, kLargestFleet); }
bool ReadTrack(const std::string& b, Track& r) { return ReadQueryTrackResult(b, r); }
bool ReadStat(const std::string& b, Stat& r) { return ReadStatResult(b, r); }

// A block of the longest the replay asks for (640 s) with 500 records a second.
const std::string& RealReplayBlock() {
  static const std::string body =
      Test::PackReplayReply(0, double(kEpoch), double(kEpoch + 639), Test::MakeFleetRecords(500, kEpoch, kEpoch + 639));
  return body;
}

void BM_ReplayBlockOfRealRecords(benchmark::State& state) {
  const std::string& body = RealReplayBlock();
  TimeReading<Replay>(state, body, ReplayReplyLimit(), ReadReplay);
}
BENCHMARK(BM_ReplayBlockOfRealRecords)->Unit(benchmark::kMillisecond);

void BM_ReplayBlockOfSmallestRecords(benchmark::State& state) {
  static const std::string body = SmallestAtLimit(true, kSmallestReplayRecord, ReplayReplyLimit());
  TimeReading<Replay>(state, body, ReplayReplyLimit(), ReadReplay);
}
BENCHMARK(BM_ReplayBlockOfSmallestRecords)->Unit(benchmark::kMillisecond);

// What the reply's finishing step does with the real block beside reading it: storing it by second.
void BM_ReplayBlockStored(benchmark::State& state) {
  const std::string& body = RealReplayBlock();
  for (auto _ : state) {
    RegionReplay engine;
    ReplayReply reply;
    if (!ReadReplayReply(body, reply)) state.SkipWithError("the reply was not read");
    engine.StoreReplayBlock(double(kEpoch), double(kEpoch + 639), reply.records);
  }
}
BENCHMARK(BM_ReplayBlockStored)->Unit(benchmark::kMillisecond);

// The static data of every ship of the largest fleet.
void BM_ShipsOfTheLargestFleet(benchmark::State& state) {
  static const std::string body = Test::PackShipsReply(0, FleetStatics(kLargestFleet));
  TimeReading<Ships>(state, body, ShipsReplyLimit(kLargestFleet), ReadShips);
}
BENCHMARK(BM_ShipsOfTheLargestFleet)->Unit(benchmark::kMillisecond);

void BM_ShipsOfSmallestRecords(benchmark::State& state) {
  static const std::string body = Repeated(false, kSmallestShipStatic, kLargestFleet);
  TimeReading<Ships>(state, body, ShipsReplyLimit(kLargestFleet), ReadShips);
}
BENCHMARK(BM_ShipsOfSmallestRecords)->Unit(benchmark::kMillisecond);

// A track of a week, a point every two seconds: the most points a track reply may hold.
void BM_TrackOfTheLongestPeriod(benchmark::State& state) {
  static const uint64_t limit = TrackReplyLimit(0, 7 * 86400);
  static const std::string body = [] {
    const size_t points = 7 * 86400 / 2;
    return Test::PackTrackReply(0, double(kEpoch), double(kEpoch + 7 * 86400), PointsOfATrack(points));
  }();
  TimeReading<Track>(state, body, limit, ReadTrack);
}
BENCHMARK(BM_TrackOfTheLongestPeriod)->Unit(benchmark::kMillisecond);

void BM_TrackOfSmallestPoints(benchmark::State& state) {
  static const uint64_t limit = TrackReplyLimit(0, 7 * 86400);
  static const std::string body = SmallestAtLimit(true, kSmallestPoint, limit);
  TimeReading<Track>(state, body, limit, ReadTrack);
}
BENCHMARK(BM_TrackOfSmallestPoints)->Unit(benchmark::kMillisecond);

// A statistics page of every ship of the largest fleet.
void BM_StatisticsPageOfRealItems(benchmark::State& state) {
  static const std::string body = Test::PackStatReply(0, double(kEpoch), double(kEpoch + 86400), StatItems(kLargestFleet));
  TimeReading<Stat>(state, body, StatReplyLimit(), ReadStat);
}
BENCHMARK(BM_StatisticsPageOfRealItems)->Unit(benchmark::kMillisecond);

void BM_StatisticsPageOfSmallestItems(benchmark::State& state) {
  static const std::string body = SmallestAtLimit(true, kSmallestStatItem, StatReplyLimit());
  TimeReading<Stat>(state, body, StatReplyLimit(), ReadStat);
}
BENCHMARK(BM_StatisticsPageOfSmallestItems)->Unit(benchmark::kMillisecond);

}  // namespace
