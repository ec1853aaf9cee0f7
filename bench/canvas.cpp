// Canvas throughput: 5,000 antialiased 20-point polylines into a 1920 x 1080 image, and 2,000
// short text labels (Latin and Chinese), per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "render/canvas/canvas.h"
#include "render/thread/graphics_thread.h"
#include "render/canvas/image.h"

namespace Vantir {
namespace {

// The points are made once, before the timed loop and from a fixed seed, so every frame and every
// run strokes the same lines.
void BM_Polylines(benchmark::State& state) {
  Image img;
  img.Create(1920, 1080, 1);
  Canvas c;
  c.BindImage(&img);
  std::mt19937 rng(1);
  // One flat array: point k of polyline i is at i * 20 + k.
  std::vector<PointF> pts(5000 * 20);
  for (int i = 0; i < 5000; ++i) {
    float x = static_cast<float>(rng() % 1920), y = static_cast<float>(rng() % 1080);
    for (int k = 0; k < 20; ++k) {
      // Each step is from -20 to 20 pixels. The cast to int must come before the subtraction,
      // since the generator's unsigned result would wrap below zero.
      x += static_cast<float>(static_cast<int>(rng() % 41) - 20);
      y += static_cast<float>(static_cast<int>(rng() % 41) - 20);
      pts[i * 20 + k] = PointF{x, y};
    }
  }
  c.SetStrokeWidth(1.5f);
  c.SetStrokeColor(Color{30, 60, 120, 255});
  for (auto _ : state) {
    c.BeginDraw();
    c.Clear(Color{255, 255, 255, 255});
    for (int i = 0; i < 5000; ++i) {
      c.MoveTo(pts[i * 20].x, pts[i * 20].y);
      for (int k = 1; k < 20; ++k) c.LineTo(pts[i * 20 + k].x, pts[i * 20 + k].y);
      // Each polyline is stroked as a path of its own, so a frame has 5,000 strokes.
      c.EndPath(Canvas::DrawMode::kStroke);
    }
    c.EndDraw();
  }
  // The rate divides the total by the measured time: 100 frames in one second give 500,000 a
  // second.
  state.counters["polylines/s"] = benchmark::Counter(5000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Polylines)->Unit(benchmark::kMillisecond);

void BM_Labels(benchmark::State& state) {
  InitGraphicsProcess();
  Image img;
  img.Create(1920, 1080, 1);
  Canvas c;
  c.BindImage(&img);
  // Argument 0 draws Latin labels, 1 Chinese ones.
  const bool chinese = state.range(0) != 0;
  std::vector<std::string> labels;
  for (int i = 0; i < 2000; ++i) {
    char buf[64];
    if (chinese) std::snprintf(buf, sizeof buf, "船舶%d号", 400000000 + i);
    else std::snprintf(buf, sizeof buf, "MMSI %d", 412000000 + i * 7);
    labels.emplace_back(buf);
  }
  c.SetFont(chinese ? "WenQuanYi Micro Hei" : "", 12);
  c.SetTextColor(Color{0, 0, 0, 255});
  for (auto _ : state) {
    c.BeginDraw();
    c.Clear(Color{255, 255, 255, 255});
    // The labels form a grid of 40 columns and 50 rows. The last, 1999, starts at x = 39 * 48 =
    // 1872 and y = 49 * 21 = 1029, still inside the image.
    for (int i = 0; i < 2000; ++i) c.DrawText(static_cast<float>(i % 40 * 48), static_cast<float>(i / 40 * 21), labels[i]);
    c.EndDraw();
  }
  state.counters["labels/s"] = benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Labels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantir
