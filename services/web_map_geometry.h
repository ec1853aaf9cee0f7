// Geometry of web map tiles: between the chart's Mercator and the spherical web Mercator of the
// tile services (with the GCJ-02 offset of China imagery), the zoom level a source is drawn at for
// a view's scale, and the columns and rows of tiles that cover a web-Mercator rectangle.
// Pure functions; any thread.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"
#include "services/web_map_source.h"

namespace Vantir {

// Tile origin: the web Mercator's half width as the tile services count it.
inline constexpr double kWebTileOrigin = 20037508.342789;
// Points are clamped to this half width (one digit more than the origin).
inline constexpr double kWebWorldHalf = 20037508.3427892;
inline constexpr double kWebWorldWidth = 40075016.6855784;
// Highest zoom level ever drawn.
inline constexpr uint8_t kTopZoom = 23;

// Chart Mercator metres on the WGS-84 ellipsoid to spherical web-Mercator metres, and back.
PointD ChartToWebMercator(double x, double y);
PointD WebToChartMercator(double x, double y);
// A web-Mercator point to the web-Mercator point of its GCJ-02 offset position.
PointD ToGcjWebMercator(double x, double y);
// A web-Mercator point of offset imagery back to its true position: the position whose offset is
// the point, found by repeating q = q - (offset(q) - p) from q = p (in degrees).
PointD FromGcjWebMercator(double x, double y);

// The zoom level of `source` for a view of `scale` pixels per metre on a screen of `pixelSizeMm`:
// the first level whose world is at least as wide as the view's, stepped down while its tiles
// would be shown narrower than the source's smallest tile size.
uint8_t ChooseTileZoom(const WebMapSource& source, double scale, float pixelSizeMm);

// Columns x0..x1 and rows y0..y1 (inclusive) of level z.
struct TileRange {
  uint8_t z = 0;
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The tiles of level z under a web-Mercator rectangle {min x, min y, max x, max y}.
TileRange TileRangeOf(uint8_t z, const RectD& webRect);
// Top-left corner of tile (x, y) of level z in web-Mercator metres (x, y may be one past the end).
PointD TileCorner(uint8_t z, uint32_t x, uint32_t y);

}  // namespace Vantir
