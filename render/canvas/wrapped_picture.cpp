// The screen picture kept with a moving origin (see wrapped_picture.h).
#include "render/canvas/wrapped_picture.h"

#include <algorithm>
#include <cstring>

namespace Vantir {
namespace {

// (v mod n) in 0 .. n - 1 for any v.
int32_t Wrap(int64_t v, int32_t n) {
  // The remainder takes the sign of v: -3 % 10 is -3, which becomes 7. n must be positive.
  const int64_t r = v % n;
  return int32_t(r < 0 ? r + n : r);
}

}  // namespace

bool WrappedPicture::Create(int32_t width, int32_t height) {
  if (image_.Width() == width && image_.Height() == height && image_.Pixels()) return true;
  origin_ = PointI{0, 0};
  if (image_.Create(width, height, ImageBase::kBgraPremultiplied)) return true;
  // After a failure the picture is empty with its origin at 0, so Move, Split and Clear do
  // nothing.
  image_.Release();
  return false;
}

void WrappedPicture::Move(int32_t dx, int32_t dy) {
  if (!image_.Pixels()) return;
  // The origin moves against the picture. At width 100 and origin 0, dx = 10 gives origin 90, so
  // screen column 10 now reads image column 0, which was screen column 0.
  origin_ = PointI{Wrap(int64_t{origin_.x} - dx, image_.Width()), Wrap(int64_t{origin_.y} - dy, image_.Height())};
}

PointI WrappedPicture::InImage(int32_t x, int32_t y) const {
  // The image must not be empty, since its sides are the divisors.
  return PointI{Wrap(int64_t{x} + origin_.x, image_.Width()), Wrap(int64_t{y} + origin_.y, image_.Height())};
}

int WrappedPicture::Split(const RectI& part, Piece pieces[4]) const {
  const int32_t w = image_.Width(), h = image_.Height();
  const RectI r{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, w), std::min(part.bottom, h)};
  if (!image_.Pixels() || !r.HasArea()) return 0;
  // The screen column and row at which the image wraps back to its first column and row.
  const int32_t wrapX = w - origin_.x, wrapY = h - origin_.y;
  // At width 100 and origin 30 the wrap is at column 70, so a part 50..90 splits into 50..70
  // (image 80..100) and 70..90 (image 0..20). A wrap outside the part is clamped to its edge,
  // leaving one half empty to be skipped below.
  const int32_t xs[3] = {r.left, std::clamp(wrapX, r.left, r.right), r.right};
  const int32_t ys[3] = {r.top, std::clamp(wrapY, r.top, r.bottom), r.bottom};
  int n = 0;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const RectI screen{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      if (!screen.HasArea()) continue;
      pieces[n++] = Piece{screen, InImage(screen.left, screen.top)};
    }
  }
  return n;
}

void WrappedPicture::Clear(const RectI& part) {
  Piece pieces[4];
  const int n = Split(part, pieces);
  if (n == 0) return;
  ImageLock pixels;
  if (!pixels.Lock(&image_)) return;
  for (int i = 0; i < n; ++i) {
    const Piece& p = pieces[i];
    // No piece crosses the wrap, so each of its rows is one contiguous run of bytes.
    const size_t bytes = size_t(p.screen.Width()) * 4;
    for (int32_t y = 0; y < p.screen.Height(); ++y)
      std::memset(pixels.data + int64_t{p.at.y + y} * pixels.stride + int64_t{p.at.x} * 4, 0, bytes);
  }
}

void WrappedPicture::Release() {
  image_.Release();
  origin_ = PointI{0, 0};
}

}  // namespace Vantir
