// Chart frames of the demo harbour at 1920 x 1080 with the frame renderer: the first complete frame
// from a cold tile cache, a frame after a pan of 100 pixels (mostly cached tiles), and a repaint on
// the user-interface thread from the shown picture; at harbour, approach and overview scales.
// Frames are drawn on the benchmark's thread, the work the render thread does for one frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "chartdata/cell_catalog.h"
#include "chartdata/mercator.h"
#include "render/canvas.h"
#include "render/chart.h"
#include "render/chart_projection.h"
#include "render/frame_renderer.h"
#include "render/image.h"
#include "render/render_list.h"
#include "render/small_block_pool.h"
#include "render/tile_cache.h"
#include "render/tile_plan.h"
#include "tests/support/demo_chart.h"

namespace Vantir {
namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr double kHarbourLon = 124.5, kHarbourLat = 29.0;

// The chart engine on the demo harbour and one active view of it.
class DemoFrame {
 public:
  explicit DemoFrame(double scale) {
    static const bool engine = [] {
      if (!TestSupport::EnsureChartEngine()) return false;
      SmallBlockPool::Start();
      CellCatalog::Instance().SetDataFolder(TestSupport::DemoChartFolder());
      return CellCatalog::Instance().Load();
    }();
    ok = engine;
    InstallChartDrawingObjects();
    GetFrameRenderState().tileSize = 1024;
    double x, y;
    ChartProjection().Forward(kHarbourLon, kHarbourLat, &x, &y);
    chart.SetSize(kWidth, kHeight);
    chart.SetScaleDenominator(scale);
    chart.CenterOn(x, y, false);
    chart.SetActive(true);
  }
  ~DemoFrame() {
    chart.SetActive(false);
    TileCache::Instance().Clear();
  }
  bool Render() { return chart.Renderer()->RenderFrame(missing, tilePlane, plan); }

  bool ok = false;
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

void BM_RepaintFromFrontPlane(benchmark::State& state) {
  DemoFrame frame(static_cast<double>(state.range(0)));
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  frame.Render();
  Image window;
  Canvas canvas;
  if (!window.Create(kWidth, kHeight, 1) || !canvas.BindImage(&window)) return state.SkipWithError("no window");
  for (auto _ : state) frame.chart.Paint(&canvas, true);
}

// Harbour, approach and overview scales.
BENCHMARK(BM_FirstFrameColdCache)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAfterPan100)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFromFrontPlane)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantir
