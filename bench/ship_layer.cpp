// The ship layer drawing N ships (the benchmark's argument: 1,000 to 50,000) spread over a
// 1920 x 1080 frame at each band: compact positions as dots (1:2,000,000), triangles (1:200,000),
// and hulls with tracks, heading lines, course vectors and labels (1:20,000). Ships differ in
// heading, length and age, as a port's traffic does.
//
// Beside each band a plain-Cairo reference draws the same marks at the same points straight on a
// Cairo context (one path per mark, the course vector as one dashed stroke, labels as Pango
// layouts with their four halo copies): what the marks cost on Cairo without the layer.
//
// A feed thread takes the store's mutex over and over while the layer draws, as the AIS client
// does for each reply, and reports how long it had to wait: the longest wait bounds the longest
// time one draw held the store (on a busy machine it also holds the time the drawing thread was
// descheduled with the lock held); the mean and the count of waits over 50 us say how often the
// feed was held up at all. Read the CPU time column: the drawing thread's own time.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ais/ship_geometry.h"
#include "shiplayers/ship_layer.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "bench/bench_frame.h"
#include "chartdata/viewport.h"
#include "net/service_config.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "tests/support/centred_view.h"

namespace {

using namespace Vantir;
using Clock = std::chrono::steady_clock;

constexpr int64_t kLayerNow = 1800000000;
constexpr double kDotsScale = 2000000, kTrianglesScale = 200000, kHullsScale = 20000;

void EnsureLibrary() {
  if (ProcessPresentationLibrary()) return;
  auto library = std::make_unique<PresentationLibrary>();
  if (LoadEmbeddedPresentationLibrary(*library)) SetProcessPresentationLibrary(std::move(library));
}

Viewport ViewAt(double n) { return TestSupport::CentredView(121.5, 31.2, n, Bench::kFrameWidth, Bench::kFrameHeight); }

// Where ship i of `count` stands on the screen: a jittered grid over the whole frame.
void ScreenPointOf(int i, int count, double* sx, double* sy) {
  const int columns = std::max(1, int(std::lround(std::sqrt(count * double(Bench::kFrameWidth) / Bench::kFrameHeight))));
  const int rows = (count + columns - 1) / columns;
  *sx = (i % columns + 0.5 + 0.3 * std::sin(i * 1.7)) * Bench::kFrameWidth / columns;
  *sy = (i / columns + 0.5 + 0.3 * std::cos(i * 2.3)) * Bench::kFrameHeight / rows;
}

// `count` ships spread over the view, moving, turning, of many lengths and ages, with names and a
// short track; each also known as a compact position.
void FillStore(const Viewport& view, int count) {
  ShipStore& store = ShipStore::Instance();
  store.Clear();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (int i = 0; i < count; ++i) {
    double sx, sy, x, y, lon, lat;
    ScreenPointOf(i, count, &sx, &sy);
    view.ScreenToMap(sx, sy, &x, &y);
    ChartProjection().Inverse(x, y, &lon, &lat);
    ShipRecord* ship = store.FindOrAddShip(uint32_t(412000000 + i));
    ship->lon = int32_t(std::lround(lon * 1e6));
    ship->lat = int32_t(std::lround(lat * 1e6));
    ship->x = x;
    ship->y = y;
    ship->pos_time = kLayerNow - (i * 7) % 1100;
    ship->sog = uint16_t(2000 + i % 5000);
    ship->cog = uint16_t((i * 37) % 36000);
    ship->hdg = ship->cog;
    ship->rot = int16_t(i % 3 - 1) * 300;
    ship->length = uint16_t(800 + (i * 53) % 2200);
    ship->width = uint16_t(ship->length / 6);
    ship->left = ship->width / 2;
    ship->trail = ship->length / 2;
    ship->ship_type = uint8_t(i % 4 == 0 ? 80 : 70);
    std::snprintf(ship->name, sizeof ship->name, "SHIP %d", i);
    ship->track = std::make_unique<TrackPoints>();
    for (int k = 3; k >= 1; --k) ship->track->Append(kLayerNow - k * 30, x - k * 20 / view.scale, y - k * 10 / view.scale);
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

void ApplyExtras(Extras extras) {
  ShipSettings& settings = ShipSettings::Instance();
  settings.labelType = extras.labels ? 1 : 0;
  settings.vecLine = extras.vectors;
  settings.headLine = extras.headLines;
  settings.pastTrack = extras.tracks;
  settings.vecPeriod = 360;
}

// A white 1920 x 1080 frame with a canvas bound to it.
struct Frame {
  Image image;
  Canvas canvas;
  Frame() {
    image.Create(Bench::kFrameWidth, Bench::kFrameHeight, 1);
    canvas.BindImage(&image);
    canvas.BeginDraw();
    canvas.Clear(Color{255, 255, 255, 255});
  }
  ~Frame() { canvas.EndDraw(); }
};

// One timed draw, apart from the warming one so that an instruction count can be taken of it alone
// (valgrind --tool=callgrind --toggle-collect='*TimedDraw*').
[[gnu::noinline]] void TimedDraw(ShipLayer& layer, Canvas& canvas, Chart& chart, const Viewport& view) {
  layer.Draw(canvas, chart, view);
}

// Cold: the layer's kept marks are dropped before every draw, as after a change of scale.
enum class Marks { kKept, kCold };
// One core: the drawing thread paints every mark (the CPU time column is its time). Bands: the
// program's threads paint bands of the screen at once (read the wall time).
enum class Cores { kOne, kBands };

void DrawShips(benchmark::State& state, double n, Extras extras = {}, Marks marks = Marks::kKept,
               Cores cores = Cores::kOne) {
  EnsureLibrary();
  ApplyExtras(extras);
  TargetReplayClock().running = true;
  TargetReplayClock().second = kLayerNow;
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyleAt(80).color = std::string{char(190), char(60), char(20)};  // tankers
  }
  const int count = int(state.range(0));
  const Viewport view = ViewAt(n);
  FillStore(view, count);
  Frame frame;
  Chart chart;
  ShipLayer layer(ShipStore::Instance(), [] { return false; });
  if (cores == Cores::kOne) layer.SetPaintBands(1);
  layer.Draw(frame.canvas, chart, view);  // warm the painter and the fonts
  const uint64_t rendersBefore = layer.Stamps().Renders();
  {
    FeedThread feed;
    for (auto _ : state) {
      if (marks == Marks::kCold) layer.Stamps().Clear();
      TimedDraw(layer, frame.canvas, chart, view);
    }
    state.counters["feed_wait_max_us"] = feed.LongestWaitUs();
    state.counters["feed_wait_mean_us"] = feed.MeanWaitUs();
    state.counters["feed_waits_over_50us"] = double(feed.WaitsOver50Us());
  }
  state.counters["ships"] = count;
  state.counters["bands"] = layer.PaintBands();
  state.counters["kept_marks"] = double(layer.Stamps().Count());
  state.counters["marks_made_per_draw"] =
      double(layer.Stamps().Renders() - rendersBefore) / double(std::max<int64_t>(1, state.iterations()));
  state.counters["kept_kb"] = double(layer.Stamps().Bytes()) / 1024;
  ShipStore::Instance().Clear();
  TargetReplayClock().running = false;
}

// ---- the plain-Cairo reference ----

// What the reference draws of one ship, worked out before the timing.
struct RefShip {
  double x = 0, y = 0;  // the body's centre on the screen
  double u = 0;         // screen angle
  double lengthPx = 0, widthPx = 0;
  double vx = 0, vy = 0;  // course vector end
  double track[3][2] = {};
  std::string name;
  double r = 0, g = 0, b = 0, fill = 0;  // colour and fill alpha (0..1)
};

std::vector<RefShip> ReferenceShips(const Viewport& view, int count) {
  std::vector<RefShip> ships(static_cast<size_t>(count));
  const double p = GetPixelSizeMm();
  for (int i = 0; i < count; ++i) {
    RefShip& s = ships[size_t(i)];
    ScreenPointOf(i, count, &s.x, &s.y);
    const uint16_t cog = uint16_t((i * 37) % 36000), length = uint16_t(800 + (i * 53) % 2200);
    s.u = ShipScreenAngle(cog, cog, 0);
    s.lengthPx = length / 10.0 * 1.17 * view.scale;
    s.widthPx = s.lengthPx / 6;
    const double vector = 360 * (2000 + i % 5000) / 1000.0 * 1.17 * view.scale;
    s.vx = s.x + std::cos(s.u) * vector;
    s.vy = s.y - std::sin(s.u) * vector;
    for (int k = 0; k < 3; ++k) {
      s.track[k][0] = s.x - (3 - k) * 20;
      s.track[k][1] = s.y - (3 - k) * 10;
    }
    s.name = "SHIP " + std::to_string(i);
    const bool tanker = i % 4 == 0;
    s.r = tanker ? 190 / 255.0 : 35 / 255.0;
    s.g = tanker ? 60 / 255.0 : 111 / 255.0;
    s.b = tanker ? 20 / 255.0 : 179 / 255.0;
    s.fill = 160 / 255.0 * (1 - ((i * 7) % 1100) / 1200.0);
  }
  (void)p;
  return ships;
}

void ReferenceBody(cairo_t* cr, const RefShip& s, double length, double width) {
  const double c = std::cos(s.u), sn = std::sin(s.u), a = length / 2, b = width / 2;
  const double q[7][2] = {{a, 0}, {a, b / 2}, {a - 1.5 * b, b}, {-a, b}, {-a, -b}, {a - 1.5 * b, -b}, {a, -b / 2}};
  const int corners = length > 3 * width ? 7 : 3;
  const double tri[3][2] = {{a, 0}, {-a, b}, {-a, -b}};
  cairo_new_path(cr);
  for (int k = 0; k < corners; ++k) {
    const double* pt = corners == 7 ? q[k] : tri[k];
    cairo_line_to(cr, pt[0] * c + s.x + pt[1] * sn, pt[1] * c + s.y - pt[0] * sn);
  }
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, s.r, s.g, s.b, s.fill);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, s.r, s.g, s.b);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void ReferenceMotion(cairo_t* cr, const RefShip& s, double p) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  cairo_move_to(cr, s.track[0][0], s.track[0][1]);
  for (int k = 1; k < 3; ++k) cairo_line_to(cr, s.track[k][0], s.track[k][1]);
  cairo_line_to(cr, s.x, s.y);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, s.r, s.g, s.b);
  for (const auto& t : s.track) {
    cairo_arc(cr, t[0], t[1], 1, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  const double len = 10 / p + s.lengthPx;
  cairo_move_to(cr, s.x, s.y);
  cairo_line_to(cr, s.x + std::cos(s.u) * len, s.y - std::sin(s.u) * len);
  cairo_stroke(cr);
  const double dashes[2] = {std::ceil(3.6 / p), std::ceil(1.8 / p)};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_move_to(cr, s.x, s.y);
  cairo_line_to(cr, s.vx, s.vy);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Up to 1000 labels, each measured and drawn five times (four halo copies and the text), with a
// leader line; no placement search.
void ReferenceLabels(cairo_t* cr, PangoLayout* layout, const std::vector<RefShip>& ships, double p) {
  const double o = std::round(8 / p), d = 0.2 / p;
  const size_t labels = std::min<size_t>(ships.size(), 1000);
  for (size_t i = 0; i < labels; ++i) {
    const RefShip& s = ships[i];
    pango_layout_set_text(layout, s.name.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const double x = s.x, y = s.y - o - h;
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    const double halo[4][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
    for (const auto& off : halo) {
      cairo_move_to(cr, x + off[0], y + off[1]);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_set_source_rgb(cr, s.r, s.g, s.b);
    cairo_move_to(cr, s.x, s.y);
    cairo_line_to(cr, s.x + std::min(o, w / 2.0), s.y - o);
    cairo_stroke(cr);
  }
}

enum class Band { kDots, kTriangles, kHulls };

void DrawReference(benchmark::State& state, Band band) {
  const int count = int(state.range(0));
  const double p = GetPixelSizeMm();
  const Viewport view = ViewAt(band == Band::kDots ? kDotsScale : band == Band::kTriangles ? kTrianglesScale : kHullsScale);
  const std::vector<RefShip> ships = ReferenceShips(view, count);
  Frame frame;
  cairo_t* cr = cairo_create(frame.image.Pixels());
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Mono,WenQuanYi Micro Hei");
  pango_font_description_set_absolute_size(font, 10 * 0.351 / p * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (auto _ : state) {
    for (const RefShip& s : ships) {
      switch (band) {
        case Band::kDots:
          cairo_set_source_rgba(cr, 35 / 255.0, 111 / 255.0, 179 / 255.0, 208 / 255.0);
          cairo_arc(cr, std::round(s.x), std::round(s.y), 1 / p, 0, 2 * M_PI);
          cairo_fill(cr);
          break;
        case Band::kTriangles:
          ReferenceBody(cr, s, 3 / p, 1.854 / p);
          break;
        case Band::kHulls:
          ReferenceBody(cr, s, s.lengthPx, s.widthPx);
          ReferenceMotion(cr, s, p);
          break;
      }
    }
    if (band == Band::kHulls) ReferenceLabels(cr, layout, ships, p);
  }
  state.counters["ships"] = count;
  g_object_unref(layout);
  cairo_destroy(cr);
}

void BM_ShipLayerDots(benchmark::State& state) { DrawShips(state, kDotsScale); }
void BM_ShipLayerTriangles(benchmark::State& state) { DrawShips(state, kTrianglesScale); }
void BM_ShipLayerHulls(benchmark::State& state) { DrawShips(state, kHullsScale); }
void BM_CairoReferenceDots(benchmark::State& state) { DrawReference(state, Band::kDots); }
void BM_CairoReferenceTriangles(benchmark::State& state) { DrawReference(state, Band::kTriangles); }
void BM_CairoReferenceHulls(benchmark::State& state) { DrawReference(state, Band::kHulls); }
// The hulls with one extra switched off at a time, and with none of them: where the time goes.
void BM_ShipLayerHullsNoLabels(benchmark::State& state) { DrawShips(state, kHullsScale, Extras{.labels = false}); }
void BM_ShipLayerHullsNoVectors(benchmark::State& state) { DrawShips(state, kHullsScale, Extras{.vectors = false}); }
void BM_ShipLayerHullsBodiesOnly(benchmark::State& state) {
  DrawShips(state, kHullsScale, Extras{.labels = false, .vectors = false, .headLines = false, .tracks = false});
}

void BM_ShipLayerTrianglesCold(benchmark::State& state) { DrawShips(state, kTrianglesScale, {}, Marks::kCold); }
void BM_ShipLayerHullsCold(benchmark::State& state) { DrawShips(state, kHullsScale, {}, Marks::kCold); }
void BM_ShipLayerHullsBands(benchmark::State& state) {
  DrawShips(state, kHullsScale, {}, Marks::kKept, Cores::kBands);
}

void ShipCounts(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 2000, 5000, 20000, 50000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ShipLayerDots)->Apply(ShipCounts);
BENCHMARK(BM_CairoReferenceDots)->Apply(ShipCounts);
BENCHMARK(BM_ShipLayerTriangles)->Apply(ShipCounts);
BENCHMARK(BM_CairoReferenceTriangles)->Apply(ShipCounts);
BENCHMARK(BM_ShipLayerHulls)->Apply(ShipCounts);
BENCHMARK(BM_CairoReferenceHulls)->Apply(ShipCounts);
BENCHMARK(BM_ShipLayerHullsNoLabels)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShipLayerHullsNoVectors)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShipLayerHullsBodiesOnly)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShipLayerTrianglesCold)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShipLayerHullsCold)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShipLayerHullsBands)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
