// The drivers of the two chart drawing passes: the tile pass (areas, patterns, lines, soundings cut
// at tile borders and cached) and the per-frame pass (texts and point symbols over the whole view).
// They choose the chart data for a tile or a frame from the cell catalogue, set up the drawing state
// the passes read, and hand each cell or spatial layer store to its pass.
#include "chartdata/cell_catalog.h"
#include "render/canvas.h"
#include "render/chart.h"

namespace Vantir {
namespace {

bool HasChartData() { return !CellCatalog::Instance().Entries().empty(); }

}  // namespace

void Chart::RenderFrameOverlay(const Viewport& viewport, Canvas& canvas) {
  (void)viewport;
  (void)canvas;
  if (!HasChartData()) return;
  // The S-52 per-frame pass and the cell outlines are called here once the passes' instruction
  // extents exist.
}

bool Chart::RenderTile(const Viewport& viewport, Canvas& canvas, int32_t column, int32_t row,
                       const Color* clearColour, int32_t tileSize) {
  (void)viewport;
  (void)column;
  (void)row;
  (void)tileSize;
  canvas.Clear(clearColour ? *clearColour : Color{});
  if (!HasChartData()) return false;
  // The S-52 tile pass is called here once the passes' instruction extents exist.
  return false;
}

}  // namespace Vantir
