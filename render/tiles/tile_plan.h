// The tile planner: which square raster tiles of a level cover the visible part of a chart view,
// where each lands on the screen, and in which order to draw them (nearest to the centre first).
//
// A level is the map rotated by the view's rotation about the map origin and scaled to the view's
// scale; its pixel grid is aligned with the screen, so a pan only translates it and the tiles drawn
// for one level fit every later view of that level. Level pixels: X = s (c x - sn y) grows east,
// Y = s (sn x + c y) grows north. The tile (column, row) covers col*ts <= X < (col+1)*ts and
// (row-1)*ts < Y <= row*ts: its top edge is at Y = row*ts, so rows count upward.
#pragma once

#include <cstdint>
#include <vector>

#include "chartdata/viewport.h"
#include "foundation/value_types.h"

namespace Vantir {

// Where a map point lies in the tile grid: the tile, and the point's offset from the tile's top-left
// corner (rightward and downward).
struct TileIndex {
  int32_t column = 0;
  int32_t row = 0;
  int16_t x = 0;
  int16_t y = 0;
};

// A tile key: row (signed) in the high 32 bits, column in the low 32 bits.
constexpr uint64_t MakeTileKey(int32_t column, int32_t row) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(column);
}
constexpr int32_t TileKeyColumn(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }
constexpr int32_t TileKeyRow(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }

class TilePlan {
 public:
  static constexpr uint32_t kMinWorldWidth = 41;
  static constexpr uint32_t kMaxWorldWidth = 4007501668u;

  int32_t rotation = 0;     // hundredths of a degree
  uint32_t worldWidth = 0;  // width of the world in pixels at the view's scale
  int32_t centreColumn = 0;
  int32_t centreRow = 0;
  int32_t centreX = 0;  // screen position of the centre tile's top-left corner
  int32_t centreY = 0;
  std::vector<uint64_t> keys;  // tile keys in drawing order

  // The level key by which the tile cache keeps one tile store per level: rotation in the low half,
  // world width in the high half.
  uint64_t LevelKey() const {
    return (static_cast<uint64_t>(worldWidth) << 32) | static_cast<uint32_t>(rotation);
  }

  // The tile holding the map point (x, y) at the view's scale and rotation, with the point's offset
  // inside it. A point on a tile's right or lower edge belongs to the next tile with offset 0.
  static TileIndex TileIndexAt(const Viewport& view, double x, double y, int32_t tileSize);

  // Plans the tiles of `screen` (left, top, right, bottom) for the view: the part of it that shows
  // the world, rounded outward to whole pixels, covered by tiles of `tileSize` pixels. With nothing
  // of the world visible the plan has no keys and keeps its previous level and centre. Under a
  // rotation, tiles lying wholly outside the world are left out.
  void Build(const RectI& screen, const Viewport& view, int32_t tileSize);

  // Screen rectangle of a planned tile (top-left from the centre tile's position).
  RectI TileScreenRect(uint64_t key, int32_t tileSize) const;

  // True when a comes before b in drawing order: nearer to the centre tile, then the smaller
  // column, then the larger (more northern) row.
  bool DrawsBefore(uint64_t a, uint64_t b) const;
};

}  // namespace Vantir
