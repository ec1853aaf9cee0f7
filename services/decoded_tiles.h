// The decoded pictures of one web tile source's tiles, kept so that a frame does not decode again
// the tiles the frames before it decoded: each tile as it is laid into a composition (tile side by
// tile side, premultiplied), or marked empty. Bounded by bytes; the least recently used go first.
//
// Owned by the source's WebMap and guarded by its mutex: the render thread finds and adds
// pictures, the user-interface thread forgets a tile whose cached bytes were replaced or removed.
// A picture, once added, is never changed: holders of its shared reference read it outside the
// mutex.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "render/canvas/image.h"
#include "services/web_map_source.h"

namespace Vantir {

class DecodedTiles {
 public:
  // A few screens of 256-pixel tiles (256 of them, 256 KiB each), or 64 tiles of 512 pixels.
  static constexpr int64_t kDefaultBudgetBytes = int64_t{64} << 20;

  struct Tile {
    std::shared_ptr<const Image> picture;  // null: an empty tile, nothing to draw
    int64_t expiry = -1;                   // of the cached bytes it was decoded from
    uint64_t serial = 0;                   // unique among the source's pictures, never 0
  };

  explicit DecodedTiles(int64_t budgetBytes = kDefaultBudgetBytes) : budgetBytes_(budgetBytes) {}

  // The tile's picture, now the most recently used; null when it is not kept.
  const Tile* Find(const TileKey& key);
  // Keeps the tile's picture (replacing one kept before) and drops the least recently used while
  // the pictures take more than the budget; the one just added stays. Returns its serial.
  uint64_t Add(const TileKey& key, std::shared_ptr<const Image> picture, int64_t expiry);
  void Forget(const TileKey& key);
  // A serial for a picture used once and not kept.
  uint64_t NewSerial() { return nextSerial_++; }
  // Counts every change of a tile's cached bytes (Forget): a picture decoded from bytes read
  // before a change is not added.
  uint64_t Changes() const { return changes_; }

  int64_t Bytes() const { return bytes_; }
  size_t Count() const { return tiles_.size(); }

 private:
  struct Kept {
    Tile tile;
    std::list<TileKey>::iterator use;
  };
  static int64_t BytesOf(const Image* picture);
  void Drop(std::map<TileKey, Kept>::iterator it);

  const int64_t budgetBytes_;
  int64_t bytes_ = 0;
  uint64_t nextSerial_ = 1;
  uint64_t changes_ = 0;
  std::map<TileKey, Kept> tiles_;
  std::list<TileKey> uses_;  // most recently used first
};

}  // namespace Vantir
