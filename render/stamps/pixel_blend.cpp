// A premultiplied picture laid over another, row by row: one pixel at a time, four or eight at a
// time. Most of a ship picture is transparent: vectors of transparent pixels are passed over.
#include "render/stamps/pixel_blend.h"

#include <algorithm>
#include <cstring>

#include "foundation/cache_fetch.h"
#include "render/stamps/pixel_paths.h"

namespace Vantir {

namespace {

void CompositeScalar(const uint8_t* src, uint8_t* dst, int32_t from, int32_t width) {
  for (int32_t x = from; x < width; ++x) {
    const uint8_t* s = src + 4 * x;
    uint8_t* d = dst + 4 * x;
    uint32_t word;
    std::memcpy(&word, s, 4);
    if (word == 0) continue;
    const uint32_t inverse = 255u - s[3];
    for (int c = 0; c < 4; ++c) d[c] = uint8_t(std::min<uint32_t>(255, s[c] + Div255(d[c] * inverse)));
  }
}

#if defined(__SSE2__)

// Two pixels (in 16-bit lanes) over two others.
inline __m128i Over2(__m128i src, __m128i dst) {
  __m128i alpha = _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3));
  alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_add_epi16(src, Div255x8(_mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), alpha))));
}

int32_t Composite128(const uint8_t* src, uint8_t* dst, int32_t width) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xFFFF) continue;
    __m128i* at = reinterpret_cast<__m128i*>(dst + 4 * x);
    const __m128i d = _mm_loadu_si128(at);
    const __m128i lo = Over2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = Over2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
  }
  return x;
}

#endif

#if VANTIR_PIXELS_256

// Four pixels (in 16-bit lanes, two in each half) over four others.
VANTIR_AVX2 inline __m256i Over4(__m256i src, __m256i dst) {
  __m256i alpha = _mm256_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3));
  alpha = _mm256_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm256_add_epi16(src, Div255x16(_mm256_mullo_epi16(dst, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha))));
}

// Pixels ahead of the step whose target pixels are fetched toward the cache: the target is read only
// where the picture has ink, in gaps the processor's own fetching does not follow.
constexpr int32_t kFetchAhead = 512;

// Eight pixels a step; the byte unpacks and the pack work within each 128-bit half, so the pixels
// come back in their order.
VANTIR_AVX2 int32_t Composite256(const uint8_t* src, uint8_t* dst, int32_t width) {
  const __m256i zero = _mm256_setzero_si256();
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    if (x + kFetchAhead < width) {
      FetchLine(dst + 4 * (x + kFetchAhead));
      FetchLine(src + 4 * (x + kFetchAhead));
    }
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
    if (_mm256_testz_si256(s, s)) continue;
    __m256i* at = reinterpret_cast<__m256i*>(dst + 4 * x);
    const __m256i d = _mm256_loadu_si256(at);
    const __m256i lo = Over4(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = Over4(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));
  }
  return x;
}

#endif

}  // namespace

void CompositeRow(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t x = 0;
  switch (CurrentPixelPath()) {
    case PixelPath::kVector256:
#if VANTIR_PIXELS_256
      x = Composite256(src, dst, width);
#endif
      [[fallthrough]];
    case PixelPath::kVector128:
#if defined(__SSE2__)
      x += Composite128(src + 4 * x, dst + 4 * x, width - x);
#endif
      [[fallthrough]];
    case PixelPath::kScalar:
      CompositeScalar(src, dst, x, width);
      break;
  }
}

}  // namespace Vantir
