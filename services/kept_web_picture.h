// What one web tile source has drawn for one chart view, kept between frames so that a frame
// draws only what changed: the composition of the visible tiles (their pictures laid side by side,
// unscaled), in which only squares whose tile changed are laid again, and for an unrotated view the
// composition stretched over the screen, which a pan moves by whole pixels, drawing only the strips
// it uncovered and the squares that changed. A turned view stretches the kept composition whole
// every frame, as its pan is no whole-pixel move.
//
// Render thread only (tests: the thread that draws). Owned by the source's WebMap, per view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "services/web_tile_layout.h"

namespace Vantir {

// The picture of one visible tile, in the order of the layout's visible tiles.
struct WebTilePicture {
  const Image* picture = nullptr;  // side by side pixels; null: nothing to draw there
  uint64_t serial = 0;             // which picture it is: a changed tile has another serial
};

class KeptWebPicture {
 public:
  // Lays the visible tiles into the composition: a composition of other tiles is made anew, taking
  // over the squares the two share; only squares whose picture changed are laid again, and the
  // squares of tiles not visible stay transparent. False when the composition cannot be made (it
  // is then forgotten).
  bool UpdateComposition(const WebTileLayout& layout, const std::vector<WebTilePicture>& pictures, int32_t side);
  // The composition laid by the last update; null when none could be made.
  Image* Composition() { return composition_.get(); }

  // Brings the screen picture (width x height, transparent where no tile falls) up to the layout
  // of an unrotated view and returns it; null when it cannot be made.
  Image* UpdateScreen(const WebTileLayout& layout, int32_t width, int32_t height);

  // A view turned since: its screen picture is not kept.
  void ForgetScreen();
  // The pixels kept: the composition (and the one before it) and the screen picture.
  int64_t Bytes() const;

 private:
  struct Grid {
    uint8_t z = 0;
    int32_t side = 0;
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Grid&) const = default;
    uint32_t Columns() const { return x1 - x0 + 1; }
    uint32_t Rows() const { return y1 - y0 + 1; }
    bool Holds(uint32_t x, uint32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    size_t Slot(uint32_t x, uint32_t y) const { return size_t{y - y0} * Columns() + (x - x0); }
  };
  bool MakeComposition(const Grid& grid);
  void LaySquare(const Grid& grid, uint32_t x, uint32_t y, const Image* picture);
  // The screen rectangle a square of the grid may reach when stretched so, and those of the
  // squares at the grid's edges.
  static RectI SquareOnScreen(const StretchOfPart& stretch, const Grid& grid, uint32_t x, uint32_t y);
  static void RingOnScreen(const StretchOfPart& stretch, const Grid& grid, std::vector<RectI>* out);
  // Draws the stretched composition within `clip` only (cleared first).
  void DrawScreenPart(const StretchOfPart& stretch, const RectI& clip);
  // Makes a part of the screen picture transparent; the one outside `dest` within `whole`.
  void ClearScreenPart(const RectI& part);
  void ClearOutside(const RectI& dest, const RectI& whole);

  std::unique_ptr<Image> composition_;
  std::unique_ptr<Image> spare_;  // the composition before, its pixels reused by the next one
  Grid grid_;
  std::vector<uint64_t> serials_;  // per square of grid_: its picture's serial, 0 transparent, or not yet laid
  struct Square {
    uint32_t x = 0, y = 0;
  };
  std::vector<Square> changedSinceScreen_;  // squares laid again since the screen was drawn

  Image screen_;
  Canvas screenCanvas_;
  bool screenDrawn_ = false;
  Grid screenGrid_;    // the composition the screen was drawn from
  Grid screenAnchor_;  // the block its stretch was anchored to
  StretchOfPart screenStretch_;
};

}  // namespace Vantir
