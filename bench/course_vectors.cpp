// The ship layer's course vectors over a full-HD frame at approach scale: 9,500 dashed lines of 30
// to 200 pixels in every direction, one pixel wide, drawn through the layer's mark painter. With
// one band the drawing thread walks every vector's dashes and paints each from its stamp, the way
// every vector was drawn before; with two or three bands it records each vector whole and the band
// threads walk its dashes. The drawing thread's processor time is what a frame waits for while it
// records the ships after the vectors: the counter drawing_thread_ms; the wall time includes the
// bands' painting.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_frame.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "render/geometry/polygon_clipper.h"
#include "render/painter/symbol_renderer.h"
#include "shiplayers/ship_mark_painter.h"

namespace Vantir {
namespace {

constexpr int32_t kVectors = 9500;

struct Vector {
  PointI from, to;
  Color colour;
};

std::vector<Vector> MakeVectors() {
  std::mt19937 random(47);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Vector> vectors(kVectors);
  for (Vector& v : vectors) {
    const double x = unit(random) * Bench::kFrameWidth, y = unit(random) * Bench::kFrameHeight;
    const double angle = unit(random) * 2 * M_PI, length = 30 + unit(random) * 170;
    v.from = PointI{int32_t(std::lround(x)), int32_t(std::lround(y))};
    v.to = PointI{int32_t(std::lround(x + std::cos(angle) * length)), int32_t(std::lround(y + std::sin(angle) * length))};
    v.colour = Color{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
  }
  return vectors;
}

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The argument: the number of bands.
void BM_CourseVectors(benchmark::State& state) {
  const std::vector<Vector> vectors = MakeVectors();
  Image image;
  Canvas canvas;
  if (!image.Create(Bench::kFrameWidth, Bench::kFrameHeight, 1) || !canvas.BindImage(&image)) {
    return state.SkipWithError("no picture");
  }
  SymbolRenderer painter;
  PolygonClipper clipper;
  ShipMarkPainter marks(painter, clipper);
  marks.SetBands(int32_t(state.range(0)));
  const RectI screen{0, 0, Bench::kFrameWidth, Bench::kFrameHeight};
  canvas.BeginDraw();
  painter.BindCanvas(&canvas);
  painter.SetClipRect(screen);
  int64_t drawing = 0;
  for (auto _ : state) {
    const int64_t cpu = ThreadCpuNs();
    marks.Stamps().BeginFrame();
    marks.Begin(screen);
    for (const Vector& v : vectors) marks.DashedLine(v.from, v.to, v.colour, 1.0f);
    marks.End();
    drawing += ThreadCpuNs() - cpu;
  }
  painter.UnbindCanvas();
  canvas.EndDraw();
  state.counters["drawing_thread_ms"] = double(drawing) / 1e6 / double(std::max<int64_t>(1, state.iterations()));
}

BENCHMARK(BM_CourseVectors)->ArgName("bands")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Vantir
