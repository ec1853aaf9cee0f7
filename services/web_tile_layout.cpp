// The layout of a web tile source's tiles on a chart view's screen.
#include "services/web_tile_layout.h"

#include <algorithm>
#include <cstdint>

#include "foundation/planar_geometry.h"

namespace Vantir {
namespace {

// The composition image may not be wider or taller than an image can be.
constexpr int64_t kMaxCompositionSide = 32767;

// Rounds to whole pixels; tiles that share a grid corner therefore share the same pixel.
PointI RoundedPoint(double x, double y) { return PointI{RoundToInt32(x), RoundToInt32(y)}; }

// The unrotated copy of a rotated viewport, turning about the centre of the visible world.
Viewport UnrotatedCopy(const Viewport& viewport, PointD* pivot) {
  const RectI screen = viewport.GetScreenRect();
  const RectD& world = viewport.worldOnScreen;
  const double left = std::max<double>(screen.left, world.left), right = std::min<double>(screen.right, world.right);
  const double top = std::max<double>(screen.top, world.top), bottom = std::min<double>(screen.bottom, world.bottom);
  PointD centre{0, 0};
  // If the screen and the world do not overlap, the centre stays at the screen point (0, 0).
  if (left < right && top < bottom) centre = PointD{(left + right) / 2, (top + bottom) / 2};
  PointD map;
  viewport.ScreenToMap(centre.x, centre.y, &map.x, &map.y);
  // Keeps the turning point inside the web square even when the screen point maps outside it.
  map.x = std::clamp(map.x, -kWebWorldHalf, kWebWorldHalf);
  map.y = std::clamp(map.y, -kWebWorldHalf, kWebWorldHalf);
  Viewport flat = viewport;
  flat.SetRotationCenter(map);
  flat.SetRotation(0);
  // The pivot is where the turning point lands in the unrotated copy, not on the real screen.
  flat.MapToScreenD(map.x, map.y, &pivot->x, &pivot->y);
  return flat;
}

// The screen point of a grid corner given in web-Mercator metres.
PointI CornerOnScreen(PointD web, const WebMapSource& source, bool sphericalChart, const Viewport& flat) {
  // The offset is removed first, while the point is still in web-Mercator metres, as
  // FromGcjWebMercator expects. WebRectOfView runs the same two conversions in the opposite order.
  if (source.gcjOffset) web = FromGcjWebMercator(web.x, web.y);
  if (!sphericalChart) web = WebToChartMercator(web.x, web.y);
  double sx, sy;
  flat.MapToScreenD(web.x, web.y, &sx, &sy);
  return RoundedPoint(sx, sy);
}

// The view's rectangle in the web Mercator of the tiles.
RectD WebRectOfView(const WebMapSource& source, const Viewport& viewport, bool sphericalChart) {
  const RectI s = viewport.GetScreenRect();
  RectD map = viewport.ScreenRectToMap(RectD::FromRectI(s), true);
  // The map rectangle's left and top go into the low corner, right and bottom into the high one;
  // TileRangeOf relies on this order.
  PointD lo{map.left, map.top}, hi{map.right, map.bottom};
  if (!sphericalChart) {
    lo = ChartToWebMercator(lo.x, lo.y);
    hi = ChartToWebMercator(hi.x, hi.y);
  }
  // The offset works on web-Mercator points, so it must follow the conversion from chart metres.
  if (source.gcjOffset) {
    lo = ToGcjWebMercator(lo.x, lo.y);
    hi = ToGcjWebMercator(hi.x, hi.y);
  }
  return RectD{lo.x, lo.y, hi.x, hi.y};
}

// The four corners of the real screen in the unrotated layout.
void ScreenQuad(const Viewport& viewport, const Viewport& flat, PointI quad[4]) {
  const RectI s = viewport.GetScreenRect();
  // Read together with ys, the corners run around the screen: top left, top right, bottom right,
  // bottom left.
  const double xs[4] = {double(s.left), double(s.right), double(s.right), double(s.left)};
  const double ys[4] = {double(s.top), double(s.top), double(s.bottom), double(s.bottom)};
  for (int i = 0; i < 4; ++i) {
    double mx, my, sx, sy;
    // Each corner goes through the rotated view to the map and back through the unrotated one, so
    // the quad is the real screen as a turned rectangle among upright tiles.
    viewport.ScreenToMap(xs[i], ys[i], &mx, &my);
    flat.MapToScreenD(mx, my, &sx, &sy);
    quad[i] = RoundedPoint(sx, sy);
  }
}

// Tests each tile of the range against the screen, or against the turned quad when the view is
// rotated. The corner grid must be filled before, because TileRect reads it. In the unrotated
// test, a tile that only touches a screen edge is not visible.
void CollectVisible(const Viewport& viewport, const Viewport& flat, WebTileLayout* layout) {
  const RectI screen = viewport.GetScreenRect();
  PointI quad[4];
  if (layout->rotated) ScreenQuad(viewport, flat, quad);
  const TileRange& r = layout->range;
  for (uint32_t y = r.y0; y <= r.y1; ++y) {
    for (uint32_t x = r.x0; x <= r.x1; ++x) {
      const RectI t = layout->TileRect(x, y);
      const bool seen = layout->rotated ? IntersectsQuad(t, quad)
                                        : t.left < screen.right && t.right > screen.left &&
                                              t.top < screen.bottom && t.bottom > screen.top;
      if (seen) layout->visible.push_back(TileKey{r.z, x, y});
    }
  }
}

// Nearest to the centre tile first; ties to the smaller column, then the larger row.
void SortNearestFirst(WebTileLayout* layout) {
  // Summed in 64 bits so that two large indexes cannot wrap. An even count of columns takes the
  // lower middle: 5 to 8 gives 6.
  const int64_t cx = (int64_t{layout->range.x0} + layout->range.x1) / 2;
  const int64_t cy = (int64_t{layout->range.y0} + layout->range.y1) / 2;
  auto distance = [&](const TileKey& t) {
    // Signed values are needed here, as tiles left of or above the centre give negative
    // differences.
    const int64_t dx = int64_t{t.x} - cx, dy = int64_t{t.y} - cy;
    return dx * dx + dy * dy;
  };
  std::stable_sort(layout->visible.begin(), layout->visible.end(), [&](const TileKey& a, const TileKey& b) {
    const int64_t da = distance(a), db = distance(b);
    if (da != db) return da < db;
    if (a.x != b.x) return a.x < b.x;
    return a.y > b.y;
  });
}

// Starts from inverted limits that the first tile replaces. With no visible tile they stay
// inverted, and the bounds must not be used as tile indexes.
void VisibleBounds(WebTileLayout* layout) {
  layout->visibleX0 = layout->visibleY0 = UINT32_MAX;
  layout->visibleX1 = layout->visibleY1 = 0;
  for (const TileKey& t : layout->visible) {
    layout->visibleX0 = std::min(layout->visibleX0, t.x);
    layout->visibleY0 = std::min(layout->visibleY0, t.y);
    layout->visibleX1 = std::max(layout->visibleX1, t.x);
    layout->visibleY1 = std::max(layout->visibleY1, t.y);
  }
}

// The visible tiles widened to whole blocks of the level along one axis; the visible ones alone
// where the block's pixels would be more than an image can be.
void WidenToBlock(uint32_t first, uint32_t last, uint8_t z, int64_t side, uint32_t* from, uint32_t* to) {
  // Blocks start at multiples of the block size, so the anchor stays the same while the visible
  // tiles move within the same blocks. With a block of 8, for example, tiles 10 to 13 widen to 8
  // to 15.
  const uint32_t block = WebTileLayout::kAnchorBlock;
  // Small levels may end inside a block; at level 0 the only tile is 0.
  const uint32_t lastOfLevel = uint32_t((uint64_t{1} << z) - 1);
  *from = first - first % block;
  *to = uint32_t(std::min<uint64_t>(uint64_t{last} - last % block + block - 1, lastOfLevel));
  // Each axis is decided on its own, so one may be widened while the other keeps its visible
  // tiles.
  if ((int64_t{*to} - *from + 1) * side > kMaxCompositionSide) {
    *from = first;
    *to = last;
  }
}

// Needs the visible bounds, and so at least one visible tile.
void AnchorBlock(const WebMapSource& source, bool sphericalChart, const Viewport& flat, WebTileLayout* layout) {
  const uint8_t z = layout->range.z;
  const int64_t side = WebTileSide(source);
  WidenToBlock(layout->visibleX0, layout->visibleX1, z, side, &layout->anchorX0, &layout->anchorX1);
  WidenToBlock(layout->visibleY0, layout->visibleY1, z, side, &layout->anchorY0, &layout->anchorY1);
  // Computed afresh rather than read from the corner grid, because widened tiles can lie outside
  // the range that the grid covers.
  const PointI a = CornerOnScreen(TileCorner(z, layout->anchorX0, layout->anchorY0), source, sphericalChart, flat);
  const PointI b = CornerOnScreen(TileCorner(z, layout->anchorX1 + 1, layout->anchorY1 + 1), source, sphericalChart, flat);
  layout->anchorRect = RectI{a.x, a.y, b.x, b.y};
}

}  // namespace

// This is the side of the tile's image only; zoom choice and tile indexes count 256 pixels a tile
// for either kind of source.
int32_t WebTileSide(const WebMapSource& source) { return source.doubleSize ? 512 : 256; }

// Accepts columns and rows up to one past the range. The grid is stored by rows, each with one
// more corner than there are columns: for columns 3 to 5 the stride is 4, and column 4 of the
// second row is entry 5.
PointI WebTileLayout::Corner(uint32_t x, uint32_t y) const {
  const size_t stride = size_t{range.x1} - range.x0 + 2;
  return corners[(size_t{y} - range.y0) * stride + (size_t{x} - range.x0)];
}

// The lower right corner is the upper left one of the diagonal neighbour, so adjacent tiles meet
// without gap or overlap.
RectI WebTileLayout::TileRect(uint32_t x, uint32_t y) const {
  const PointI a = Corner(x, y), b = Corner(x + 1, y + 1);
  return RectI{a.x, a.y, b.x, b.y};
}

StretchOfPart WebTileLayout::AnchoredStretch(int32_t side) const {
  StretchOfPart stretch;
  // Where the visible part begins inside the whole anchor block, in image pixels. With 256-pixel
  // tiles, anchor columns 8 to 15 and visible columns from 10, x is 512 and the block is 2048
  // wide.
  stretch.at = PointI{int32_t(int64_t{visibleX0 - anchorX0} * side), int32_t(int64_t{visibleY0 - anchorY0} * side)};
  stretch.size = PointI{int32_t(int64_t{anchorX1 - anchorX0 + 1} * side), int32_t(int64_t{anchorY1 - anchorY0 + 1} * side)};
  // The stretch is defined by the whole block, and the cover limits it to the visible tiles. The
  // scaling thus depends on the anchor and not on which of its tiles are visible.
  stretch.dest = anchorRect;
  stretch.cover = CompositionRect();
  return stretch;
}

// Needs at least one visible tile, since the bounds index the corner grid.
RectI WebTileLayout::CompositionRect() const {
  const PointI a = Corner(visibleX0, visibleY0), b = Corner(visibleX1 + 1, visibleY1 + 1);
  return RectI{a.x, a.y, b.x, b.y};
}

// Works in a fixed order: zoom and range, corner grid, visible tiles, their order and bounds, then
// the anchor block. Each step reads what the earlier ones left in the layout. After a false return
// the layout holds the range but no corners or tiles.
bool LayOutWebTiles(const WebMapSource& source, const Viewport& viewport, bool sphericalChart, float pixelSizeMm,
                    WebTileLayout* layout) {
  *layout = WebTileLayout{};
  const uint8_t z = ChooseTileZoom(source, viewport.scale, pixelSizeMm);
  layout->range = TileRangeOf(z, WebRectOfView(source, viewport, sphericalChart));
  const TileRange& r = layout->range;
  const int64_t t = WebTileSide(source);
  // Checked before the grid is allocated, so a huge range costs nothing. At 256 pixels, 127 tiles
  // (32512) pass and 128 (32768) do not.
  if ((int64_t{r.x1} - r.x0 + 1) * t > kMaxCompositionSide || (int64_t{r.y1} - r.y0 + 1) * t > kMaxCompositionSide)
    return false;
  layout->rotated = viewport.rotation != 0;
  Viewport flat = viewport;
  // For an unrotated view the pivot keeps its default and the viewport is used as it is.
  if (layout->rotated) flat = UnrotatedCopy(viewport, &layout->pivot);
  layout->corners.reserve((size_t{r.x1} - r.x0 + 2) * (size_t{r.y1} - r.y0 + 2));
  // Goes one row and one column past the range for the far corners of the last tiles, row by row
  // as Corner expects.
  for (uint32_t y = r.y0; y <= r.y1 + 1; ++y)
    for (uint32_t x = r.x0; x <= r.x1 + 1; ++x)
      layout->corners.push_back(CornerOnScreen(TileCorner(z, x, y), source, sphericalChart, flat));
  CollectVisible(viewport, flat, layout);
  SortNearestFirst(layout);
  VisibleBounds(layout);
  // Without visible tiles the bounds are inverted and there is nothing to anchor; the layout still
  // counts as a success.
  if (!layout->visible.empty()) AnchorBlock(source, sphericalChart, flat, layout);
  return true;
}

}  // namespace Vantir
