// Chart frames of the demo harbour at 1920 x 1080 with the frame renderer: the first complete frame
// from a cold tile cache, a frame after a pan of 100 pixels (mostly cached tiles), and a repaint on
// the user-interface thread from the shown picture; at harbour, approach and overview scales. The
// frame after a pan once more with the ship layer over 20,000 ships of the demo world's traffic
// model (its last three minutes as tracks), as `corvane-demo-services --ships 20000` serves them,
// and the frame a reply of those ships brings with the view unmoved.
// Frames are drawn on the benchmark's thread, the work the render thread does for one frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ais/ais_store_sink.h"
#include "platform/heap_pages.h"
#include "ais/ship_colour_tables.h"
#include "shiplayers/ship_layer.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/ship_upkeep.h"
#include "app/app_config.h"
#include "bench/bench_frame.h"
#include "bench/demo_harbour_engine.h"
#include "chartdata/cell_catalog.h"
#include "chartdata/mercator.h"
#include "foundation/clock.h"
#include "net/ais_protocol.h"
#include "net/ais_session.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/frame/frame_renderer.h"
#include "render/canvas/image.h"
#include "render/frame/render_list.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"
#include "render/tiles/tile_plan.h"
#include "tools/fixtures/demo_chart.h"
#include "tools/demoservices/demo_ais_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir {
namespace {

constexpr double kHarbourLon = 124.5, kHarbourLat = 29.0;
// Where the demo world's program opens its view, a little east of the harbour, and the size of a
// pixel on the 24-inch full-HD screen its configuration names.
constexpr double kDemoViewLon = 124.535;
constexpr float kDemoPixelSizeMm = 0.2767f;

// The chart engine on the demo harbour and one active view of it.
class DemoFrame {
 public:
  // With `ships`, the ship layer draws over the chart; the view is centred at `lon` east, on the
  // harbour's latitude.
  explicit DemoFrame(double scale, bool ships = false, double lon = kHarbourLon) {
    ok = Bench::StartDemoHarbourEngine();
    InstallChartDrawingObjects();
    GetFrameRenderState().tileSize = 1024;
    double x, y;
    ChartProjection().Forward(lon, kHarbourLat, &x, &y);
    chart.SetSize(Bench::kFrameWidth, Bench::kFrameHeight);
    chart.SetScaleDenominator(scale);
    chart.CenterOn(x, y, false);
    if (ships) {
      shipLayer = std::make_shared<ShipLayer>(ShipStore::Instance(), [] { return false; });
      chart.LayerList().Add(shipLayer);
    }
    chart.SetActive(true);
  }
  ~DemoFrame() {
    chart.SetActive(false);
    TileCache::Instance().Clear();
  }
  bool Render() { return chart.Renderer()->RenderFrame(missing, tilePlane, plan); }

  bool ok = false;
  std::shared_ptr<ShipLayer> shipLayer;
  Chart chart;
  std::vector<uint64_t> missing;
  RenderPlane tilePlane;
  TilePlan plan;
};

void BM_FirstFrameColdCache(benchmark::State& state) {
  DemoFrame frame(static_cast<double>(state.range(0)));
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  for (auto _ : state) {
    state.PauseTiming();
    TileCache::Instance().Clear();
    frame.chart.Invalidate(true);
    state.ResumeTiming();
    frame.Render();
  }
  state.counters["tiles"] = static_cast<double>(frame.plan.keys.size());
}

void BM_FrameAfterPan100(benchmark::State& state) {
  DemoFrame frame(static_cast<double>(state.range(0)));
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  frame.Render();
  double step = 100;
  for (auto _ : state) {
    frame.chart.PanBy(step, 0);
    step = -step;  // back and forth over the same two views
    frame.Render();
  }
}

// The demo world's traffic of `count` ships in the target store, as the AIS client leaves it: three
// minutes of reports ten seconds apart (the tracks), then the ships as they are now.
void FillStoreWithDemoTraffic(int count) {
  Demo::DemoTraffic traffic(20261212, count);
  ShipStore& store = ShipStore::Instance();
  store.Clear();
  std::lock_guard<std::mutex> lock(store.mutex);
  constexpr int64_t kStart = 1800000000;
  for (int step = 0; step <= 18; ++step) {
    const int64_t time = kStart + step * 10;
    for (const Demo::DemoShip& demo : traffic.Ships()) {
      ShipRecord* ship = store.FindOrAddShip(uint32_t(demo.mmsi));
      const Demo::ReportedMotion m = traffic.Reported(demo);
      ship->UpdatePosition(false, time, m.lon, m.lat, ChartProjection(), m.hdg, m.sog, m.cog, time * 1000);
      ship->rot = m.rot;
      ship->length = demo.length;
      ship->width = demo.width;
      ship->left = demo.left;
      ship->trail = demo.trail;
      ship->ship_type = demo.shipType;
      std::snprintf(ship->name, sizeof ship->name, "%s", demo.name.c_str());
    }
    traffic.Step(10);
  }
}

size_t ShipsInView(const Chart& chart) {
  const Viewport view = chart.ViewportRef();
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  size_t inside = 0;
  for (const auto& ship : store.Ships()) {
    double sx, sy;
    view.MapToScreenD(ship->x, ship->y, &sx, &sy);
    inside += sx >= 0 && sx < Bench::kFrameWidth && sy >= 0 && sy < Bench::kFrameHeight;
  }
  return inside;
}

// What the ship layer did in the timed frames: marks rasterised per frame (`made` before them), the
// memory its stamps keep, the ships and those in view, the paint bands.
void ShipFrameCounters(benchmark::State& state, DemoFrame& frame, uint64_t made) {
  state.counters["marks_made_per_frame"] =
      double(frame.shipLayer->Stamps().Renders() - made) / double(std::max<int64_t>(1, state.iterations()));
  state.counters["kept_kb"] = double(frame.shipLayer->Stamps().Bytes()) / 1024;
  state.counters["ships"] = static_cast<double>(ShipStore::Instance().Ships().size());
  state.counters["paint_bands"] = frame.shipLayer->PaintBands();
  state.counters["ships_in_view"] = static_cast<double>(ShipsInView(frame.chart));
  // As the frame log counts them: every ship the layer drew, also those beside the screen whose
  // marks reach into it.
  state.counters["ships_drawn"] = static_cast<double>(frame.shipLayer->ShipsInLastFrame());
}

// Page faults the whole process has taken so far: a frame's are pages its buffers took anew.
int64_t PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t(usage.ru_minflt) + usage.ru_majflt;
}

// One timed frame, apart from the first so that an instruction count can be taken of it alone
// (valgrind --tool=callgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] bool TimedFrame(DemoFrame& frame) { return frame.Render(); }

void BM_FrameAfterPan100WithShips(benchmark::State& state) {
  FillStoreWithDemoTraffic(20000);
  DemoFrame frame(static_cast<double>(state.range(0)), true);
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  frame.Render();
  double step = 100;
  for (int warm = 0; warm < 2; ++warm) {
    frame.chart.PanBy(step, 0);
    step = -step;
    frame.Render();
  }
  const uint64_t made = frame.shipLayer->Stamps().Renders();
  for (auto _ : state) {
    frame.chart.PanBy(step, 0);
    step = -step;
    TimedFrame(frame);
  }
  ShipFrameCounters(state, frame, made);
  ShipStore::Instance().Clear();
}

// The demo world's traffic reaching the target store as it reaches the running program: the demo
// AIS server's records reply for the whole world, decoded and applied by the store's sink once per
// request period, and the upkeep's pass cutting the tracks to the program's track length.
class MovingDemoTraffic {
 public:
  explicit MovingDemoTraffic(int count) : server_(20261212, count), sink_(ShipStore::Instance()), upkeep_(ShipStore::Instance()) {
    sink_.projection = ChartProjection();
    upkeep_.SetClocks([this] { return now_; }, [this] { return now_; });
    ShipStore::Instance().Clear();
    AisDegreeBounds world;
    world.west = -180;
    world.south = -90;
    world.east = 180;
    world.north = 90;
    AppendRegionFrame(request_, kAisFrameRecords, world, AisSyncGroups{});
  }
  ~MovingDemoTraffic() { ShipStore::Instance().Clear(); }

  // Moves the world on by `seconds` and applies its reply; false when the reply does not decode.
  bool Step(int64_t seconds) {
    server_.Advance(double(seconds));
    now_ += seconds;
    const std::vector<uint8_t> payload(request_.begin() + kAisFrameHeaderSize, request_.end());
    const std::vector<uint8_t> frame = server_.Answer(kAisFrameRecords, payload);
    if (frame.size() < size_t(kAisFrameHeaderSize)) return false;
    AisRecordsReply reply;
    if (DecodeAisRecordsReply(frame.data() + kAisFrameHeaderSize, frame.size() - kAisFrameHeaderSize, scratch_,
                              &reply) != AisRecordsDecode::kOk) {
      return false;
    }
    sink_.ApplyRecords(reply, now_);
    upkeep_.RunPass();
    return true;
  }

 private:
  Demo::DemoAisServer server_;
  ShipStoreAisSink sink_;
  ShipUpkeep upkeep_;
  int64_t now_ = 1800000000;
  std::vector<uint8_t> request_;
  AisReplyBytes scratch_;
};

// What comes before each timed frame while the ships move.
enum class MovingFrame {
  kPan,             // the ships moved, then the view pans
  kPanAfterStill,   // the ships moved and were drawn (untimed), then the view pans
  kRefresh,         // the ships moved, the view stays: the frame a reply brings
  kRefreshAfterIdle,  // as kRefresh, after a request period of nothing (untimed): as the program
                      // draws a reply's frame, its threads asleep and their processors idle before
  kRuleColours,     // the ships moved and were drawn (untimed), then a rule recoloured a few of
                    // them: the frame a rule-match reply brings
};

// Frames while 20,000 ships move: before each frame the world moves on by the program's request
// period at this scale, every ship in view with it (tracks grow at the head and lose their tail),
// then, but for a refresh, the view pans 100 pixels. Only the frame is timed. With
// kPanAfterStill the view is drawn once more (untimed) after the ships moved, as the program does
// when their replies come in, so that nothing changes between that frame and the pan's: the ship
// layer then draws only what the pan uncovered.
// With `asDemoOpens` the view is the one the demo world's program opens with (kDemoViewLon,
// kDemoPixelSizeMm), else the harbour's at the benchmarks' pixel size.
void FramesWithMovingShips(benchmark::State& state, MovingFrame kind, bool asDemoOpens = false) {
  // The allocator as the program's start-up sets it: large blocks in mappings of their own, given
  // back when freed.
  Platform::KeepLargeBlocksInOwnMappings();
  const double scale = static_cast<double>(state.range(0));
  const int64_t period = AisSession::RegionPeriod(scale);
  MovingDemoTraffic traffic(20000);
  // Tracks as long as the program keeps them by default ("Other.TrackRecordTime"), not the store's
  // own default: 120 points at a 3 s request period.
  // The store's own setting comes back when the benchmark ends, on every way out.
  struct KeptTrackTime {
    int32_t seconds = ShipSettings::Instance().trackRecordTime.load();
    ~KeptTrackTime() { ShipSettings::Instance().trackRecordTime = seconds; }
  } kept;
  ShipSettings::Instance().trackRecordTime = AppConfig().trackRecordTime;
  const int64_t warmSteps = ShipSettings::Instance().trackRecordTime.load() / period + 2;
  struct KeptPixelSize {
    float mm = GetPixelSizeMm();
    ~KeptPixelSize() { SetPixelSizeMm(mm); }
  } keptPixelSize;
  if (asDemoOpens) SetPixelSizeMm(kDemoPixelSizeMm);
  DemoFrame frame(scale, true, asDemoOpens ? kDemoViewLon : kHarbourLon);
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  // The program draws the view again on every reply while the tracks fill: its stamps are as warm
  // as those frames leave them.
  for (int64_t step = 0; step < warmSteps; ++step) {
    if (!traffic.Step(period)) return state.SkipWithError("demo reply did not decode");
    frame.Render();
  }
  double step = 100;
  for (int warm = 0; warm < 2; ++warm) {
    traffic.Step(period);
    frame.chart.PanBy(step, 0);
    step = -step;
    frame.Render();
  }
  const uint64_t made = frame.shipLayer->Stamps().Renders();
  const uint64_t partial = frame.shipLayer->HullDraws().partial;
  // For kRuleColours, a rule's colour for every range(1)-th ship of the store, on and off by turns.
  ShipColourTable ruleColours;
  std::vector<int32_t> ruled;
  if (kind == MovingFrame::kRuleColours) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const auto& ships = ShipStore::Instance().Ships();
    for (size_t i = 0; i < ships.size(); i += size_t(std::max<int64_t>(1, state.range(1)))) {
      ruled.push_back(int32_t(ships[i]->mmsi));
    }
    state.counters["ruled_ships"] = double(ruled.size());
  }
  struct KeptRules {
    ~KeptRules() { SetRuleColourTable(nullptr); }
  } keptRules;
  int64_t processCpu = 0, pageFaults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    traffic.Step(period);
    if (kind == MovingFrame::kPanAfterStill || kind == MovingFrame::kRuleColours) frame.Render();
    if (kind == MovingFrame::kRuleColours) {
      SetRuleColourTable(nullptr);
      if (ruleColours.empty()) {
        for (int32_t mmsi : ruled) ruleColours[mmsi] = Color{0, 160, 0, 255};
      } else {
        ruleColours.clear();
      }
      SetRuleColourTable(&ruleColours);
    }
    if (kind == MovingFrame::kRefreshAfterIdle) std::this_thread::sleep_for(std::chrono::seconds(period));
    state.ResumeTiming();
    if (kind == MovingFrame::kPan || kind == MovingFrame::kPanAfterStill) {
      frame.chart.PanBy(step, 0);
      step = -step;
    }
    const int64_t cpu0 = ProcessCpuNs();
    const int64_t faults0 = PageFaults();
    TimedFrame(frame);
    processCpu += ProcessCpuNs() - cpu0;
    pageFaults += PageFaults() - faults0;
  }
  // What the frame costs on a machine whose processors are all busy: every thread's time.
  state.counters["page_faults"] = double(pageFaults) / double(std::max<int64_t>(1, state.iterations()));
  state.counters["process_cpu_ms"] = double(processCpu) / 1e6 / double(std::max<int64_t>(1, state.iterations()));
  ShipFrameCounters(state, frame, made);
  state.counters["partial_draws"] = double(frame.shipLayer->HullDraws().partial - partial) /
                                    double(std::max<int64_t>(1, state.iterations()));
  size_t points = 0, tracks = 0;
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    for (const auto& ship : ShipStore::Instance().Ships()) {
      if (ship->track) {
        points += ship->track->Size();
        ++tracks;
      }
    }
  }
  state.counters["track_points"] = double(points) / double(std::max<size_t>(1, tracks));
}

void BM_FrameAfterPan100WithMovingShips(benchmark::State& state) { FramesWithMovingShips(state, MovingFrame::kPan); }
void BM_FrameAfterPan100AfterShipsMoved(benchmark::State& state) {
  FramesWithMovingShips(state, MovingFrame::kPanAfterStill);
}
// As the demo world's program opens at 1:48,370 (the argument is the scale at the equator).
void BM_RefreshFrameWithMovingShips(benchmark::State& state) {
  FramesWithMovingShips(state, MovingFrame::kRefresh, true);
}

// The same frame as the running program meets it: after the request period with nothing to do.
void BM_RefreshFrameAfterIdleWithMovingShips(benchmark::State& state) {
  FramesWithMovingShips(state, MovingFrame::kRefreshAfterIdle, true);
}

// At the same view: a rule recoloured every N-th ship of the store (the second argument) since
// the last frame. The layer draws again only where they are; a few in the harbour's traffic meet
// the marks of hundreds of others, each drawn again.
void BM_RefreshFrameAfterRuleColours(benchmark::State& state) {
  FramesWithMovingShips(state, MovingFrame::kRuleColours, true);
}

void BM_RepaintFromFrontPlane(benchmark::State& state) {
  DemoFrame frame(static_cast<double>(state.range(0)));
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  frame.Render();
  Image window;
  Canvas canvas;
  if (!window.Create(Bench::kFrameWidth, Bench::kFrameHeight, 1) || !canvas.BindImage(&window)) return state.SkipWithError("no window");
  for (auto _ : state) frame.chart.Paint(&canvas, true);
}

// Harbour, approach and overview scales.
BENCHMARK(BM_FirstFrameColdCache)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAfterPan100)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
// The ship layer paints in bands on threads of its own: read the wall time.
BENCHMARK(BM_FrameAfterPan100WithShips)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameAfterPan100WithMovingShips)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameAfterPan100AfterShipsMoved)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshFrameWithMovingShips)->Arg(42339)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshFrameAfterIdleWithMovingShips)->Arg(42339)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefreshFrameAfterRuleColours)
    ->Args({42339, 5000})
    ->Args({42339, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RepaintFromFrontPlane)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantir
