// The kept base-map picture laid over the chart background into a frame (see base_picture_copy.h).
#include "render/frame/base_picture_copy.h"

#include <algorithm>
#include <cstring>

#include "render/stamps/pixel_blend.h"

namespace Vantir {
namespace {

// Copies a row and tells whether every pixel of it is opaque, in one pass over it.
bool CopyRowOpaque(const uint8_t* from, uint8_t* to, int32_t width) {
  int32_t x = 0;
  uint32_t alphas = 0xFF000000u;
#if defined(__SSE2__)
  __m128i all = _mm_set1_epi32(-1);
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + int64_t{x} * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + int64_t{x} * 4), v);
    all = _mm_and_si128(all, v);
  }
  all = _mm_and_si128(all, _mm_shuffle_epi32(all, _MM_SHUFFLE(1, 0, 3, 2)));
  all = _mm_and_si128(all, _mm_shuffle_epi32(all, _MM_SHUFFLE(2, 3, 0, 1)));
  alphas &= uint32_t(_mm_cvtsi128_si32(all));
#endif
  for (; x < width; ++x) {
    const uint32_t pixel = LoadPixel(from + int64_t{x} * 4);
    StorePixel(to + int64_t{x} * 4, pixel);
    alphas &= pixel;
  }
  return (alphas & 0xFF000000u) == 0xFF000000u;
}

// One row: copied as it is where every pixel is opaque (the usual map tile), else laid over a row
// of the background.
void CopyRowOver(const uint8_t* from, uint8_t* to, int32_t width, uint32_t background) {
  if (CopyRowOpaque(from, to, width)) return;
  for (int32_t x = 0; x < width; ++x) StorePixel(to + int64_t{x} * 4, background);
  CompositeRow(from, to, width);
}

}  // namespace

bool CopyPictureOverBackground(WrappedPicture& picture, uint32_t background, const RectI& part,
                               const Canvas::PixelWrites& to) {
  const RectI target{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, to.width),
                     std::min(part.bottom, to.height)};
  WrappedPicture::Piece pieces[4];
  const int n = picture.Split(target, pieces);
  if (n == 0) return true;
  ImageLock source;
  if (!source.Lock(&picture.Pixels())) return false;
  for (int i = 0; i < n; ++i) {
    const RectI& on = pieces[i].screen;
    const PointI at = pieces[i].at;
    for (int32_t y = 0; y < on.Height(); ++y)
      CopyRowOver(source.data + int64_t{at.y + y} * source.stride + int64_t{at.x} * 4,
                  to.data + int64_t{on.top + y} * to.stride + int64_t{on.left} * 4, int32_t(on.Width()), background);
  }
  return true;
}

}  // namespace Vantir
