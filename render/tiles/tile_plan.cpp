// Tile planner: tiles of a level that cover a view, in drawing order.
#include "render/tiles/tile_plan.h"

#include <algorithm>
#include <cmath>

#include "foundation/planar_geometry.h"

namespace Vantir {
namespace {

// The comparisons are strict, so a point exactly on the world's border counts as inside.
bool OutsideWorld(double x, double y) {
  return x < -Viewport::kWorldHalf || x > Viewport::kWorldHalf || y < -Viewport::kWorldHalf ||
         y > Viewport::kWorldHalf;
}

int32_t RoundToInt(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

// Turns the map point into level pixels, then takes floor for the column but ceil for the row,
// because rows count upward from their top edge. With 256-pixel tiles, level pixel (300, 300)
// gives column 1, row 2 and offset (44, 212).
TileIndex TilePlan::TileIndexAt(const Viewport& view, double x, double y, int32_t tileSize) {
  if (view.rotation != 0) {
    double c = view.rotationCos, sn = view.rotationSin;
    double rx = c * x - sn * y, ry = sn * x + c * y;
    x = rx;
    y = ry;
  }
  const double s = view.scale, ts = tileSize;
  double px = s * x, py = s * y;
  TileIndex t;
  double col = std::floor(px / ts), row = std::ceil(py / ts);
  t.column = static_cast<int32_t>(col);
  t.row = static_cast<int32_t>(row);
  int64_t xo = std::llround(px - col * ts);
  // Rounding can push the offset to a full tile: at px = 511.7 column 1 has offset 255.7, which
  // rounds to 256 and becomes column 2, offset 0.
  if (xo >= tileSize) {
    t.column += 1;
    xo = 0;
  }
  int64_t yo = std::llround(row * ts - py);
  // The same carry downward lowers the row, since the next tile below has the smaller number.
  if (yo >= tileSize) {
    t.row -= 1;
    yo = 0;
  }
  t.x = static_cast<int16_t>(xo);
  t.y = static_cast<int16_t>(yo);
  return t;
}

namespace {

// The part of `screen` that shows the world, rounded outward to whole pixels; empty when none.
bool VisibleArea(const RectI& screen, const Viewport& view, RectI* area) {
  const double h = Viewport::kWorldHalf;
  RectD world = view.WorldRectToScreen(RectD{-h, -h, h, h});
  area->left = static_cast<int32_t>(std::floor(std::max<double>(world.left, screen.left)));
  area->top = static_cast<int32_t>(std::floor(std::max<double>(world.top, screen.top)));
  area->right = static_cast<int32_t>(std::ceil(std::min<double>(world.right, screen.right)));
  area->bottom = static_cast<int32_t>(std::ceil(std::min<double>(world.bottom, screen.bottom)));
  // The screen's edges are whole pixels, so rounding outward cannot make a world that misses the
  // screen appear to overlap it.
  return area->left < area->right && area->top < area->bottom;
}

// True when the tile's four corners lie beyond the world and the tile misses the world's
// quadrilateral on the screen.
bool TileOutsideWorld(const Viewport& view, const RectI& tile, const PointI worldQuad[4]) {
  const double xs[4] = {double(tile.left), double(tile.right), double(tile.right), double(tile.left)};
  const double ys[4] = {double(tile.top), double(tile.top), double(tile.bottom), double(tile.bottom)};
  // One corner within the world settles it cheaply. Four corners outside prove nothing yet, as a
  // tile can still span a corner of the world or contain it whole, hence the quadrilateral test.
  for (int i = 0; i < 4; ++i) {
    double mx, my;
    view.ScreenToMap(xs[i], ys[i], &mx, &my);
    if (!OutsideWorld(mx, my)) return false;
  }
  return !IntersectsQuad(tile, worldQuad);
}

uint32_t LevelWidth(double scale) {
  const double width = scale * Viewport::kWorldWidth + 0.5;
  // Written as a negation so that NaN also ends up at the minimum. Both limits are applied before
  // the cast, which is undefined for values outside the uint32 range.
  if (!(width > 40.0)) return TilePlan::kMinWorldWidth;
  if (width > double(TilePlan::kMaxWorldWidth)) return TilePlan::kMaxWorldWidth;
  return std::max(static_cast<uint32_t>(width), TilePlan::kMinWorldWidth);
}

}  // namespace

void TilePlan::Build(const RectI& screen, const Viewport& view, int32_t tileSize) {
  keys.clear();
  RectI area;
  if (tileSize <= 0 || !VisibleArea(screen, view, &area)) return;

  // Under a rotation a corner of the visible area can lie beyond the world; tiles are then tested
  // one by one against the world's quadrilateral.
  const bool rotated = view.rotation != 0;
  bool outside = false;
  auto locate = [&](double sx, double sy) {
    double mx, my;
    view.ScreenToMap(sx, sy, &mx, &my);
    if (rotated && OutsideWorld(mx, my)) outside = true;
    return TileIndexAt(view, mx, my, tileSize);
  };
  // The grid is aligned with the screen even under rotation, so these two corners alone bound the
  // columns and rows.
  const TileIndex tl = locate(area.left, area.top);
  const TileIndex br = locate(area.right, area.bottom);
  // An edge that falls exactly on a tile boundary adds no tile.
  const int32_t firstColumn = tl.column, topRow = tl.row;
  const int32_t lastColumn = br.column - (br.x == 0 ? 1 : 0);
  const int32_t bottomRow = br.row + (br.y == 0 ? 1 : 0);
  // Only the effect on `outside` matters here; the returned indices are dropped.
  if (rotated && !outside) {
    locate(area.left, area.bottom);
    locate(area.right, area.top);
  }

  const int32_t cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
  double mx, my;
  view.ScreenToMap(cx, cy, &mx, &my);
  const TileIndex c = TileIndexAt(view, mx, my, tileSize);
  centreColumn = c.column;
  centreRow = c.row;
  // Stepping back by the offset gives the centre tile's top-left pixel. TileScreenRect places the
  // other tiles from it in whole tile steps, so neighbours meet without gaps.
  centreX = cx - c.x;
  centreY = cy - c.y;

  PointI quad[4];
  // The quadrilateral is filled only when `outside` is set, and the loop below reads it only then.
  if (outside) {
    const double h = Viewport::kWorldHalf;
    const double corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    for (int i = 0; i < 4; ++i) {
      double sx, sy;
      view.MapToScreenD(corners[i][0], corners[i][1], &sx, &sy);
      quad[i] = PointI{RoundToInt(sx), RoundToInt(sy)};
    }
  }
  for (int32_t column = firstColumn; column <= lastColumn; ++column) {
    for (int32_t row = topRow; row >= bottomRow; --row) {
      const uint64_t key = MakeTileKey(column, row);
      if (outside && TileOutsideWorld(view, TileScreenRect(key, tileSize), quad)) continue;
      keys.push_back(key);
    }
  }
  // The sort compares distances to centreColumn and centreRow, so both must be set before this
  // point.
  std::sort(keys.begin(), keys.end(), [this](uint64_t a, uint64_t b) { return DrawsBefore(a, b); });
  rotation = view.rotation;
  worldWidth = LevelWidth(view.scale);
}

RectI TilePlan::TileScreenRect(uint64_t key, int32_t tileSize) const {
  int32_t x = (TileKeyColumn(key) - centreColumn) * tileSize + centreX;
  // Screen y grows downward while rows grow upward, so the row difference is subtracted.
  int32_t y = centreY - (TileKeyRow(key) - centreRow) * tileSize;
  return RectI{x, y, x + tileSize, y + tileSize};
}

bool TilePlan::DrawsBefore(uint64_t a, uint64_t b) const {
  int32_t ca = TileKeyColumn(a), ra = TileKeyRow(a), cb = TileKeyColumn(b), rb = TileKeyRow(b);
  // 32-bit distances as the order is defined, computed without overflow.
  auto distance = [this](int32_t c, int32_t r) {
    int64_t dc = int64_t(centreColumn) - c, dr = int64_t(centreRow) - r;
    return static_cast<int32_t>(static_cast<uint32_t>(dc * dc + dr * dr));
  };
  int32_t da = distance(ca, ra), db = distance(cb, rb);
  // Ties are broken by column and row, so distinct keys never compare equal. Around centre (5, 5),
  // the four tiles at distance 1 come as (4, 5), (5, 6), (5, 4), (6, 5).
  if (da != db) return da < db;
  if (ca != cb) return ca < cb;
  return ra > rb;
}

}  // namespace Vantir
