// The ship layer drawing 20,000 ships in view into a 1920 x 1080 frame at each band: compact
// positions as dots (1:2,000,000), triangles (1:200,000), and hulls with tracks, heading lines,
// course vectors and labels (1:20,000). A feed thread takes the store's mutex over and over while
// the layer draws, as the AIS client does for each reply, and reports how long it had to wait:
// the longest wait bounds the longest time one draw held the store (on a busy machine it also
// holds the time the drawing thread was descheduled with the lock held), the mean and the count of
// waits over 50 us say how often the feed was held up at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "ais/ship_layer.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "chartdata/viewport.h"
#include "presentation/presentation_library.h"
#include "render/canvas.h"
#include "render/chart.h"
#include "render/chart_projection.h"
#include "render/display_units.h"
#include "render/image.h"

namespace {

using namespace Vantir;
using Clock = std::chrono::steady_clock;

constexpr int kShips = 20000;
constexpr int kWidth = 1920, kHeight = 1080;

void EnsureLibrary() {
  if (ProcessPresentationLibrary()) return;
  auto library = std::make_unique<PresentationLibrary>();
  if (LoadEmbeddedPresentationLibrary(*library)) SetProcessPresentationLibrary(std::move(library));
}

Viewport ViewAt(double n) {
  Viewport v;
  v.screenWidth = kWidth;
  v.screenHeight = kHeight;
  v.scale = double(1000.0f / GetPixelSizeMm()) / n;
  double x, y;
  ChartProjection().Forward(121.5, 31.2, &x, &y);
  v.offsetX = kWidth / 2.0 - x * v.scale;
  v.offsetY = kHeight / 2.0 + y * v.scale;
  return v;
}

// 20,000 ships spread over the view on a jittered grid, moving, with dimensions, names and a short
// track; each also known as a compact position.
void FillStore(const Viewport& view) {
  ShipStore& store = ShipStore::Instance();
  store.Clear();
  std::lock_guard<std::mutex> lock(store.mutex);
  const int columns = 200, rows = kShips / columns;
  for (int i = 0; i < kShips; ++i) {
    const double sx = (i % columns + 0.5 + 0.3 * std::sin(i * 1.7)) * kWidth / columns;
    const double sy = (i / columns + 0.5 + 0.3 * std::cos(i * 2.3)) * kHeight / rows;
    double x, y, lon, lat;
    view.ScreenToMap(sx, sy, &x, &y);
    ChartProjection().Inverse(x, y, &lon, &lat);
    ShipRecord* ship = store.FindOrAddShip(uint32_t(412000000 + i));
    ship->lon = int32_t(std::lround(lon * 1e6));
    ship->lat = int32_t(std::lround(lat * 1e6));
    ship->x = x;
    ship->y = y;
    ship->pos_time = 0;
    ship->sog = uint16_t(2000 + i % 5000);
    ship->cog = uint16_t((i * 37) % 36000);
    ship->hdg = ship->cog;
    ship->rot = int16_t(i % 3 - 1) * 300;
    ship->length = 1500, ship->width = 250, ship->left = 120, ship->trail = 750;
    ship->ship_type = 70;
    std::snprintf(ship->name, sizeof ship->name, "SHIP %d", i);
    ship->track = std::make_unique<TrackPoints>();
    for (int k = 3; k >= 1; --k) ship->track->Append(0, x - k * 20 / view.scale, y - k * 10 / view.scale);
    ShipPosition* position = store.FindOrAddPosition(int32_t(ship->mmsi));
    position->lon = ship->lon;
    position->lat = ship->lat;
    position->x = x;
    position->y = y;
  }
}

// Takes the store's mutex again and again while running, noting the longest and the mean wait.
class FeedThread {
 public:
  FeedThread() : thread_([this] { Run(); }) {}
  ~FeedThread() {
    stop_ = true;
    thread_.join();
  }
  double LongestWaitUs() const { return longest_.load() / 1000.0; }
  int64_t WaitsOver50Us() const { return slow_.load(); }
  int64_t Takes() const { return takes_.load(); }
  double MeanWaitUs() const { return takes_.load() ? double(total_.load()) / takes_.load() / 1000.0 : 0; }

 private:
  void Run() {
    ShipStore& store = ShipStore::Instance();
    while (!stop_) {
      const auto t0 = Clock::now();
      store.mutex.lock();
      const int64_t waited = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
      store.mutex.unlock();
      longest_ = std::max(longest_.load(), waited);
      total_ += waited;
      if (waited > 50000) ++slow_;
      ++takes_;
      const auto until = Clock::now() + std::chrono::microseconds(20);  // a feed between two replies
      while (Clock::now() < until) {
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> longest_{0}, total_{0}, takes_{0}, slow_{0};
  std::thread thread_;
};

// Which of the hull band's extras are switched on.
struct Extras {
  bool labels = true, vectors = true, headLines = true, tracks = true;
};

void DrawShips(benchmark::State& state, double n, Extras extras = {}) {
  EnsureLibrary();
  ShipSettings& settings = ShipSettings::Instance();
  settings.labelType = extras.labels ? 1 : 0;
  settings.vecLine = extras.vectors;
  settings.headLine = extras.headLines;
  settings.pastTrack = extras.tracks;
  const Viewport view = ViewAt(n);
  FillStore(view);
  Image image;
  image.Create(kWidth, kHeight, 1);
  Canvas canvas;
  canvas.BindImage(&image);
  canvas.BeginDraw();
  canvas.Clear(Color{255, 255, 255, 255});
  Chart chart;
  ShipLayer layer(ShipStore::Instance(), [] { return false; });
  layer.Draw(canvas, chart, view);  // warm the painter and the fonts
  {
    FeedThread feed;
    for (auto _ : state) layer.Draw(canvas, chart, view);
    state.counters["feed_wait_max_us"] = feed.LongestWaitUs();
    state.counters["feed_wait_mean_us"] = feed.MeanWaitUs();
    state.counters["feed_waits_over_50us"] = double(feed.WaitsOver50Us());
    state.counters["feed_takes"] = double(feed.Takes());
  }
  state.counters["ships"] = kShips;
  canvas.EndDraw();
  ShipStore::Instance().Clear();
}

void BM_ShipLayerDots(benchmark::State& state) { DrawShips(state, 2000000); }
void BM_ShipLayerTriangles(benchmark::State& state) { DrawShips(state, 200000); }
void BM_ShipLayerHullsWithLabels(benchmark::State& state) { DrawShips(state, 20000); }
// The same hulls with one extra switched off at a time, and with none of them: where the time goes.
void BM_ShipLayerHullsNoLabels(benchmark::State& state) { DrawShips(state, 20000, Extras{.labels = false}); }
void BM_ShipLayerHullsNoVectors(benchmark::State& state) { DrawShips(state, 20000, Extras{.vectors = false}); }
void BM_ShipLayerHullsBodiesOnly(benchmark::State& state) {
  DrawShips(state, 20000, Extras{.labels = false, .vectors = false, .headLines = false, .tracks = false});
}

BENCHMARK(BM_ShipLayerDots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShipLayerTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShipLayerHullsWithLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShipLayerHullsNoLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShipLayerHullsNoVectors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShipLayerHullsBodiesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
