// S-52 painter throughput on the embedded library: symbols through the sprite cache (hit and miss),
// 10,000 pattern-filled areas and 5,000 antialiased 20-point complex lines into a 1024 px tile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// Loads the embedded library on the first call and returns the same object until the process ends,
// so a painter can be given its address. If loading fails, the message is printed on each call and
// the library is returned all the same.
const PresentationLibrary& Library() {
  static PresentationLibrary library;
  static bool loaded = LoadEmbeddedPresentationLibrary(library);
  if (!loaded) std::fprintf(stderr, "bench_painter: no embedded presentation library\n");
  return library;
}

// The painter draws through the canvas and the canvas into the image, each bound by address.
// Declared in this order, they are destroyed painter first. A Tile must stay where it was built,
// since a copy's bindings would still lead to the original.
struct Tile {
  Image image;
  Canvas canvas;
  SymbolRenderer painter;
  Tile() {
    image.Create(1024, 1024, Image::kBgraPremultiplied);
    canvas.BindImage(&image);
    painter.SetLibrary(&Library());
    painter.SelectPalette(0);
    painter.BindCanvas(&canvas);
  }
};

// Symbols that ink something, by index.
std::vector<uint16_t> DrawableSymbols(SymbolRenderer& painter, size_t count) {
  // Holds fewer than count entries when the library runs out first, which is why callers work with
  // symbols.size() and not with 200.
  std::vector<uint16_t> out;
  for (int32_t i = 0; i < Library().symbols.Count() && out.size() < count; ++i) {
    RectS box;
    if (painter.GetSymbolBox(static_cast<uint16_t>(i), 0, &box, false)) out.push_back(static_cast<uint16_t>(i));
  }
  return out;
}

void BM_SymbolSpriteHit(benchmark::State& state) {
  Tile t;
  std::vector<uint16_t> symbols = DrawableSymbols(t.painter, 200);
  std::mt19937 rng(7);
  std::vector<PointI> at(4000);
  for (PointI& p : at) p = PointI{int32_t(rng() % 1024), int32_t(rng() % 1024)};
  for (uint16_t s : symbols) t.painter.DrawSymbol(s, 0, 0, 0);  // fill the cache
  t.canvas.BeginDraw();
  size_t n = 0;
  for (auto _ : state) {
    // n runs on across passes. With 200 symbols, the 4,000 points draw each one 20 times, at the
    // same angle 0 as the filling loop, so the sprites asked for are those already drawn.
    for (const PointI& p : at) t.painter.DrawSymbol(symbols[n++ % symbols.size()], p.x, p.y, 0);
  }
  t.canvas.EndDraw();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(at.size()));
}
BENCHMARK(BM_SymbolSpriteHit)->Unit(benchmark::kMillisecond);

void BM_SymbolSpriteMiss(benchmark::State& state) {
  Tile t;
  std::vector<uint16_t> symbols = DrawableSymbols(t.painter, 200);
  t.canvas.BeginDraw();
  for (auto _ : state) {
    t.painter.ClearCaches();
    int32_t x = 10;
    for (uint16_t s : symbols) t.painter.DrawSymbol(s, (x += 5) % 1024, 500, 0);
  }
  t.canvas.EndDraw();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(symbols.size()));
}
BENCHMARK(BM_SymbolSpriteMiss)->Unit(benchmark::kMillisecond);

// A symbol that comes back after eviction: one rendering into its remembered box.
void BM_SymbolSpriteRemembered(benchmark::State& state) {
  Tile t;
  std::vector<uint16_t> symbols = DrawableSymbols(t.painter, 200);
  t.canvas.BeginDraw();
  uint16_t angle = 0;
  for (auto _ : state) {
    // 1000 other angles push the previous round's sprites out; their boxes stay remembered.
    for (uint16_t s : symbols) t.painter.DrawSymbol(s, 500, 500, angle);
    // Six angles of 200 symbols make 1,200 sprites, and 1,000 others are drawn before any one
    // returns. The case measures eviction only while the cache cannot hold them all.
    angle = static_cast<uint16_t>((angle + 1) % 6);
  }
  t.canvas.EndDraw();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(symbols.size()));
}
BENCHMARK(BM_SymbolSpriteRemembered)->Unit(benchmark::kMillisecond);

void BM_PatternFills(benchmark::State& state) {
  Tile t;
  const int32_t patterns = Library().patterns.Count();
  std::mt19937 rng(3);
  // Hexagons lie back to back, ring i starting at index i * 6. Radii run from 20 to 79 px around
  // centres inside the tile, so some rings cross its border.
  std::vector<PointI> rings(10000 * 6);
  for (int i = 0; i < 10000; ++i) {
    int32_t cx = int32_t(rng() % 1024), cy = int32_t(rng() % 1024), r = 20 + int32_t(rng() % 60);
    for (int k = 0; k < 6; ++k) {
      double a = k * 3.14159265358979 / 3;
      rings[i * 6 + k] = PointI{cx + int32_t(r * std::cos(a)), cy + int32_t(r * std::sin(a))};
    }
  }
  for (auto _ : state) {
    t.canvas.BeginDraw();
    t.canvas.Clear(Color{255, 255, 255, 255});
    // Areas come in runs of 100 with one pattern: 0 to 99 use pattern 0, 100 to 199 pattern 1, and
    // so on, wrapping at the pattern count.
    for (int i = 0; i < 10000; ++i) t.painter.FillAreaPattern(&rings[i * 6], 6, (i / 100) % patterns);
    t.canvas.EndDraw();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_PatternFills)->Unit(benchmark::kMillisecond);

void BM_ComplexLines(benchmark::State& state) {
  Tile t;
  const int32_t styles = Library().lineStyles.Count();
  std::mt19937 rng(1);
  std::vector<PointI> pts(5000 * 20);
  for (int i = 0; i < 5000; ++i) {
    int32_t x = int32_t(rng() % 1024), y = int32_t(rng() % 1024);
    for (int k = 0; k < 20; ++k) {
      // The cast comes before the subtraction because the generator is unsigned: a remainder of 5
      // gives -25 here, but would wrap to a huge number without it.
      x += int32_t(rng() % 61) - 30;
      y += int32_t(rng() % 61) - 30;
      pts[i * 20 + k] = PointI{x, y};
    }
  }
  t.painter.SetClipRect(RectI{-16, -16, 1040, 1040});
  for (auto _ : state) {
    t.canvas.BeginDraw();
    t.canvas.Clear(Color{255, 255, 255, 255});
    for (int i = 0; i < 5000; ++i) t.painter.DrawComplexLine(&pts[i * 20], 20, i % styles);
    t.canvas.EndDraw();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}
BENCHMARK(BM_ComplexLines)->Unit(benchmark::kMillisecond);

void BM_DashedLines(benchmark::State& state) {
  Tile t;
  std::mt19937 rng(2);
  std::vector<PointI> pts(5000 * 20);
  for (int i = 0; i < 5000; ++i) {
    int32_t x = int32_t(rng() % 1024), y = int32_t(rng() % 1024);
    for (int k = 0; k < 20; ++k) {
      x += int32_t(rng() % 61) - 30;
      y += int32_t(rng() % 61) - 30;
      pts[i * 20 + k] = PointI{x, y};
    }
  }
  // Same clip and same kind of random walk as in BM_ComplexLines, so the two times can be set side
  // by side.
  t.painter.SetClipRect(RectI{-16, -16, 1040, 1040});
  for (auto _ : state) {
    t.canvas.BeginDraw();
    t.canvas.Clear(Color{255, 255, 255, 255});
    for (int i = 0; i < 5000; ++i) {
      t.painter.DrawPolyline(&pts[i * 20], 20, LinePattern::kDashed, 1.5f, Color{0, 0, 0, 255});
    }
    t.canvas.EndDraw();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}
BENCHMARK(BM_DashedLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantir
