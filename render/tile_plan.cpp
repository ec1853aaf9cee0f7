// Tile planner: tiles of a level that cover a view, in drawing order.
#include "render/tile_plan.h"

#include <algorithm>
#include <cmath>

#include "foundation/planar_geometry.h"

namespace Vantir {
namespace {

// A point exactly on the world's border counts as inside.
bool OutsideWorld(double x, double y) {
  return x < -Viewport::kWorldHalf || x > Viewport::kWorldHalf || y < -Viewport::kWorldHalf ||
         y > Viewport::kWorldHalf;
}

int32_t RoundToInt(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

// Turns the point by the view's rotation, scales it to level pixels and splits the result into a
// tile and an offset. Rows grow upwards, so the row is a ceiling and t.y counts down from the
// tile's top edge. With 256-pixel tiles, level pixel (300, 300) gives column 1, x 44 and row 2, y
// 212.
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
  // Rounding can fill a whole tile: level pixel 511.7 is column 1 with offset 255.7, which rounds
  // to 256 and becomes column 2, offset 0. The row below steps down instead, because the next tile
  // down has the smaller row number.
  if (xo >= tileSize) {
    t.column += 1;
    xo = 0;
  }
  int64_t yo = std::llround(row * ts - py);
  if (yo >= tileSize) {
    t.row -= 1;
    yo = 0;
  }
  t.x = static_cast<int16_t>(xo);
  t.y = static_cast<int16_t>(yo);
  return t;
}

void TilePlan::Build(const RectI& screen, const Viewport& view, int32_t tileSize) {
  keys.clear();
  if (tileSize <= 0) return;
  const double h = Viewport::kWorldHalf;
  RectD world = view.WorldRectToScreen(RectD{-h, -h, h, h});
  // Rounding outwards keeps screen pixels that the world covers only in part.
  int32_t left = static_cast<int32_t>(std::floor(std::max<double>(world.left, screen.left)));
  int32_t top = static_cast<int32_t>(std::floor(std::max<double>(world.top, screen.top)));
  int32_t right = static_cast<int32_t>(std::ceil(std::min<double>(world.right, screen.right)));
  int32_t bottom = static_cast<int32_t>(std::ceil(std::min<double>(world.bottom, screen.bottom)));
  if (left >= right || top >= bottom) return;

  const bool rotated = view.rotation != 0;
  bool outside = false;
  auto locate = [&](double sx, double sy) {
    double mx, my;
    view.ScreenToMap(sx, sy, &mx, &my);
    if (rotated && OutsideWorld(mx, my)) outside = true;
    return TileIndexAt(view, mx, my, tileSize);
  };

  TileIndex tl = locate(left, top);
  TileIndex br = locate(right, bottom);
  int32_t firstColumn = tl.column, topRow = tl.row;
  // The right and bottom edges are exclusive. When one falls exactly on a tile boundary, the tile
  // beyond it shows nothing and is left out: a right edge at level pixel 512 gives column 2, x 0,
  // so the last column is 1.
  int32_t lastColumn = br.column - (br.x == 0 ? 1 : 0);
  int32_t bottomRow = br.row + (br.y == 0 ? 1 : 0);
  // These two corners are located only for their effect on `outside`; the tiles found are not
  // used.
  if (rotated && !outside) {
    locate(left, bottom);
    locate(right, top);
  }

  int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
  {
    double mx, my;
    view.ScreenToMap(cx, cy, &mx, &my);
    TileIndex c = TileIndexAt(view, mx, my, tileSize);
    centreColumn = c.column;
    centreRow = c.row;
    // Screen position of the centre tile's top-left corner. Other tiles are placed in whole tile
    // steps from it, so neighbours meet without rounding gaps.
    centreX = cx - c.x;
    centreY = cy - c.y;
  }

  PointI quad[4];
  if (outside) {
    const double corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    for (int i = 0; i < 4; ++i) {
      double sx, sy;
      view.MapToScreenD(corners[i][0], corners[i][1], &sx, &sy);
      quad[i] = PointI{RoundToInt(sx), RoundToInt(sy)};
    }
  }

  for (int32_t column = firstColumn; column <= lastColumn; ++column) {
    for (int32_t row = topRow; row >= bottomRow; --row) {
      if (outside) {
        int32_t x = (column - centreColumn) * tileSize + centreX;
        int32_t y = centreY - (row - centreRow) * tileSize;
        const double cornersX[4] = {double(x), double(x) + tileSize, double(x) + tileSize, double(x)};
        const double cornersY[4] = {double(y), double(y), double(y) + tileSize, double(y) + tileSize};
        bool allOutside = true;
        for (int i = 0; i < 4 && allOutside; ++i) {
          double mx, my;
          view.ScreenToMap(cornersX[i], cornersY[i], &mx, &my);
          allOutside = OutsideWorld(mx, my);
        }
        // Corners alone cannot decide: a corner of the turned world may poke into a tile whose own
        // four corners all lie outside. Such a tile is dropped only when it also misses the
        // world's outline.
        if (allOutside && !IntersectsQuad(RectI{x, y, x + tileSize, y + tileSize}, quad)) continue;
      }
      keys.push_back(MakeTileKey(column, row));
    }
  }
  // The order is measured from the centre tile, which must be set by now.
  std::sort(keys.begin(), keys.end(), [this](uint64_t a, uint64_t b) { return DrawsBefore(a, b); });

  rotation = view.rotation;
  double width = view.scale * Viewport::kWorldWidth + 0.5;
  if (width <= 40.0) {
    worldWidth = kMinWorldWidth;
  } else if (width > double(kMaxWorldWidth)) {
    worldWidth = kMaxWorldWidth;
  } else {
    worldWidth = static_cast<uint32_t>(width);
    // A width such as 40.7 passes the first test but truncates to 40.
    if (worldWidth <= 40) worldWidth = kMinWorldWidth;
  }
}

RectI TilePlan::TileScreenRect(uint64_t key, int32_t tileSize) const {
  int32_t x = (TileKeyColumn(key) - centreColumn) * tileSize + centreX;
  int32_t y = centreY - (TileKeyRow(key) - centreRow) * tileSize;
  return RectI{x, y, x + tileSize, y + tileSize};
}

// Nearest to the centre tile first, by squared distance; ties go to the smaller column, then to
// the larger row. Around centre (5, 5), tile (4, 5) comes before (6, 5), and (5, 6) before (5, 4).
bool TilePlan::DrawsBefore(uint64_t a, uint64_t b) const {
  int32_t ca = TileKeyColumn(a), ra = TileKeyRow(a), cb = TileKeyColumn(b), rb = TileKeyRow(b);
  // 32-bit distances as the order is defined, computed without overflow.
  auto distance = [this](int32_t c, int32_t r) {
    int64_t dc = int64_t(centreColumn) - c, dr = int64_t(centreRow) - r;
    return static_cast<int32_t>(static_cast<uint32_t>(dc * dc + dr * dr));
  };
  int32_t da = distance(ca, ra), db = distance(cb, rb);
  if (da != db) return da < db;
  if (ca != cb) return ca < cb;
  return ra > rb;
}

}  // namespace Vantir
