// The drivers of the two chart drawing passes: the tile pass (areas, patterns, lines, soundings cut
// at tile borders and cached) and the per-frame pass (texts and point symbols over the whole view).
// They choose the chart data for a tile or a frame from the cell catalogue, set up the drawing state
// the passes read, hand each cell or spatial layer store to its pass, and keep a coverage mask so
// that coarser data is not drawn where finer data already covers the target.
#include <set>
#include <vector>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/source_cache.h"
#include "foundation/shape.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/s52/chart_drawing_state.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/s52/coverage_mask.h"
#include "render/canvas/display_units.h"
#include "render/s52/entry_coverage.h"
#include "render/s52/instruction_extent.h"
#include "render/geometry/polygon_clipper.h"
#include "render/thread/render_thread.h"
#include "render/s52/s57_draw_frame.h"
#include "render/s52/s57_draw_tile.h"
#include "render/s52/source_drawing.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir {
namespace {

constexpr uint8_t kEntryCell = 0, kEntrySource = 1;
constexpr uint8_t kPointGeometry = 1;
constexpr uint8_t kLightsProcedure = 7;
// The painter may draw this far (symbol scale x millimetres) beyond the target, so that lines and
// symbols crossing its edge are not cut short.
constexpr float kPainterMarginMm = 15.0f;
constexpr int32_t kClipperMarginPixels = 2;

int32_t DecimationPixels() { return RoundToInt32(0.5 / GetPixelSizeMm()); }

// The drawing state's latitude factor and scale denominator for an entry centred at `centre`.
void SetEntryScale(const Viewport& viewport, const PointD& centre) {
  ChartDrawingState& state = DrawingState();
  double k = 1.0;
  if (std::abs(centre.y) > 1e-6) {
    const Mercator& mercator = ChartProjection();
    double lon, lat;
    mercator.Inverse(centre.x, centre.y, &lon, &lat);
    k = mercator.ParallelRadius(lat) / mercator.semiMajorAxis;
  }
  state.latitudeFactor = k;
  state.scaleDenominator = k * 1000.0 / GetPixelSizeMm() / viewport.scale;
}

PointD CentreOf(const RectD& r) { return PointD{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
PointD CentreOf(const CellEntry& e) { return PointD{(e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2}; }

// Adds the entry's coverage to the mask unless the entry asks not to hide finer data.
void AddCoverage(const CellEntry& entry, CoverageMask& mask) {
  if (entry.flag != 0) return;
  WalkEntryCoverage(entry, [&mask](GeometryI& rings) {
    mask.AddPolygon(ShapeView::FromGeometry(kShapeArea, rings));
    return true;
  });
}

bool Overlaps(const CellEntry& e, const RectD& r) { return e.x1 < r.right && r.left < e.x2 && e.y1 < r.bottom && r.top < e.y2; }

// The viewport moved so that the level pixel (column x ts, row x ts), the tile's top-left corner,
// lands on pixel (0, 0).
Viewport TileViewport(const Viewport& viewport, int32_t column, int32_t row, int32_t ts) {
  const double levelX = double(column) * ts, levelY = double(row) * ts;
  // Undo the level's rotation about the map origin: X = s (c x - sn y), Y = s (sn x + c y).
  const double c = viewport.rotation ? viewport.rotationCos : 1.0, sn = viewport.rotation ? viewport.rotationSin : 0.0;
  const double x = (c * levelX + sn * levelY) / viewport.scale, y = (c * levelY - sn * levelX) / viewport.scale;
  double sx, sy;
  viewport.MapToScreenD(x, y, &sx, &sy);
  Viewport tile = viewport;
  tile.offsetX -= sx;
  tile.offsetY -= sy;
  tile.screenX = 0;
  tile.screenY = 0;
  tile.screenWidth = ts;
  tile.screenHeight = ts;
  return tile;
}

// The tile pass's coverage pre-pass: the index of the first (coarsest) entry that finer entries do
// not wholly cover.
size_t FirstUncoveredEntry(const std::vector<const CellEntry*>& entries, const RectI& target) {
  if (entries.size() < 2) return 0;
  CoverageMask& mask = GetCoverageMask();
  mask.Reset(target);
  const RectD area = PassViewTransform().ScreenRectToWorld(target.Grown(kClipperMarginPixels)).ToMetreRect();
  for (size_t i = entries.size() - 1; i >= 1; --i) {
    const CellEntry& entry = *entries[i];
    if (IsCellHidden(&entry) || !Overlaps(entry, area)) continue;
    if (entry.type == kEntryCell || entry.type == kEntrySource) AddCoverage(entry, mask);
    if (RenderThread::IsInterrupted() || mask.IsFull()) return i;
  }
  return 0;
}

// Draws one entry into the tile; true when it drew anything.
bool DrawEntryTile(const Viewport& viewport, const CellEntry& entry) {
  CellCatalog& catalog = CellCatalog::Instance();
  if (entry.type == kEntryCell) {
    VTCFile* cell = catalog.OpenCell(entry);
    if (!cell) return false;
    SetEntryScale(viewport, CentreOf(cell->Extent()));
    S57DrawT& pass = S57DrawT::Instance();
    pass.CollectCell(*cell);
    if (RenderThread::IsInterrupted()) {
      pass.Clear();
      return false;
    }
    pass.DrawTile();
    pass.Clear();
    return true;
  }
  DataSource* source = OpenChartSource(catalog, entry);
  if (!source) return false;
  SetEntryScale(viewport, CentreOf(entry));
  if (RenderThread::IsInterrupted()) return false;
  return DrawSourceTile(*source);
}

// Draws one entry's per-frame content; true when it was drawn to the end.
bool DrawEntryFrame(const Viewport& viewport, const CellEntry& entry) {
  CellCatalog& catalog = CellCatalog::Instance();
  if (entry.type == kEntryCell) {
    VTCFile* cell = catalog.OpenCell(entry);
    if (!cell) return false;
    SetEntryScale(viewport, CentreOf(cell->Extent()));
    S57DrawC& pass = S57DrawC::Instance();
    pass.CollectCell(*cell);
    if (RenderThread::IsInterrupted()) {
      pass.Clear();
      return false;
    }
    pass.DrawCell(DrawingState().framePlane);
    pass.Clear();
    return !RenderThread::IsInterrupted();
  }
  DataSource* source = OpenChartSource(catalog, entry);
  if (!source) return false;
  SetEntryScale(viewport, CentreOf(entry));
  if (RenderThread::IsInterrupted()) return false;
  DrawSourceLabels(*source);
  return !RenderThread::IsInterrupted();
}

}  // namespace

void Chart::RenderFrameOverlay(const Viewport& viewport, Canvas& canvas) {
  ChartDrawingState& state = DrawingState();
  if (!state.painter || !state.textDrawer) return;
  SymbolRenderer& painter = *state.painter;
  painter.BindCanvas(&canvas);
  state.textDrawer->BindCanvas(&canvas);

  const RectI target = viewport.GetScreenRect();
  state.rotation = viewport.rotation;
  state.viewRect = state.targetRect = target;
  GetPolygonClipper().SetClipWindow(target);
  painter.SetClipRect(target.Grown(RoundToInt32(DisplaySettings::Instance().symbolScale * kPainterMarginMm /
                                                GetPixelSizeMm())));
  PassViewTransform().Setup(viewport, DecimationPixels());
  state.queryRect = PassViewTransform().ScreenRectToWorld(target);
  CoverageMask& mask = GetCoverageMask();
  state.frameMask = &mask;
  S57DrawC::Instance().coverageMask = &mask;

  CellCatalog& catalog = CellCatalog::Instance();
  std::set<const CellEntry*> drawn;
  if (catalog.Root()) {
    std::vector<const CellEntry*> entries;
    catalog.SelectCellsInView(viewport, GetPixelSizeMm(), &entries);
    state.framePlane.Clear();
    mask.Reset(target);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      const CellEntry& entry = **it;
      if (RenderThread::IsInterrupted()) break;
      if (IsCellHidden(&entry)) continue;
      if (!DrawEntryFrame(viewport, entry)) {
        if (RenderThread::IsInterrupted()) break;
        continue;
      }
      drawn.insert(&entry);
      AddCoverage(entry, mask);
      if (RenderThread::IsInterrupted() || mask.IsFull()) break;
    }
    if (!RenderThread::IsInterrupted()) DrawCellOutlines(viewport, drawn);
  }

  S57DrawC::Instance().coverageMask = nullptr;
  state.frameMask = nullptr;
  state.textDrawer->UnbindCanvas();
  painter.UnbindCanvas();
}

bool Chart::RenderTile(const Viewport& viewport, Canvas& canvas, int32_t column, int32_t row,
                       const Color* clearColour, int32_t tileSize) {
  canvas.Clear(clearColour ? *clearColour : Color{});
  ChartDrawingState& state = DrawingState();
  if (!state.painter) return false;
  SymbolRenderer& painter = *state.painter;
  state.rotation = viewport.rotation;
  state.extentPainter = &painter;
  RectI sounding{0, 0, 0, 0};
  SoundingDigitExtent(sounding);
  state.soundingBox = sounding;

  const RectI target{0, 0, tileSize, tileSize};
  state.targetRect = target;
  const RectI clipWindow = target.Grown(kClipperMarginPixels);
  GetPolygonClipper().SetClipWindow(clipWindow);
  painter.SetClipRect(clipWindow.Grown(RoundToInt32(DisplaySettings::Instance().symbolScale * kPainterMarginMm /
                                                    GetPixelSizeMm())));
  painter.BindCanvas(&canvas);
  const Viewport tileView = TileViewport(viewport, column, row, tileSize);
  PassViewTransform().Setup(tileView, DecimationPixels());
  // The tile's place in the level's pixel grid (y downward; rows count upward): patterns anchored
  // to the grid run on across tile borders.
  painter.SetPatternOrigin(int64_t{column} * tileSize, -int64_t{row} * tileSize);

  RectI margin{0, 0, 0, 0};
  ProcedureExtent(kPointGeometry, kLightsProcedure, margin);
  const RectI query = WidenByExtent(target, margin);
  state.queryRect = PassViewTransform().ScreenRectToWorld(query);
  const RectD area = state.queryRect.ToMetreRect();

  bool drew = false;
  CellCatalog& catalog = CellCatalog::Instance();
  std::vector<const CellEntry*> entries;
  if (catalog.Root()) catalog.SelectCells(viewport, GetPixelSizeMm(), area, &entries);
  if (!entries.empty()) {
    const size_t first = FirstUncoveredEntry(entries, target);
    for (size_t i = first; i < entries.size() && !RenderThread::IsInterrupted(); ++i) {
      if (IsCellHidden(entries[i])) continue;
      // The passes narrow the query for their own features; every entry starts from the tile's.
      state.queryRect = PassViewTransform().ScreenRectToWorld(query);
      drew |= DrawEntryTile(viewport, *entries[i]);
    }
  }
  painter.UnbindCanvas();
  painter.SetPatternOrigin(0, 0);
  return drew;
}

}  // namespace Vantir
