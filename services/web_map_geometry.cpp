// Projections, zoom choice and tile ranges of the web map tiles.
#include "services/web_map_geometry.h"

#include <algorithm>
#include <cmath>

#include "chartdata/mercator.h"
#include "foundation/china_offset.h"

namespace Vantir {
namespace {

// Converts points between the chart's and the web's Mercator by way of longitude and latitude, and
// turns a view's scale and rectangle into a zoom level and an inclusive tile range. Points are
// clamped to the web square before they become tile indexes. The two projections are constant
// objects built on first use and shared by later calls.
const Mercator& WebMercator() {
  static const Mercator sphere = [] {
    Mercator m;
    m.eccentricity = 0;
    m.eccentricitySquared = 0;
    m.SetTrueScaleLatitude(0);
    return m;
  }();
  return sphere;
}

const Mercator& Wgs84Mercator() {
  static const Mercator ellipsoid = [] {
    Mercator m;
    m.SetTrueScaleLatitude(0);
    return m;
  }();
  return ellipsoid;
}

double ClampWeb(double v) { return std::clamp(v, -kWebWorldHalf, kWebWorldHalf); }

// Longitude and latitude are the common ground of both projections. The clamp applies in either
// direction, so chart metres are limited to the web square too.
PointD Reproject(const Mercator& from, const Mercator& to, double x, double y) {
  double lon, lat, ox, oy;
  from.Inverse(x, y, &lon, &lat);
  to.Forward(lon, lat, &ox, &oy);
  return PointD{ClampWeb(ox), ClampWeb(oy)};
}

// Metres of one tile pixel at level z.
double TilePixelMetres(uint8_t z) { return 40075016.685578 / std::ldexp(1.0, z + 8); }

uint32_t TileIndex(double metresFromOrigin, uint8_t z) {
  // The clamp limit lies slightly outside the tile origin, so a point on the edge can come out
  // just below zero.
  const double pixels = std::max(0.0, metresFromOrigin / TilePixelMetres(z));
  const uint64_t index = static_cast<uint64_t>(pixels) / 256;
  // The far edge belongs to the last tile: at z = 1 it is pixel 512, index 2, cut to 1.
  const uint64_t last = (uint64_t{1} << z) - 1;
  return static_cast<uint32_t>(std::min(index, last));
}

}  // namespace

PointD ChartToWebMercator(double x, double y) { return Reproject(Wgs84Mercator(), WebMercator(), x, y); }

PointD WebToChartMercator(double x, double y) { return Reproject(WebMercator(), Wgs84Mercator(), x, y); }

PointD ToGcjWebMercator(double x, double y) {
  double lon, lat, gLat, gLon, ox, oy;
  WebMercator().Inverse(x, y, &lon, &lat);
  // GcjOffset takes latitude first, while Inverse and Forward take longitude first.
  GcjOffset(lat, lon, &gLat, &gLon);
  WebMercator().Forward(gLon, gLat, &ox, &oy);
  return PointD{ClampWeb(ox), ClampWeb(oy)};
}

PointD FromGcjWebMercator(double x, double y) {
  // 2p - offset(p) alone is off by metres (the offset changes across its own size); a few more
  // steps of the same correction bring the true position to well under a centimetre.
  double lon, lat, gLat, gLon, ox, oy;
  WebMercator().Inverse(x, y, &lon, &lat);
  double tLon = lon, tLat = lat;
  for (int step = 0; step < 4; ++step) {
    GcjOffset(tLat, tLon, &gLat, &gLon);
    // With a constant shift of 0.005, 116.000 becomes 115.995 and the next step changes nothing.
    tLon -= gLon - lon;
    tLat -= gLat - lat;
  }
  WebMercator().Forward(tLon, tLat, &ox, &oy);
  return PointD{ClampWeb(ox), ClampWeb(oy)};
}

uint8_t ChooseTileZoom(const WebMapSource& source, double scale, float pixelSizeMm) {
  const uint8_t top = std::min(source.maxZoom, kTopZoom);
  // Without a level between minZoom and the top, the top wins, even below minZoom.
  if (source.minZoom > top) return top;
  // The world's width in pixels at the view's scale.
  const double w = std::clamp(std::floor(scale * kWebWorldWidth + 0.5), 41.0, 4007501668.0);
  for (uint8_t z = source.minZoom; z < top; ++z) {
    double p = std::ldexp(256.0, z);
    if (p < w) continue;
    // At 0.1 mm a pixel, w = 700 and a 30 mm minimum, level 2 gives 17.5 mm and level 1 gives 35
    // mm, so level 1 is taken.
    while (z > source.minZoom && pixelSizeMm * 256.0 * w / p < source.minTileSizeMm) {
      --z;
      p /= 2;
    }
    return z;
  }
  // No lower level was wide enough; the top is returned without the tile size test.
  return top;
}

TileRange TileRangeOf(uint8_t z, const RectD& webRect) {
  const double left = ClampWeb(webRect.left), right = ClampWeb(webRect.right);
  // The rectangle's top holds the smallest y, which is the southern edge, so the names swap here.
  const double bottom = ClampWeb(webRect.top), top = ClampWeb(webRect.bottom);
  TileRange range;
  range.z = z;
  range.x0 = TileIndex(left + kWebTileOrigin, z);
  range.x1 = TileIndex(right + kWebTileOrigin, z);
  // Rows count southward from the origin, so the northern edge gives the first row.
  range.y0 = TileIndex(kWebTileOrigin - top, z);
  range.y1 = TileIndex(kWebTileOrigin - bottom, z);
  return range;
}

PointD TileCorner(uint8_t z, uint32_t x, uint32_t y) {
  const double tileMetres = 256.0 * TilePixelMetres(z);
  return PointD{x * tileMetres - kWebTileOrigin, kWebTileOrigin - y * tileMetres};
}

}  // namespace Vantir
