// A declutter plane: the screen rectangles already taken by texts or symbols. A new label or
// sounding is placed only where its rectangle overlaps none of them. The per-frame pass keeps one
// plane for the whole frame; the tile sounding declutter keeps planes of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class Plane {
 public:
  Plane() { rects_.resize(32); }
  virtual ~Plane() = default;

  // Takes a rectangle; the storage grows by room for 8 more when it is full.
  void Add(const RectI& rect);
  // True when a rectangle of the plane shares area with `rect` (touching edges do not count).
  bool Overlaps(const RectI& rect) const;
  // Forgets every rectangle; the storage is kept.
  void Clear() { count_ = 0; }

  int32_t Count() const { return count_; }
  // Values of storage (four per rectangle), in use or not.
  size_t StorageSize() const { return rects_.size(); }

 private:
  std::vector<int32_t> rects_;  // left, top, right, bottom per rectangle
  int32_t count_ = 0;
};

}  // namespace Vantir
