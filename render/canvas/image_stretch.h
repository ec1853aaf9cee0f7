// Stretching one picture over a rectangle of another with bilinear sampling, anchored at the
// rectangle's corner: the sample a target pixel takes depends only on where the pixel lies in the
// rectangle, so a stretched picture drawn in parts, or moved by whole pixels and completed where the
// move uncovered it, is the very picture drawn whole. (A canvas draw of a scaled image is not: its
// samples drift by a fraction of a level with the extent of each draw.)
//
// Any thread; the images are the caller's.
#pragma once

#include "foundation/value_types.h"
#include "render/canvas/image.h"

namespace Vantir {

// Replaces the pixels of `to` that lie in both `dest` and `clip` with `from` stretched over `dest`
// (its edges padded outward); the rest of `to` is left as it was. Both images are premultiplied.
// False when an image cannot be locked or `dest` is empty.
bool StretchImageInto(Image& from, const RectI& dest, Image& to, const RectI& clip);

// Where a part of a larger picture is stretched: the larger picture (`size`) over `dest`, `from`
// being its part whose top-left pixel is `at` in it; only the pixels within `cover` are written,
// those whose samples fall beyond `from` taking its nearest edge pixels.
struct StretchOfPart {
  PointI at;
  PointI size;
  RectI dest;
  RectI cover;
};
bool StretchImageInto(Image& from, const StretchOfPart& stretch, Image& to, const RectI& clip);

// The same from pixels that are no image of their own (premultiplied BGRA rows `stride` bytes
// apart): a part of a larger buffer, say. They are only read.
struct PixelRows {
  const uint8_t* data = nullptr;
  int32_t stride = 0, width = 0, height = 0;
};
bool StretchPixelsInto(const PixelRows& from, const StretchOfPart& stretch, Image& to, const RectI& clip);

}  // namespace Vantir
