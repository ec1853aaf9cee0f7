// Sprites of the S-52 painter: a symbol, line-style piece or pattern rasterised once at one scale,
// palette and angle, and the least-recently-used cache that keeps them. An evicted sprite leaves
// its pixel box behind, so that drawing it again needs one rendering instead of a measuring one
// plus the final one.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "foundation/value_types.h"

namespace Vantir {

class Image;

// A rasterised symbol: its pixel box relative to the point where the symbol's pivot lands, and the
// bitmap of exactly that size (shared, so a caller may keep drawing it while the cache moves on).
// Drawn with its top-left corner at (x + box.left, y + box.top).
struct SymbolSprite {
  RectS box{0, 0, 0, 0};
  std::shared_ptr<Image> bitmap;

  // Lets go of the bitmap (when there is one); the box stays.
  void Release() { bitmap.reset(); }
};

class SpriteCache {
 public:
  // Keeps `capacity` sprites; remembers the boxes of up to `memoryLimit` evicted ones.
  SpriteCache(size_t capacity, size_t memoryLimit);

  // The cached sprite of `key`, made the most recently used. On a miss: null, and `rememberedBox`
  // (when given) receives the box remembered from an evicted sprite of that key (the memory forgets
  // it) or an all-zero box.
  const SymbolSprite* Find(uint64_t key, RectS* rememberedBox);

  // Caches a sprite under `key` (a key not cached yet) as the most recently used. When full, the
  // least recently used sprite goes: its bitmap is released and its box remembered, the memory
  // dropping its smallest key first when it has reached its limit.
  const SymbolSprite* Insert(uint64_t key, const RectS& box, std::shared_ptr<Image> bitmap);

  // Releases every bitmap and forgets every entry and remembered box.
  void Clear();

  size_t Size() const { return index_.size(); }
  size_t RememberedBoxes() const { return memory_.size(); }
  size_t Capacity() const { return capacity_; }

 private:
  struct Entry {
    uint64_t key;
    SymbolSprite sprite;
  };

  size_t capacity_;
  size_t memoryLimit_;
  std::list<Entry> recency_;  // most recently used first
  std::map<uint64_t, std::list<Entry>::iterator> index_;
  std::map<uint64_t, RectS> memory_;
};

}  // namespace Vantir
