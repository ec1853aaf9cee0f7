// The stand-in pass driver of the tests, benchmarks and the picture tool.
#include "tests/support/chart_pass_runner.h"

#include <cairo.h>

#include <cmath>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "chartdata/data_source.h"
#include "foundation/shape.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/s52/chart_drawing_state.h"
#include "render/painter/chart_text_drawer.h"
#include "render/s52/coverage_mask.h"
#include "render/canvas/display_units.h"
#include "render/s52/instruction_extent.h"
#include "render/geometry/polygon_clipper.h"
#include "render/s52/s57_draw_frame.h"
#include "render/s52/s57_draw_tile.h"
#include "render/s52/screen_geometry.h"
#include "render/s52/source_drawing.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir::TestSupport {

// Draws a set of open cells through two shared pass objects, one for tiles and one for the whole
// frame. Cells, view and palette are set first; a draw then binds the image, sets up the target,
// and takes the shown cells one at a time through scale, collect, draw and clear. Added stores
// follow the cells, at the scale of the view's centre. The drawing state, painter, text drawer and
// transform are reached through global accessors, so each draw sets them again and unbinds the
// canvas at its end.
ChartPassRunner::ChartPassRunner() = default;

ChartPassRunner::~ChartPassRunner() {
  // The pass objects outlive the runner. Clearing them here, before the members are destroyed,
  // drops what they collected while cells_ still exists.
  S57DrawT::Instance().Clear();
  S57DrawC::Instance().Clear();
}

bool ChartPassRunner::OpenCells(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto cell = std::make_unique<VTCFile>();
    if (!cell->Open(folder + name + ".vtc")) return false;
    cells_.push_back(std::move(cell));
    // entries_ runs parallel to cells_, so both grow together; null means the cell has no scale
    // filter. A later name that fails to open leaves the earlier cells in place.
    entries_.push_back(nullptr);
  }
  return true;
}

bool ChartPassRunner::OpenCatalogCells(const std::string& folder, const std::vector<std::string>& names) {
  catalog_ = std::make_unique<CellCatalog>(folder);
  if (!catalog_->Load() || !OpenCells(folder, names)) return false;
  for (size_t i = 0; i < names.size(); ++i) {
    auto it = catalog_->Entries().find(names[i]);
    if (it == catalog_->Entries().end()) return false;
    // OpenCells has just appended one null per name, so the new entries are the last ones: with 5
    // entries after adding 3 names, i = 0 fills index 2. The pointers are borrowed from catalog_,
    // which has to stay alive as long as they are used.
    entries_[entries_.size() - names.size() + i] = it->second.get();
  }
  return true;
}

bool ChartPassRunner::CellShown(size_t i) const {
  return !entries_[i] || catalog_->PassesScaleFilter(*entries_[i], view_, GetPixelSizeMm());
}

void ChartPassRunner::SetView(PointD centre, double scaleDenominator, int32_t width, int32_t height,
                              int32_t rotation) {
  view_ = Viewport{};
  view_.snapScale = false;
  view_.screenWidth = width;
  view_.screenHeight = height;
  view_.CenterOn(centre.x, centre.y);
  view_.SetScaleDenominatorAt(scaleDenominator, centre.x, centre.y, mercator_, GetPixelSizeMm());
  // The offsets that centre a view depend on its scale, so the centring is repeated now that the
  // scale is set.
  view_.CenterOn(centre.x, centre.y);
  if (rotation != 0) {
    view_.SetRotationCenter(centre);
    view_.SetRotation(rotation);
  }
}

void ChartPassRunner::SetPalette(uint8_t palette) { palette_ = palette; }

void ChartPassRunner::BindImage(Image& image) {
  canvas_.BindImage(&image);
  canvas_.BeginDraw();
  SymbolRenderer& painter = GetSymbolRenderer();
  DisplaySettings::Instance().paletteId = palette_;
  painter.SyncSettings();
  painter.SelectPalette(palette_);
  painter.BindCanvas(&canvas_);
  ChartTextDrawer& text = GetChartTextDrawer();
  text.BindCanvas(&canvas_);
  text.ApplyUnitScale();
  ChartDrawingState& state = DrawingState();
  state.painter = &painter;
  state.extentPainter = &painter;
  state.textDrawer = &text;
}

void ChartPassRunner::Unbind() {
  // The painter and text drawer were given a pointer to canvas_, so they let go of it before
  // drawing ends and the canvas is reset.
  GetSymbolRenderer().UnbindCanvas();
  GetChartTextDrawer().UnbindCanvas();
  canvas_.EndDraw();
  canvas_.Reset();  // the image may go before the runner does
}

void ChartPassRunner::SetUpTarget(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The target is the view shifted so that (x, y) becomes its origin; view_ itself stays
  // unchanged. For column 2 of 256-pixel tiles x is 512, and a point at view pixel 600 lands on
  // target pixel 88.
  target_ = view_;
  target_.screenWidth = width;
  target_.screenHeight = height;
  target_.offsetX -= x;
  target_.offsetY -= y;
  // This has to come before queryRect is computed below, which converts the target rectangle with
  // the same transform.
  PassViewTransform().Setup(target_, 2);
  ChartDrawingState& state = DrawingState();
  state.targetRect = RectI{0, 0, width, height};
  state.viewRect = state.targetRect;
  state.queryRect = PassViewTransform().ScreenRectToWorld(state.targetRect);
  state.rotation = view_.rotation;
  GetPolygonClipper().SetClipWindow(state.targetRect);
  GetSymbolRenderer().SetClipRect(state.targetRect);
  RectI sounding{0, 0, 0, 0};
  SoundingDigitExtent(sounding);
  state.soundingBox = sounding;
}

void ChartPassRunner::SetCellScale(const VTCFile& cell) {
  const RectD& e = cell.Extent();
  double k = 1;
  // Mercator scale changes with latitude, so one value taken at the middle of the cell's extent
  // serves the whole cell. It reads target_, so SetUpTarget must have run.
  const double n = target_.ScaleDenominatorAt((e.left + e.right) / 2, (e.top + e.bottom) / 2, mercator_,
                                              GetPixelSizeMm(), &k);
  DrawingState().scaleDenominator = n;
  DrawingState().latitudeFactor = k;
}

void ChartPassRunner::SetViewScale() {
  // The centre comes from view_, not target_, whose centre is that of a single tile; this way
  // neighbouring tiles get the same scale for the stores.
  const PointD c = view_.GetCenter(false);
  double k = 1;
  DrawingState().scaleDenominator = target_.ScaleDenominatorAt(c.x, c.y, mercator_, GetPixelSizeMm(), &k);
  DrawingState().latitudeFactor = k;
}

bool ChartPassRunner::DrawTile(Image& image, int32_t column, int32_t row, int32_t size) {
  if (!image.Create(size, size, 1)) return false;
  BindImage(image);
  SetUpTarget(column * size, row * size, size, size);
  // The origin is the tile's corner within the view, so fill patterns can continue across tile
  // edges. The casts widen before multiplying.
  GetSymbolRenderer().SetPatternOrigin(int64_t(column) * size, int64_t(row) * size);
  const Palette* palette = GetSymbolRenderer().CurrentPalette();
  canvas_.Clear(palette ? palette->ColourByToken("NODTA") : Color{255, 255, 255, 255});
  S57DrawT& pass = S57DrawT::Instance();
  // Ascending order draws the coarsest cell first, letting finer ones paint over it.
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (!CellShown(i)) continue;
    VTCFile* cell = cells_[i].get();
    SetCellScale(*cell);
    pass.CollectCell(*cell);
    pass.DrawTile();
    pass.Clear();
  }
  SetViewScale();
  for (DataSource* store : stores_) DrawSourceTile(*store);
  // The painter is shared, so the shift is undone before a frame pass or another user draws with
  // it.
  GetSymbolRenderer().SetPatternOrigin(0, 0);
  Unbind();
  return true;
}

bool ChartPassRunner::DrawFrame(Image& image) {
  BindImage(image);
  SetUpTarget(0, 0, view_.screenWidth, view_.screenHeight);
  ChartDrawingState& state = DrawingState();
  CoverageMask& mask = GetCoverageMask();
  mask.Reset(state.targetRect);
  state.frameMask = &mask;
  state.framePlane.Clear();
  S57DrawC& pass = S57DrawC::Instance();
  pass.coverageMask = &mask;
  // Runs from the finest cell to the coarsest, for 3 cells 2, 1, 0. The test compares before
  // decrementing, so the unsigned index ends the loop at zero, also with no cells.
  for (size_t i = cells_.size(); i-- > 0;) {
    if (!CellShown(i)) continue;
    VTCFile& cell = *cells_[i];
    SetCellScale(cell);
    pass.CollectCell(cell);
    pass.DrawCell(state.framePlane);
    pass.Clear();
    // Coverage is added only after the cell has been drawn, so a cell meets the areas of finer
    // cells in the mask but not its own.
    cell.CollectCoverage(
        [&mask](GeometryI&) {  // the ring is the scratch geometry, in world centimetres
          ProjectScratchGeometry();
          mask.AddPolygon(ShapeView::FromGeometry(kShapeArea, ScratchGeometry()));
          return true;
        },
        nullptr);
  }
  SetViewScale();
  state.queryRect = PassViewTransform().ScreenRectToWorld(state.targetRect);
  for (DataSource* store : stores_) DrawSourceLabels(*store);
  // The pass and the drawing state live on after this frame, so both pointers to the mask are
  // withdrawn.
  pass.coverageMask = nullptr;
  state.frameMask = nullptr;
  Unbind();
  return true;
}

bool ChartPassRunner::DrawPicture(Image& image, int32_t tileSize) {
  if (!image.Create(view_.screenWidth, view_.screenHeight, 1)) return false;
  Image tile;
  // Tiles start as long as their corner is inside the view: 600 pixels with 256-pixel tiles takes
  // columns 0 to 2, and cairo clips the part of the last one beyond the image.
  for (int32_t row = 0; row * tileSize < view_.screenHeight; ++row) {
    for (int32_t column = 0; column * tileSize < view_.screenWidth; ++column) {
      if (!DrawTile(tile, column, row, tileSize)) return false;
      cairo_surface_flush(tile.Pixels());
      cairo_t* cr = cairo_create(image.Pixels());
      cairo_set_source_surface(cr, tile.Pixels(), column * tileSize, row * tileSize);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_mark_dirty(image.Pixels());
    }
  }
  // DrawFrame does not clear the image, so its output lands on top of the tiles just pasted.
  return DrawFrame(image);
}

bool SavePng(const Image& image, const std::string& path) {
  if (!image.Pixels()) return false;
  cairo_surface_flush(image.Pixels());
  return cairo_surface_write_to_png(image.Pixels(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Color PixelAt(const Image& image, int32_t x, int32_t y) {
  cairo_surface_t* s = image.Pixels();
  // A missing surface or a position outside it yields a default Color instead of a read out of
  // bounds.
  if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) {
    return Color{};
  }
  cairo_surface_flush(s);
  const uint8_t* p = cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s)) + size_t(x) * 4;
  const uint8_t a = p[3];
  // Undoes the premultiplication, with a / 2 added to round to nearest: v = 64 at a = 128 gives
  // (16320 + 64) / 128 = 128. Zero alpha returns 0 to avoid dividing by it.
  auto straight = [a](uint8_t v) { return a == 0 ? uint8_t(0) : uint8_t((v * 255 + a / 2) / a); };
  return Color{straight(p[2]), straight(p[1]), straight(p[0]), a};
}

}  // namespace Vantir::TestSupport
