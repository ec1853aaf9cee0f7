// Least-recently-used sprite cache with a memory of evicted boxes.
#include "render/painter/sprite_cache.h"

#include "render/canvas/image.h"

namespace Vantir {

// A capacity of 0 becomes 1, because Insert takes the last list entry once the cache is full and
// an empty list has none.
SpriteCache::SpriteCache(size_t capacity, size_t memoryLimit)
    : capacity_(capacity > 0 ? capacity : 1), memoryLimit_(memoryLimit) {}

const SymbolSprite* SpriteCache::Find(uint64_t key, RectS* rememberedBox) {
  if (rememberedBox) *rememberedBox = RectS{0, 0, 0, 0};
  auto it = index_.find(key);
  if (it != index_.end()) {
    // Splicing moves the node without copying it, so the iterators in `index_` and sprite pointers
    // handed out earlier stay valid.
    recency_.splice(recency_.begin(), recency_, it->second);
    return &it->second->sprite;
  }
  auto remembered = memory_.find(key);
  if (remembered != memory_.end()) {
    if (rememberedBox) *rememberedBox = remembered->second;
    memory_.erase(remembered);
  }
  return nullptr;
}

const SymbolSprite* SpriteCache::Insert(uint64_t key, const RectS& box, std::shared_ptr<Image> bitmap) {
  auto existing = index_.find(key);
  // A key still cached keeps its node and only gets the new sprite, so the list never holds two
  // entries for one key.
  if (existing != index_.end()) {
    recency_.splice(recency_.begin(), recency_, existing->second);
    existing->second->sprite = SymbolSprite{box, std::move(bitmap)};
    return &existing->second->sprite;
  }
  if (index_.size() >= capacity_) {
    // The evicted node is reused for the new sprite, so its old key and box must be read before
    // they are overwritten below.
    auto last = std::prev(recency_.end());
    index_.erase(last->key);
    if (memoryLimit_ > 0) {
      if (memory_.size() >= memoryLimit_) memory_.erase(memory_.begin());
      memory_[last->key] = last->sprite.box;
    }
    last->sprite.Release();
    recency_.splice(recency_.begin(), recency_, last);
  } else {
    recency_.emplace_front();
  }
  Entry& entry = recency_.front();
  entry.key = key;
  entry.sprite = SymbolSprite{box, std::move(bitmap)};
  index_[key] = recency_.begin();
  return &entry.sprite;
}

void SpriteCache::Clear() {
  recency_.clear();
  index_.clear();
  memory_.clear();
}

}  // namespace Vantir
