// Where the tiles of one web tile source fall on a chart view's screen: the zoom level for the
// view's scale, the tiles under the view, their grid's screen corners in the chart's projection
// (an unrotated copy for a turned view, with the point it turns about) and the visible ones,
// nearest to the centre first. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/canvas/image_stretch.h"
#include "services/web_map_geometry.h"
#include "services/web_map_source.h"

namespace Vantir {

// Where the tiles of a source fall on the screen for one viewport.
struct WebTileLayout {
  TileRange range;                 // tiles under the view's bounding map rectangle
  std::vector<PointI> corners;     // screen corners of the grid, (x1 - x0 + 2) per row, unrotated
  std::vector<TileKey> visible;    // nearest to the range's centre first
  uint32_t visibleX0 = 0, visibleY0 = 0, visibleX1 = 0, visibleY1 = 0;
  bool rotated = false;
  PointD pivot;                    // screen point the unrotated layout turns about
  // The block of tiles by whose screen rectangle an unrotated view's composition is stretched: the
  // visible tiles widened to whole blocks of kAnchorBlock columns and rows of the level, so that
  // the stretch stays the same while a pan changes the tiles in view within the blocks.
  static constexpr uint32_t kAnchorBlock = 8;
  uint32_t anchorX0 = 0, anchorY0 = 0, anchorX1 = 0, anchorY1 = 0;
  RectI anchorRect;                // its screen rectangle

  // Screen corner (x, y) of the grid, x in x0..x1 + 1 and y in y0..y1 + 1.
  PointI Corner(uint32_t x, uint32_t y) const;
  // Screen rectangle of tile (x, y), unrotated.
  RectI TileRect(uint32_t x, uint32_t y) const;
  // The screen rectangle the visible tiles' composition is stretched over (unrotated).
  RectI CompositionRect() const;
  // How an unrotated view's composition of tiles `side` pixels wide is stretched: as part of the
  // anchor block over its rectangle, covering the composition's own.
  StretchOfPart AnchoredStretch(int32_t side) const;
};

// Side of the source's tiles in pixels: 256, or 512 for a source of double-size tiles.
int32_t WebTileSide(const WebMapSource& source);

// The layout of `source` for the viewport. `sphericalChart`: the chart's Mercator is on the sphere
// (else on the WGS-84 ellipsoid). False when nothing of the world is on the screen or the tiles
// in view are too many to compose.
bool LayOutWebTiles(const WebMapSource& source, const Viewport& viewport, bool sphericalChart, float pixelSizeMm,
                    WebTileLayout* layout);

}  // namespace Vantir
