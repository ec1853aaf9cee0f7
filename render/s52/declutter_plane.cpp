// Declutter plane: a linear list of taken rectangles.
#include "render/s52/declutter_plane.h"

namespace Vantir {

// Keeps taken rectangles as four integers each in one flat vector, where count_ tells how many are
// in use and Overlaps searches only those.
void Plane::Add(const RectI& rect) {
  size_t needed = (static_cast<size_t>(count_) + 1) * 4;
  // The ninth rectangle needs 36 values, so the storage goes from 32 to 64.
  if (rects_.size() < needed) rects_.resize(static_cast<size_t>(count_) * 4 + 32);
  int32_t* r = rects_.data() + static_cast<size_t>(count_) * 4;
  r[0] = rect.left;
  r[1] = rect.top;
  r[2] = rect.right;
  r[3] = rect.bottom;
  ++count_;
}

bool Plane::Overlaps(const RectI& rect) const {
  const int32_t* r = rects_.data();
  for (int32_t i = 0; i < count_; ++i, r += 4) {
    if (rect.left < r[2] && r[0] < rect.right && rect.top < r[3] && r[1] < rect.bottom) return true;
  }
  return false;
}

}  // namespace Vantir
