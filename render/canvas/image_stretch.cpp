// The anchored bilinear stretch, on the pixel library under the canvas.
#include "render/canvas/image_stretch.h"

#include <pixman.h>

#include <algorithm>

namespace Vantir {
namespace {

// Owns one pixman reference over pixels that stay with the caller, so they must outlive it. A null
// `image` means pixman could not make one.
struct PixmanImage {
  pixman_image_t* image = nullptr;
  // The cast is there because pixman takes a writable pointer for sources too; a composite only
  // reads its source.
  PixmanImage(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height)
      : image(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
                                       reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels)), stride)) {}
  ~PixmanImage() {
    if (image) pixman_image_unref(image);
  }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

}  // namespace

bool StretchImageInto(Image& from, const RectI& dest, Image& to, const RectI& clip) {
  // The whole picture is its own part at (0, 0), and `cover` equals `dest`, so nothing outside
  // `dest` is written.
  return StretchImageInto(from, StretchOfPart{PointI{0, 0}, PointI{from.Width(), from.Height()}, dest, dest}, to, clip);
}

bool StretchImageInto(Image& from, const StretchOfPart& stretch, Image& to, const RectI& clip) {
  ImageLock source;
  if (!source.Lock(&from)) return false;
  // `source` keeps its lock until this call has returned, so the pixel pointer stays valid
  // throughout the composite.
  return StretchPixelsInto(PixelRows{source.data, source.stride, from.Width(), from.Height()}, stretch, to, clip);
}

bool StretchPixelsInto(const PixelRows& from, const StretchOfPart& stretch, Image& to, const RectI& clip) {
  const RectI& dest = stretch.dest;
  if (dest.left >= dest.right || dest.top >= dest.bottom || from.width <= 0 || from.height <= 0 || !from.data)
    return false;
  if (stretch.size.x <= 0 || stretch.size.y <= 0) return false;
  const RectI& cover = stretch.cover;
  const int32_t left = std::max({cover.left, clip.left, 0}), right = std::min({cover.right, clip.right, to.Width()});
  const int32_t top = std::max({cover.top, clip.top, 0}), bottom = std::min({cover.bottom, clip.bottom, to.Height()});
  // Nothing visible to draw counts as success, and the target is not even locked.
  if (left >= right || top >= bottom) return true;
  ImageLock target;
  if (!target.Lock(&to)) return false;
  PixmanImage src(from.data, from.stride, from.width, from.height), dst(target.data, target.stride, to.Width(), to.Height());
  if (!src.image || !dst.image) return false;
  // A scale and a move by whole source pixels: the target pixel (x, y) samples the part at
  // ((x - dest.left + 0.5) * sx - at.x, (y - dest.top + 0.5) * sy - at.y), whatever part of the
  // rectangle is drawn.
  pixman_transform_t scale;
  // The step comes from the full `dest`, not the clipped rectangle, so a partial draw samples like
  // a whole one. A size of 100 over 400 pixels gives 0.25. Widening to 64 bits keeps the
  // subtraction from overflowing.
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(stretch.size.x) / (int64_t{dest.right} - dest.left)),
                              pixman_double_to_fixed(double(stretch.size.y) / (int64_t{dest.bottom} - dest.top)));
  // With size and `dest` both 400 wide and at.x 100, target column 100 samples 100.5 - 100 = 0.5,
  // the centre of the part's first column.
  scale.matrix[0][2] = pixman_int_to_fixed(-stretch.at.x);
  scale.matrix[1][2] = pixman_int_to_fixed(-stretch.at.y);
  if (!pixman_image_set_transform(src.image, &scale)) return false;
  pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Without padding, bilinear samples at the border would blend with transparent black and fade
  // the edges.
  pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
  // Source offsets count target pixels before the transform: dest.left 10 and left 30 give 20.
  pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, left - dest.left, top - dest.top, 0, 0, left,
                           top, right - left, bottom - top);
  return true;
}

}  // namespace Vantir
