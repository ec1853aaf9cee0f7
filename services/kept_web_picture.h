// What one web tile source has drawn for one chart view, kept between frames so that a frame
// draws only what changed.
//
// An unrotated view keeps the visible tiles stretched over the screen, in a picture with a moving
// origin: a pan moves the origin, and stretches again only the strips it uncovered, the squares
// whose tile changed, and, where the tiles in view changed, the thin bands along their old and new
// edges and what their rectangle gained or lost. Each part is stretched from the tile pixels its
// samples reach, copied together for it; no composition of all the tiles in view is kept.
//
// A turned view keeps a composition of the visible tiles (their pictures side by side, unscaled),
// in which only squares whose tile changed are laid again, and stretches it whole every frame, as
// its pan is no whole-pixel move.
//
// Render thread only (tests: the thread that draws). Owned by the source's WebMap, per view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/value_types.h"
#include "render/canvas/image.h"
#include "render/canvas/image_stretch.h"
#include "render/canvas/wrapped_picture.h"
#include "services/web_tile_layout.h"

namespace Vantir {

// The picture of one visible tile, in the order of the layout's visible tiles.
struct WebTilePicture {
  const Image* picture = nullptr;  // side by side pixels; null: nothing to draw there
  uint64_t serial = 0;             // which picture it is: a changed tile has another serial
};

class KeptWebPicture {
 public:
  // A turned view: lays the visible tiles into the composition. A composition of other tiles is
  // made anew, taking over the squares the two share; only squares whose picture changed are laid
  // again, and the squares of tiles not visible stay transparent. The screen picture is let go.
  // Null when the composition cannot be made (it is then forgotten).
  Image* UpdateComposition(const WebTileLayout& layout, const std::vector<WebTilePicture>& pictures, int32_t side);

  // An unrotated view: brings the screen picture (width x height, transparent where no tile falls)
  // up to the layout and the visible tiles' pictures and returns it. The composition is let go.
  // Null when the picture cannot be made.
  WrappedPicture* UpdateScreen(const WebTileLayout& layout, const std::vector<WebTilePicture>& pictures, int32_t side,
                               int32_t width, int32_t height);

 private:
  // A rectangle of squares of one level, tiles `side` pixels wide.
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
  // The visible tiles' pictures by square of `grid`; null where none is drawn.
  static std::vector<const Image*> PicturesBySquare(const WebTileLayout& layout,
                                                    const std::vector<WebTilePicture>& pictures, const Grid& grid);

  bool MakeComposition(const Grid& grid);
  void LaySquare(uint32_t x, uint32_t y, const Image* picture);

  // The screen picture's parts, in screen pixels.
  struct Screen;
  void RedrawScreen(const Screen& now);
  void CollectChangedParts(const Screen& now, const std::vector<uint64_t>& serials, int32_t dx, int32_t dy,
                           std::vector<RectI>* parts) const;
  // Clears the part and stretches the tiles over what of it the tiles in view cover.
  void DrawScreenPart(const Screen& now, const RectI& part);
  // Copies the pixels `source` of the composition of `now`'s tiles (composition pixels) together
  // into scratch_, transparent where no tile is drawn.
  PixelRows GatherSource(const Screen& now, const RectI& source);

  // For a turned view.
  std::unique_ptr<Image> composition_;
  Grid grid_;
  std::vector<uint64_t> serials_;  // per square of grid_: its picture's serial, 0 transparent, or not yet laid

  // For an unrotated view.
  WrappedPicture screen_;
  bool screenDrawn_ = false;
  Grid screenGrid_;                      // the tiles in view it shows
  Grid screenAnchor_;                    // the block its stretch was anchored to
  StretchOfPart screenStretch_;          // that stretch, covering the tiles in view
  std::vector<uint64_t> screenSerials_;  // per square of screenGrid_: the serial it shows, 0 none
  std::vector<uint32_t> scratch_;        // the tile pixels a part's stretch samples
};

}  // namespace Vantir
