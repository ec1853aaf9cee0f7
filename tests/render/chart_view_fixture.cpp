// Shared pieces of the chart view tests.
#include "tests/render/chart_view_fixture.h"

#include <gtest/gtest.h>

#include "chartdata/cell_catalog.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/thread/graphics_thread.h"
#include "render/frame/render_list.h"
#include "render/tiles/small_block_pool.h"
#include "render/painter/symbol_renderer.h"
#include "render/tiles/tile_cache.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir::TestSupport {

namespace {
// Sets up and tears down the process-wide state that the chart view tests draw with, and reads
// pixels back from their images. The flag ties the library functions together: it is set only when
// the library was installed here, so a release leaves one that was already there alone.
// LoadDemoHarbour and UnloadDemoHarbour form a similar pair around the catalogue and the block
// pool.
bool g_installedLibrary = false;
}  // namespace

void EnsurePresentationLibrary() {
  if (!ProcessPresentationLibrary()) {
    auto library = std::make_unique<PresentationLibrary>();
    ASSERT_TRUE(LoadEmbeddedPresentationLibrary(*library));
    SetProcessPresentationLibrary(std::move(library));
    g_installedLibrary = true;
  }
  InstallChartDrawingObjects();
}

void ReleasePresentationLibrary() {
  if (!g_installedLibrary) return;
  g_installedLibrary = false;
  // The render thread's painter keeps a palette of the library: it lets go of it first.
  GetSymbolRenderer().SelectPalette(SymbolRenderer::kNoPalette);
  SetProcessPresentationLibrary(nullptr);
  InstallChartDrawingObjects();
}

void LoadDemoHarbour() {
  InitGraphicsProcess();
  ASSERT_TRUE(EnsureChartEngine());
  SmallBlockPool::Start();
  CellCatalog& catalog = CellCatalog::Instance();
  catalog.SetDataFolder(DemoChartFolder());
  ASSERT_TRUE(catalog.Load());
}

void UnloadDemoHarbour() {
  TileCache::Instance().Clear();
  CellCatalog::Instance().Reset();
  SmallBlockPool::Shutdown();
}

void MarkerLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  ++draws_;
  if (onDraw) onDraw();
  int32_t x, y;
  viewport.MapToScreen(at_.x, at_.y, &x, &y);
  canvas.SetFillColor(colour_);
  // The + 1 gives the square a middle pixel: with half 3 and the point at x 200 it runs from 197
  // up to 204, seven pixels.
  canvas.DrawRect(RectF{float(x - half_), float(y - half_), float(x + half_ + 1), float(y + half_ + 1)}, Canvas::DrawMode::kFill);
}

Color PixelOf(Image& image, int32_t x, int32_t y) {
  ImageLock lock;
  if (!lock.Lock(&image)) return Color{};
  return lock.PixelAt(x, y);
}

// Grows a box around the exact matches and writes `centre` only on success. The halving drops
// fractions: columns 10 to 13 give 11.
bool FindColour(Image& image, Color colour, PointI* centre) {
  ImageLock lock;
  if (!lock.Lock(&image)) return false;
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (int32_t y = 0; y < image.Height(); ++y) {
    for (int32_t x = 0; x < image.Width(); ++x) {
      if (!(lock.PixelAt(x, y) == colour)) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  // With no match the box still has its inverted start values, so x0 stays above x1.
  if (x0 > x1) return false;
  *centre = PointI{(x0 + x1) / 2, (y0 + y1) / 2};
  return true;
}

}  // namespace Vantir::TestSupport
