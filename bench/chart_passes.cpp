// The S-52 passes on the demo harbour: the per-tile pass for one 1024 px tile at the scale of each
// of its three cells (milliseconds per tile and features per second), and the per-frame pass over
// a 1920 x 1080 frame at harbour scale.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chartdata/cell_file.h"
#include "presentation/display_settings.h"
#include "render/s52/chart_drawing_state.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/geometry/view_transform.h"
#include "tools/fixtures/chart_pass_runner.h"
#include "tools/fixtures/demo_chart.h"

namespace {

using namespace Vantir;

bool OpenHarbour(TestSupport::ChartPassRunner& runner) {
  if (!TestSupport::EnsureChartEngine()) return false;
  SetPixelSizeMm(0.25f);
  DisplaySettings& s = DisplaySettings::Instance();
  s.categoryMode = 2;
  for (int32_t group : {11, 21, 23, 24, 25, 26, 27, 28, 29, 31, 50}) s.textGroups[group] = true;
  return runner.OpenCatalogCells(TestSupport::DemoChartFolder(),
                          {"world", TestSupport::kDemoOverviewCell, TestSupport::kDemoApproachCell,
                           TestSupport::kDemoHarbourCell});
}

// Features of every cell whose index entries meet the tile's world rectangle.
int64_t FeaturesInTile(TestSupport::ChartPassRunner& runner, int32_t size) {
  runner.SetUpTarget(0, 0, size, size);
  const RectI world = PassViewTransform().ScreenRectToWorld(RectI{0, 0, size, size});
  int64_t n = 0;
  for (const auto& cell : runner.Cells()) {
    for (const IndexRecord& record : cell->IndexRecords()) {
      FeatureIterator it;
      it.InitInRect(cell.get(), record, world);
      while (it.Next()) ++n;
    }
  }
  return n;
}

void BM_TilePass(benchmark::State& state) {
  const double scales[3] = {200000, 50000, 10000};
  const double scale = scales[state.range(0)];
  TestSupport::ChartPassRunner runner;
  if (!OpenHarbour(runner)) {
    state.SkipWithError("demo harbour");
    return;
  }
  const int32_t size = 1024;
  runner.SetView(TestSupport::DemoHarbourPoint(1100, 0), scale, size, size);
  const int64_t features = FeaturesInTile(runner, size);
  Image tile;
  runner.DrawTile(tile, 0, 0, size);  // sprites and line styles cached, as in a running view
  for (auto _ : state) {
    runner.DrawTile(tile, 0, 0, size);
    benchmark::ClobberMemory();
  }
  state.SetLabel("1:" + std::to_string(int(scale)));
  state.counters["features"] = double(features);
  state.counters["features/s"] = benchmark::Counter(double(features), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TilePass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_FramePass(benchmark::State& state) {
  TestSupport::ChartPassRunner runner;
  if (!OpenHarbour(runner)) {
    state.SkipWithError("demo harbour");
    return;
  }
  runner.SetView(TestSupport::DemoHarbourPoint(1100, 0), 10000, 1920, 1080);
  Image frame;
  frame.Create(1920, 1080, 1);
  runner.DrawFrame(frame);
  for (auto _ : state) {
    runner.DrawFrame(frame);
    benchmark::ClobberMemory();
  }
  state.SetLabel("1920x1080 at 1:10000");
  state.counters["texts placed"] = double(DrawingState().framePlane.Count());
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMillisecond);

}  // namespace
