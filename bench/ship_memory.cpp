// The memory the target store holds per ship once its tracks are full: the demo world's traffic of
// N ships applied the way the AIS client applies it at approach scale (a compressed full-record
// reply decoded and applied every 4 s), with the upkeep cutting the tracks to the program's
// default track length, for longer than that length. Reports the heap in use per ship and what
// the tracks take of it; the slope between the two ship counts is the cost of one more ship.
// Then the ship layer draws those ships at 1:48,370 over the fairway in a 1920 x 1080 frame, as
// the program does while replies come in and the view pans, and what it holds from draw to draw is
// reported per ship too (its kept marks and pictures are the same at any ship count; the slope
// between the two counts is what it holds for each ship).
//
//   bash scripts/bench.sh ship_memory
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "ais/ais_store_sink.h"
#include "shiplayers/ship_layer.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/ship_upkeep.h"
#include "ais/target_clock.h"
#include "app/app_config.h"
#include "bench/bench_frame.h"
#include "chartdata/viewport.h"
#include "net/ais_protocol.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/image.h"
#include "tools/fixtures/ais_server_writer.h"
#include "tests/support/centred_view.h"
#include "tools/demoservices/demo_ais_server.h"

namespace {

using namespace Vantir;

// The program's default of "Other.TrackRecordTime", seconds.
const int32_t kTrackSeconds = AppConfig().trackRecordTime;
// A region request goes out once more than 3 s have passed, counted in whole seconds.
constexpr int kRequestSeconds = 4;
// Ships per reply frame.
constexpr size_t kShipsPerReplyFrame = 5000;

// The view the memory of the running program is measured at: 1:48,370 over the demo harbour's
// fairway, 1920 x 1080.
constexpr double kViewScale = 48370, kFairwayLon = 124.58, kFairwayLat = 29.0;

size_t HeapInUse() {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

Viewport FairwayView(double dx) {
  Viewport v = TestSupport::CentredView(kFairwayLon, kFairwayLat, kViewScale, Bench::kFrameWidth, Bench::kFrameHeight);
  v.offsetX += dx;
  return v;
}

// One request's worth of replies: every ship as it stands now.
std::vector<std::vector<uint8_t>> Replies(const Demo::DemoTraffic& traffic, int64_t frameTime) {
  std::vector<std::vector<uint8_t>> replies;
  std::vector<TestSupport::WireShip> ships;
  for (const Demo::DemoShip& ship : traffic.Ships()) {
    ships.push_back(Demo::ServerRecordOf(traffic, ship));
    if (ships.size() == kShipsPerReplyFrame) {
      replies.push_back(TestSupport::RecordsPayload(TestSupport::RecordsBlock(frameTime, ships, {})));
      ships.clear();
    }
  }
  if (!ships.empty()) replies.push_back(TestSupport::RecordsPayload(TestSupport::RecordsBlock(frameTime, ships, {})));
  return replies;
}

// What a ship layer holds between draws once it has drawn the store's ships: a full draw, pans
// each way (the kept picture), and a full draw again after every ship moved on.
struct LayerMemory {
  size_t held = 0;
  size_t drawn = 0;   // ships in the query rectangle
  size_t stamps = 0;  // of `held`: the kept marks
  size_t keptShips = 0;  // of `held`: the lists of the kept picture's ships
};

LayerMemory MeasureLayer(int64_t now) {
  if (!ProcessPresentationLibrary()) {
    auto library = std::make_unique<PresentationLibrary>();
    if (LoadEmbeddedPresentationLibrary(*library)) SetProcessPresentationLibrary(std::move(library));
  }
  TargetReplayClock().running = true;
  TargetReplayClock().second = now;
  ShipSettings::Instance().labelType = 1;
  LayerMemory memory;
  Image image;
  Canvas canvas;
  if (!image.Create(Bench::kFrameWidth, Bench::kFrameHeight, 1) || !canvas.BindImage(&image)) std::abort();
  Chart chart;
  const size_t before = HeapInUse();
  {
    ShipLayer layer(ShipStore::Instance(), [] { return false; });
    const auto draw = [&](double dx) {
      canvas.BeginDraw();
      canvas.Clear(Color{255, 255, 255, 255});
      layer.Draw(canvas, chart, FairwayView(dx));
      canvas.EndDraw();
    };
    for (double dx : {0.0, 100.0, 0.0, -100.0}) draw(dx);
    {
      // Every ship moves on a little: the next draw is a full one.
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      for (const auto& ship : ShipStore::Instance().Ships()) ship->x += 1;
    }
    draw(0);
    memory.held = HeapInUse() - before;
    memory.stamps = layer.Stamps().Bytes();
    memory.keptShips = layer.KeptShipsBytes();
    const RectD query = ShipQueryRect(FairwayView(0), RectI{0, 0, Bench::kFrameWidth, Bench::kFrameHeight}, ChartProjection());
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    for (const auto& ship : ShipStore::Instance().Ships()) {
      if (ship->x >= query.left && ship->x <= query.right && ship->y >= query.top && ship->y <= query.bottom) {
        ++memory.drawn;
      }
    }
  }
  TargetReplayClock().running = false;
  return memory;
}

void BM_StoreMemoryPerShip(benchmark::State& state) {
  const int count = int(state.range(0));
  ShipStore& store = ShipStore::Instance();
  ShipSettings::Instance().trackRecordTime = kTrackSeconds;
  for (auto _ : state) {
    store.Clear();
    const size_t before = HeapInUse();
    Demo::DemoTraffic traffic(20261212, count);
    int64_t now = 1800000000;
    ShipStoreAisSink sink(store);
    ShipUpkeep upkeep(store);
    upkeep.SetClocks([&] { return now; }, [&] { return now; });
    AisReplyBytes scratch;
    AisRecordsReply reply;
    for (int elapsed = 0; elapsed <= kTrackSeconds + 40; elapsed += kRequestSeconds) {
      for (const auto& payload : Replies(traffic, now)) {
        if (DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &reply) != AisRecordsDecode::kOk) std::abort();
        sink.ApplyRecords(reply, now);
      }
      upkeep.RunPass();
      traffic.Step(kRequestSeconds);
      now += kRequestSeconds;
    }
    // Only the store is left: the traffic model and the reply buffers are let go first.
    reply = AisRecordsReply();
    AisReplyBytes().swap(scratch);
    traffic = Demo::DemoTraffic(20261212, 1);
    const size_t held = HeapInUse() - before;
    const LayerMemory layer = MeasureLayer(now);

    size_t points = 0, trackBytes = 0, tracks = 0;
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      for (const auto& ship : store.Ships()) {
        if (!ship->track) continue;
        ++tracks;
        points += ship->track->Size();
        trackBytes += sizeof(TrackPoints) + ship->track->HeldBytes();
      }
    }
    state.counters["bytes_per_ship"] = double(held) / count;
    state.counters["track_bytes_per_ship"] = double(trackBytes) / count;
    state.counters["points_per_track"] = tracks ? double(points) / double(tracks) : 0;
    state.counters["tracked_share"] = double(tracks) / count;
    state.counters["layer_bytes_per_ship"] = double(layer.held) / count;
    state.counters["layer_marks_bytes_per_ship"] = double(layer.stamps) / count;
    state.counters["layer_kept_ships_bytes_per_ship"] = double(layer.keptShips) / count;
    state.counters["ships_drawn_share"] = double(layer.drawn) / count;
  }
  store.Clear();
}
BENCHMARK(BM_StoreMemoryPerShip)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// 2,000 full tracks of a ship under way at the program's track length, and the same points as
// plain arrays (how the tracks were kept before they were coded), for reference.
constexpr int kMemoryTracks = 2000;
const int kPointsPerTrack = kTrackSeconds / kRequestSeconds;

std::vector<std::vector<TrackPoint>> PlainTracks() {
  std::vector<std::vector<TrackPoint>> tracks(kMemoryTracks);
  for (int t = 0; t < kMemoryTracks; ++t) {
    double x = 13860000 + t * 50.0, y = 3360000 - t * 30.0;
    for (int k = 0; k < kPointsPerTrack; ++k) {
      x += 20.8 + (k % 3) * 0.11;
      y += 12.4 - (k % 5) * 0.07;
      const int64_t time = 1800000000 + k * kRequestSeconds;
      tracks[size_t(t)].push_back(TrackPoint{time, x, y, 9000, 5200, 8990, time * 1000 + (k * 389) % 1000});
    }
  }
  return tracks;
}

// Reading every point by index, x then y of each, as the ship layer turns a track into screen
// points: the price of keeping the points coded.
void BM_ReadFullTracks(benchmark::State& state) {
  std::vector<TrackPoints> tracks(kMemoryTracks);
  const auto plain = PlainTracks();
  for (size_t t = 0; t < plain.size(); ++t)
    for (const TrackPoint& p : plain[t]) tracks[t].AppendFull(p.time, p.x, p.y, p.hdg, p.sog, p.cog, p.ms);
  double sum = 0;
  for (auto _ : state) {
    for (const TrackPoints& track : tracks)
      for (size_t k = 0; k < track.Size(); ++k) sum += track[k].x + track[k].y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kMemoryTracks * kPointsPerTrack);
}
BENCHMARK(BM_ReadFullTracks)->Unit(benchmark::kMicrosecond);

void BM_ReadPlainArrays(benchmark::State& state) {
  const auto plain = PlainTracks();
  double sum = 0;
  for (auto _ : state) {
    for (const auto& track : plain)
      for (size_t k = 0; k < track.size(); ++k) sum += track[k].x + track[k].y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kMemoryTracks * kPointsPerTrack);
}
BENCHMARK(BM_ReadPlainArrays)->Unit(benchmark::kMicrosecond);
