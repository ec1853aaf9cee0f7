// A small stand-in for the chart view's pass drivers, for tests, benchmarks and the picture tool:
// opens cells, sets the drawing state for one tile or one frame of a view, and runs the per-tile
// or the per-frame S-52 pass over every cell (coarse cells first in tiles, fine cells first per
// frame, with the coverage of the cells already drawn in the frame's coverage mask).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {
class CellCatalog;
struct CellEntry;
class VTCFile;
class DataSource;
}

namespace Vantir::TestSupport {

class ChartPassRunner {
 public:
  ChartPassRunner();
  ~ChartPassRunner();

  // Opens "<folder><name>.vtc" for each name, in the order given (coarsest first).
  bool OpenCells(const std::string& folder, const std::vector<std::string>& names);
  // The same, each cell drawn only at the scales its entry of "<folder>cells.cat" allows.
  bool OpenCatalogCells(const std::string& folder, const std::vector<std::string>& names);
  void AddStore(DataSource* store) { stores_.push_back(store); }
  const std::vector<std::unique_ptr<VTCFile>>& Cells() const { return cells_; }

  // The view: centre in map metres, display scale (1:n at the centre), picture size in pixels.
  void SetView(PointD centre, double scaleDenominator, int32_t width, int32_t height, int32_t rotation = 0);
  const Viewport& View() const { return view_; }
  // Palette 0 day, 1 dusk, 2 night.
  void SetPalette(uint8_t palette);

  // Draws the tile of `size` pixels whose top-left pixel lies at (column, row) x size from the
  // view's top-left corner; the image is (re)made at that size and cleared to the background.
  bool DrawTile(Image& image, int32_t column, int32_t row, int32_t size);
  // Runs the per-frame pass over the view into `image` (which keeps what is drawn on it).
  bool DrawFrame(Image& image);
  // Draws the tiles covering the view and then the frame pass: the whole picture.
  bool DrawPicture(Image& image, int32_t tileSize);

  // Sets the drawing state and the pass transform for a target of `width` x `height` pixels whose
  // top-left corner is (x, y) in the view; exposed for tests that run a pass step by step.
  void SetUpTarget(int32_t x, int32_t y, int32_t width, int32_t height);
  // The scale values of the drawing state for one cell.
  void SetCellScale(const VTCFile& cell);
  // The same at the view's centre (for spatial layer stores).
  void SetViewScale();

  Canvas& CanvasRef() { return canvas_; }

 private:
  void BindImage(Image& image);
  void Unbind();

  bool CellShown(size_t i) const;

  std::vector<std::unique_ptr<VTCFile>> cells_;
  std::unique_ptr<CellCatalog> catalog_;
  std::vector<const CellEntry*> entries_;  // per cell; null: always drawn
  std::vector<DataSource*> stores_;
  Viewport view_;
  Viewport target_;
  Mercator mercator_;
  Canvas canvas_;
  uint8_t palette_ = 0;
};

// Writes an image as a PNG file; false when it cannot.
bool SavePng(const Image& image, const std::string& path);
// Straight RGBA of a pixel (the image holds premultiplied BGRA).
Color PixelAt(const Image& image, int32_t x, int32_t y);

}  // namespace Vantir::TestSupport
