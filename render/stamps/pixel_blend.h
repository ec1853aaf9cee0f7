// The arithmetic of laying premultiplied pixels over pixels, one form for each vector path
// (PixelPath) and the same bytes from each: a byte becomes (c a + d (255 - a)) / 255, rounded, with
// the division done as (x + 128 + ((x + 128) >> 8)) >> 8, exact for x <= 255 * 255 (in 16-bit
// lanes: the high half of (x + 128) * 257). And a picture laid over another, row by row.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The 256-bit path is compiled where the compiler can target AVX2 function by function; it runs
// only where the processor has it (WidestPixelPath).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTIR_PIXELS_256 1
#include <immintrin.h>
#define VANTIR_AVX2 __attribute__((target("avx2")))
#else
#define VANTIR_PIXELS_256 0
#endif

namespace Vantir {

// One pixel's four bytes as a word, read from (written to) memory of any alignment.
inline uint32_t LoadPixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// Div255 in eight 16-bit lanes.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
#endif

#if VANTIR_PIXELS_256
// Div255 in sixteen 16-bit lanes.
VANTIR_AVX2 inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
#endif

// Lays a row of `width` premultiplied BGRA pixels over another, by the current path: each byte d
// becomes s + d (255 - the source pixel's alpha) / 255, at most 255. Wholly transparent source
// pixels leave theirs as they are.
void CompositeRow(const uint8_t* src, uint8_t* dst, int32_t width);

}  // namespace Vantir
