// The tile renderer of one web tile source: for a chart view's viewport it chooses the zoom level,
// lays the tiles out in the chart's projection, draws the cached ones through one composition image
// onto the canvas, and asks for the missing and stale ones, keeping per view the tiles it waits for.
// Runs on the render thread (inside the frame renderer); tests call it on their own thread.
#pragma once

#include <memory>
#include <vector>

#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "services/web_map_geometry.h"
#include "services/web_map_source.h"

namespace Vantir {

class Canvas;
class Chart;
class WebMap;

// Where the tiles of a source fall on the screen for one viewport.
struct WebTileLayout {
  TileRange range;                 // tiles under the view's bounding map rectangle
  std::vector<PointI> corners;     // screen corners of the grid, (x1 - x0 + 2) per row, unrotated
  std::vector<TileKey> visible;    // nearest to the range's centre first
  uint32_t visibleX0 = 0, visibleY0 = 0, visibleX1 = 0, visibleY1 = 0;
  bool rotated = false;
  PointD pivot;                    // screen point the unrotated layout turns about

  // Screen corner (x, y) of the grid, x in x0..x1 + 1 and y in y0..y1 + 1.
  PointI Corner(uint32_t x, uint32_t y) const;
  // Screen rectangle of tile (x, y), unrotated.
  RectI TileRect(uint32_t x, uint32_t y) const;
};

// The layout of `source` for the viewport. `sphericalChart`: the chart's Mercator is on the sphere
// (else on the WGS-84 ellipsoid). False when nothing of the world is on the screen or the tiles
// in view are too many to compose.
bool LayOutWebTiles(const WebMapSource& source, const Viewport& viewport, bool sphericalChart, float pixelSizeMm,
                    WebTileLayout* layout);

// Draws the cached tiles of `map` for the viewport of `view` onto the canvas; with
// `allowRequests`, posts downloads for tiles missing or stale and cancels those no view waits for
// any more.
void DrawWebMapTiles(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                     bool allowRequests);

}  // namespace Vantir
