// Pixel stamps: building from a rasterised buffer and compositing, by the current vector path
// (PixelPath): eight (or four) pixels at a time with 128-bit vectors, and the short forms of thin
// lines and small discs two rows of four (or one of eight) at a time with 256-bit ones; one pixel at
// a time on the scalar path, and where the build has no vectors.
//
// Every composite is the same arithmetic on every path (pixel_blend.h): a byte becomes
// (c a + d (255 - a)) / 255, rounded. The colour's alpha byte counts as 255 (a premultiplied colour
// at coverage a has alpha a).
#include "render/stamps/pixel_stamp.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/cache_fetch.h"
#include "render/stamps/pixel_blend.h"
#include "render/stamps/pixel_paths.h"

namespace Vantir {

namespace {

constexpr int32_t kMaxStampSide = 32767;
// While a batch paints one stamp, the stamp itself of the one this many ahead is fetched toward the
// cache. Not the target's pixels under it, nor does a short form ask for its rows first: short
// forms are mostly a track's segments and dots, each a pixel or two on from the one before, whose
// rows the painting of those before has just brought in; asking for them again cost the band
// threads more than the misses it saved.
constexpr size_t kStampsAhead = 4;

constexpr size_t kReadPadding = 8;

// One pixel with a colour laid over at coverage a, two bytes at a time in the halves of a word: no
// half overflows, d (255 - a) + c a + 128 + 254 < 65536.
inline uint32_t Over(uint32_t dst, Color colour, uint32_t a) {
  const uint32_t keep = 255 - a;
  const uint32_t blueRed = uint32_t(colour.b) | uint32_t(colour.r) << 16, greenAlpha = uint32_t(colour.g) | 255u << 16;
  uint32_t br = (dst & 0x00FF00FFu) * keep + blueRed * a + 0x00800080u;
  br = ((br + ((br >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ga = ((dst >> 8) & 0x00FF00FFu) * keep + greenAlpha * a + 0x00800080u;
  ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return br | ga;
}

// Coverage c of a plane painted at alpha a.
inline uint32_t AtAlpha(uint32_t c, uint32_t alpha) { return alpha == 255 ? c : Div255(alpha * c); }

bool Covered(const uint8_t* pixel, int32_t planes) {
  for (int32_t k = 0; k < planes; ++k)
    if (pixel[k] != 0) return true;
  return false;
}

#if defined(__SSE2__)

// Eight coverage bytes widened to 16-bit lanes; lanes from `valid` on are 0.
inline __m128i LoadCoverage8(const uint8_t* p, int32_t valid) {
  __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  if (valid < 8) {
    alignas(16) static const int16_t kMasks[9][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},         {-1, 0, 0, 0, 0, 0, 0, 0},         {-1, -1, 0, 0, 0, 0, 0, 0},
        {-1, -1, -1, 0, 0, 0, 0, 0},      {-1, -1, -1, -1, 0, 0, 0, 0},      {-1, -1, -1, -1, -1, 0, 0, 0},
        {-1, -1, -1, -1, -1, -1, 0, 0},   {-1, -1, -1, -1, -1, -1, -1, 0},   {-1, -1, -1, -1, -1, -1, -1, -1},
    };
    c = _mm_and_si128(c, _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks[valid])));
  }
  return c;
}

inline __m128i AtAlpha8(__m128i c, uint8_t alpha) {
  return alpha == 255 ? c : Div255x8(_mm_mullo_epi16(c, _mm_set1_epi16(int16_t(alpha))));
}

inline bool AllZero(__m128i a) { return _mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_setzero_si128())) == 0xFFFF; }

// A colour for the lanes of two pixels: blue, green, red, 255 twice.
inline __m128i Lanes(Color c) { return _mm_setr_epi16(c.b, c.g, c.r, 255, c.b, c.g, c.r, 255); }

// Two pixels (eight 16-bit lanes) with a colour laid over at coverages `a` (each pixel's coverage in
// its four lanes).
inline __m128i Over2(__m128i d, __m128i colour, __m128i a) {
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(colour, a), _mm_mullo_epi16(d, keep)));
}

// W pixels (4 or 8) of the target widened to 16-bit lanes, two pixels a register, and back: four
// pixels from `at`, and four more from `second` (by default the next four).
template <int32_t W>
struct Pixels {
  __m128i p[W / 2];

  explicit Pixels(const uint8_t* at, const uint8_t* second = nullptr) {
    const __m128i zero = _mm_setzero_si128();
    for (int32_t h = 0; h < W / 4; ++h) {
      const uint8_t* from = h == 0 ? at : second ? second : at + 16;
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      p[2 * h] = _mm_unpacklo_epi8(d, zero);
      p[2 * h + 1] = _mm_unpackhi_epi8(d, zero);
    }
  }
  // The colour laid over at the coverages in the lanes of `a` (one lane a pixel).
  void Over(__m128i colour, __m128i a) {
    const __m128i lo = _mm_unpacklo_epi16(a, a);
    p[0] = Over2(p[0], colour, _mm_unpacklo_epi32(lo, lo));
    p[1] = Over2(p[1], colour, _mm_unpackhi_epi32(lo, lo));
    if constexpr (W == 8) {
      const __m128i hi = _mm_unpackhi_epi16(a, a);
      p[2] = Over2(p[2], colour, _mm_unpacklo_epi32(hi, hi));
      p[3] = Over2(p[3], colour, _mm_unpackhi_epi32(hi, hi));
    }
  }
  void Store(uint8_t* at, uint8_t* second = nullptr) const {
    for (int32_t h = 0; h < W / 4; ++h) {
      uint8_t* to = h == 0 ? at : second ? second : at + 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(p[2 * h], p[2 * h + 1]));
    }
  }
};

// Two short rows of a one-plane stamp (up to four pixels each, four writable) in one step.
inline void PaintShortRowPair(const uint8_t* planeA, int32_t countA, uint8_t* dstA, const uint8_t* planeB,
                              int32_t countB, uint8_t* dstB, __m128i colour, uint8_t alpha) {
  const __m128i a = AtAlpha8(_mm_unpacklo_epi64(LoadCoverage8(planeA, countA), LoadCoverage8(planeB, countB)), alpha);
  if (AllZero(a)) return;
  Pixels<8> pixels(dstA, dstB);
  pixels.Over(colour, a);
  pixels.Store(dstA, dstB);
}

// The coverage of up to eight pixels of N planes (0: `planeCount`) in one colour, each plane at its
// own alpha: 255 less the product of what each lets through.
template <int32_t N>
inline __m128i PlanesCoverage8(const uint8_t* planes, int32_t width, int32_t planeCount, const uint8_t* alphas,
                               int32_t valid) {
  const int32_t n = N > 0 ? N : planeCount;
  const __m128i full = _mm_set1_epi16(255);
  __m128i keep = full;
  for (int32_t k = 0; k < n; ++k) {
    const __m128i m = AtAlpha8(LoadCoverage8(planes + int64_t(k) * width, valid), alphas[k]);
    keep = k == 0 ? _mm_sub_epi16(full, m) : Div255x8(_mm_mullo_epi16(keep, _mm_sub_epi16(full, m)));
  }
  return _mm_sub_epi16(full, keep);
}

template <int32_t W>
inline void OverPixels(uint8_t* at, __m128i colour, __m128i a) {
  Pixels<W> pixels(at);
  pixels.Over(colour, a);
  pixels.Store(at);
}

template <int32_t W>
inline void LayerPixels(uint8_t* at, const uint8_t* planes, int32_t width, int32_t planeCount, const Color* colours,
                        int32_t valid) {
  Pixels<W> pixels(at);
  bool changed = false;
  for (int32_t k = 0; k < planeCount; ++k) {
    const __m128i a = AtAlpha8(LoadCoverage8(planes + int64_t(k) * width, valid), colours[k].a);
    if (AllZero(a)) continue;
    pixels.Over(Lanes(colours[k]), a);
    changed = true;
  }
  if (changed) pixels.Store(at);
}

#endif

#if VANTIR_PIXELS_256

// Four pixels (sixteen 16-bit lanes) with a colour laid over at coverages `a` (each pixel's coverage
// in its four lanes).
VANTIR_AVX2 inline __m256i Over4(__m256i d, __m256i colour, __m256i a) {
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(colour, a), _mm256_mullo_epi16(d, keep)));
}

// A colour in the lanes of four pixels: blue, green, red, 255 each.
VANTIR_AVX2 inline __m256i Lanes4(Color c) {
  // From one 64-bit word: filling lanes one by one costs a stall.
  return _mm256_set1_epi64x(int64_t(c.b) | int64_t(c.g) << 16 | int64_t(c.r) << 32 | int64_t(255) << 48);
}

// The byte shuffles that spread eight coverage bytes, one a pixel, to the lanes of their pixels as
// Pixels8 holds them once widened.
constexpr char kShuffleZero = char(0x80);
VANTIR_AVX2 inline __m256i SpreadLow() {
  constexpr char Z = kShuffleZero;
  return _mm256_setr_epi8(0, Z, 0, Z, 0, Z, 0, Z, 1, Z, 1, Z, 1, Z, 1, Z,  //
                          4, Z, 4, Z, 4, Z, 4, Z, 5, Z, 5, Z, 5, Z, 5, Z);
}
VANTIR_AVX2 inline __m256i SpreadHigh() {
  constexpr char Z = kShuffleZero;
  return _mm256_setr_epi8(2, Z, 2, Z, 2, Z, 2, Z, 3, Z, 3, Z, 3, Z, 3, Z,  //
                          6, Z, 6, Z, 6, Z, 6, Z, 7, Z, 7, Z, 7, Z, 7, Z);
}

// Eight pixels widened to 16-bit lanes, two registers: a 256-bit register's byte unpacks work in its
// halves, so `low` holds pixels 0, 1 and 4, 5 and `high` pixels 2, 3 and 6, 7. A coverage byte
// reaches the lanes of its pixel by a shuffle in the same order (SpreadLow, SpreadHigh).
struct Pixels8 {
  __m256i low, high;

  VANTIR_AVX2 explicit Pixels8(const uint8_t* at) { Widen(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))); }
  // Four pixels from `first` and four from `second` (two short rows).
  VANTIR_AVX2 Pixels8(const uint8_t* first, const uint8_t* second) {
    Widen(_mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1));
  }
  VANTIR_AVX2 void Widen(__m256i d) {
    low = _mm256_unpacklo_epi8(d, _mm256_setzero_si256());
    high = _mm256_unpackhi_epi8(d, _mm256_setzero_si256());
  }
  // The colour of `lanes` laid over at the coverages of `a` (one 16-bit lane a pixel, at most 255).
  VANTIR_AVX2 void Over(__m256i lanes, __m128i a) {
    const __m256i bytes = _mm256_broadcastq_epi64(_mm_packus_epi16(a, a));
    OverSpread(lanes, _mm256_shuffle_epi8(bytes, SpreadLow()), _mm256_shuffle_epi8(bytes, SpreadHigh()));
  }
  // The same with the coverages already spread to the pixels' lanes: `atLow` those of `low`,
  // `atHigh` those of `high`.
  VANTIR_AVX2 void OverSpread(__m256i lanes, __m256i atLow, __m256i atHigh) {
    low = Over4(low, lanes, atLow);
    high = Over4(high, lanes, atHigh);
  }
  VANTIR_AVX2 void Store(uint8_t* at) const {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_packus_epi16(low, high));
  }
  VANTIR_AVX2 void Store(uint8_t* first, uint8_t* second) const {
    const __m256i out = _mm256_packus_epi16(low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm256_castsi256_si128(out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(second), _mm256_extracti128_si256(out, 1));
  }
};

// PaintShortRowPair in one 256-bit register: the first row's four pixels in its low half, the
// second's in the high one.
VANTIR_AVX2 inline void PaintShortRowPair256(const uint8_t* planeA, int32_t countA, uint8_t* dstA,
                                             const uint8_t* planeB, int32_t countB, uint8_t* dstB, __m256i lanes,
                                             uint8_t alpha) {
  const __m128i a = AtAlpha8(_mm_unpacklo_epi64(LoadCoverage8(planeA, countA), LoadCoverage8(planeB, countB)), alpha);
  if (AllZero(a)) return;
  Pixels8 pixels(dstA, dstB);
  pixels.Over(lanes, a);
  pixels.Store(dstA, dstB);
}

// Where the eight-pixel steps over a row of `count` pixels end: past the last pixel when there is
// room to write the last step whole, else before the pixels that do not fill one.
inline int32_t RoundedUpSteps(int32_t count, int32_t room) {
  const int32_t up = (count + 7) & ~7;
  return up <= room ? up : count & ~7;
}

// PaintPlaneRow's steps of eight pixels with the colour laid over in 256-bit registers, the row's
// last few pixels too as eight when there is room to write eight (those past the row's end read
// coverage 0 and keep their bytes); returns the pixels done.
template <int32_t N>
VANTIR_AVX2 inline int32_t PaintPlaneRow256(const uint8_t* planes, int32_t width, int32_t planeCount, Color colour,
                                     const uint8_t* alphas, uint8_t* dst, int32_t count, int32_t room) {
  const __m256i lanes = Lanes4(colour);
  const int32_t end = RoundedUpSteps(count, room);
  for (int32_t i = 0; i < end; i += 8) {
    const __m128i a = PlanesCoverage8<N>(planes + i, width, planeCount, alphas, std::min(count - i, 8));
    if (AllZero(a)) continue;
    Pixels8 pixels(dst + int64_t(i) * 4);
    pixels.Over(lanes, a);
    pixels.Store(dst + int64_t(i) * 4);
  }
  return std::min(end, count);
}

// PaintLayerRow's steps of eight pixels the same way.
VANTIR_AVX2 inline int32_t PaintLayerRow256(const uint8_t* planes, int32_t width, int32_t planeCount, const Color* colours,
                                     uint8_t* dst, int32_t count, int32_t room) {
  const int32_t end = RoundedUpSteps(count, room);
  for (int32_t i = 0; i < end; i += 8) {
    uint8_t* at = dst + int64_t(i) * 4;
    const int32_t valid = std::min(count - i, 8);
    Pixels8 pixels(at);
    bool changed = false;
    for (int32_t k = 0; k < planeCount; ++k) {
      const __m128i a = AtAlpha8(LoadCoverage8(planes + int64_t(k) * width + i, valid), colours[k].a);
      if (AllZero(a)) continue;
      pixels.Over(Lanes4(colours[k]), a);
      changed = true;
    }
    if (changed) pixels.Store(at);
  }
  return std::min(end, count);
}

#endif

// A row's pixels one at a time from pixel i on.
template <int32_t N>
void PaintPlanePixels(const uint8_t* planes, int32_t width, int32_t planeCount, Color colour, const uint8_t* alphas,
                      uint8_t* dst, int32_t i, int32_t count) {
  const int32_t n = N > 0 ? N : planeCount;
  for (; i < count; ++i) {
    uint32_t keep = 255;
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t m = AtAlpha(planes[int64_t(k) * width + i], alphas[k]);
      keep = k == 0 ? 255 - m : Div255(keep * (255 - m));
    }
    if (keep != 255) StorePixel(dst + int64_t(i) * 4, Over(LoadPixel(dst + int64_t(i) * 4), colour, 255 - keep));
  }
}

// One row of N planes (0: `planeCount`) in one colour, each plane at its own alpha: with vectors,
// eight pixels at a time, the rest four at a time when there is room to write four (pixels past
// the row's end keep their bytes: their coverage reads 0); else, and for what is left, one at a
// time.
template <int32_t N>
void PaintPlaneRow(const uint8_t* planes, int32_t width, int32_t planeCount, Color colour, const uint8_t* alphas,
                   uint8_t* dst, int32_t count, [[maybe_unused]] int32_t room, PixelPath path) {
  int32_t i = 0;
#if VANTIR_PIXELS_256
  if (path == PixelPath::kVector256) {
    i = PaintPlaneRow256<N>(planes, width, planeCount, colour, alphas, dst, count, room);
  }
#endif
#if defined(__SSE2__)
  if (path != PixelPath::kScalar) {
    const __m128i lanes = Lanes(colour);
    for (; i + 8 <= count; i += 8) {
      const __m128i a = PlanesCoverage8<N>(planes + i, width, planeCount, alphas, 8);
      if (!AllZero(a)) OverPixels<8>(dst + int64_t(i) * 4, lanes, a);
    }
    while (i < count && room - i >= 4) {
      const int32_t valid = std::min(count - i, 4);
      const __m128i a = PlanesCoverage8<N>(planes + i, width, planeCount, alphas, valid);
      if (!AllZero(a)) OverPixels<4>(dst + int64_t(i) * 4, lanes, a);
      i += 4;
    }
  }
#endif
  PaintPlanePixels<N>(planes, width, planeCount, colour, alphas, dst, i, count);
}

// One row of planes, each in its own colour, one over the other.
void PaintLayerRow(const uint8_t* planes, int32_t width, int32_t planeCount, const Color* colours, uint8_t* dst,
                   int32_t count, [[maybe_unused]] int32_t room, PixelPath path) {
  int32_t i = 0;
#if VANTIR_PIXELS_256
  if (path == PixelPath::kVector256) i = PaintLayerRow256(planes, width, planeCount, colours, dst, count, room);
#endif
#if defined(__SSE2__)
  if (path != PixelPath::kScalar) {
    for (; i + 8 <= count; i += 8) LayerPixels<8>(dst + int64_t(i) * 4, planes + i, width, planeCount, colours, 8);
    while (i < count && room - i >= 4) {
      LayerPixels<4>(dst + int64_t(i) * 4, planes + i, width, planeCount, colours, std::min(count - i, 4));
      i += 4;
    }
  }
#endif
  for (; i < count; ++i) {
    uint32_t pixel = LoadPixel(dst + int64_t(i) * 4);
    for (int32_t k = 0; k < planeCount; ++k) {
      const uint32_t a = AtAlpha(planes[int64_t(k) * width + i], colours[k].a);
      if (a != 0) pixel = Over(pixel, colours[k], a);
    }
    StorePixel(dst + int64_t(i) * 4, pixel);
  }
}

}  // namespace

PixelStamp PixelStamp::FromPlanes(const RectI& box, int32_t planes, const uint8_t* pixels, size_t stride) {
  PixelStamp stamp;
  const int64_t width = box.Width(), height = box.Height();
  if (width <= 0 || height <= 0 || width > kMaxStampSide || height > kMaxStampSide || planes < 1 || planes > kMaxPlanes ||
      pixels == nullptr) {
    return stamp;
  }
  std::vector<Row> rows(static_cast<size_t>(height));
  int32_t first = -1, last = -1;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* line = pixels + size_t(r) * stride;
    int32_t x0 = 0, x1 = int32_t(width);
    while (x0 < x1 && !Covered(line + size_t(x0) * planes, planes)) ++x0;
    while (x1 > x0 && !Covered(line + size_t(x1 - 1) * planes, planes)) --x1;
    rows[size_t(r)] = Row{int16_t(x0), int16_t(x1), uint32_t(stamp.data_.size())};
    if (x0 >= x1) continue;
    if (first < 0) first = r;
    last = r;
    for (int32_t k = 0; k < planes; ++k)
      for (int32_t x = x0; x < x1; ++x) stamp.data_.push_back(line[size_t(x) * planes + size_t(k)]);
  }
  if (first < 0) {
    stamp.data_.clear();
    return stamp;
  }
  // Rows above the first and below the last covered one are left out of the box.
  stamp.rows_.assign(rows.begin() + first, rows.begin() + last + 1);
  stamp.box_ = RectI{box.left, box.top + first, box.right, box.top + last + 1};
  stamp.planes_ = planes;
  stamp.data_.insert(stamp.data_.end(), kReadPadding, uint8_t{0});
  stamp.data_.shrink_to_fit();
  stamp.KeepShortForm();
  return stamp;
}

void PixelStamp::KeepShortForm() {
  if (planes_ != 1 || rows_.size() > size_t(kShortRows)) return;
  int32_t lowest = INT32_MAX, highest = INT32_MIN, widest = 0;
  for (const Row& row : rows_) {
    if (row.x0 >= row.x1) continue;
    if (row.x1 - row.x0 > kWideShortWidth || row.x0 > INT8_MAX) return;
    lowest = std::min<int32_t>(lowest, row.x0);
    highest = std::max<int32_t>(highest, row.x0);
    widest = std::max<int32_t>(widest, row.x1 - row.x0);
  }
  const int32_t width = widest <= kShortWidth ? kShortWidth : kWideShortWidth;
  const size_t rows = rows_.size(), offset = data_.size();
  data_.resize(offset + rows * size_t(width + 1), 0);
  for (size_t r = 0; r < rows; ++r) {
    const Row& row = rows_[r];
    std::copy(data_.begin() + row.offset, data_.begin() + row.offset + (row.x1 - row.x0),
              data_.begin() + ptrdiff_t(offset + r * size_t(width)));
    // A row with nothing covered inside the stamp paints zeros where the others lie.
    data_[offset + rows * size_t(width) + r] = uint8_t(row.x0 < row.x1 ? row.x0 : lowest);
  }
  data_.shrink_to_fit();
  short_ = ShortForm{uint32_t(offset), int8_t(rows), int8_t(lowest), int8_t(highest), int8_t(width)};
}

bool PixelStamp::CoverageAt(int32_t x, int32_t y, uint8_t out[kMaxPlanes]) const {
  std::fill(out, out + kMaxPlanes, uint8_t{0});
  const int64_t r = int64_t{y} - box_.top, c = int64_t{x} - box_.left;
  if (r < 0 || r >= int64_t(rows_.size())) return false;
  const Row& row = rows_[size_t(r)];
  if (c < row.x0 || c >= row.x1) return false;
  const int64_t width = row.x1 - row.x0, i = c - row.x0;
  for (int32_t k = 0; k < planes_; ++k) out[k] = data_[row.offset + size_t(k * width + i)];
  return Covered(out, planes_);
}

inline bool PixelStamp::VisibleRows(const StampTarget& target, int32_t x, int32_t y, RowWindow* window) const {
  if (rows_.empty() || target.data == nullptr) return false;
  const int64_t left = int64_t{x} + box_.left, top = int64_t{y} + box_.top;
  if (int64_t{x} + box_.right <= target.clip.left || left >= target.clip.right ||
      top + int64_t(rows_.size()) <= target.clip.top || top >= target.clip.bottom) {
    return false;
  }
  window->r0 = int32_t(std::max<int64_t>(0, target.clip.top - top));
  window->r1 = int32_t(std::min<int64_t>(int64_t(rows_.size()), target.clip.bottom - top));
  window->clipLeft = int32_t(target.clip.left - left);
  window->clipRight = int32_t(target.clip.right - left);
  window->line = target.data + (top + window->r0) * target.stride + left * 4;
  FetchRows(*window, target.stride);
  return true;
}

inline void PixelStamp::FetchRows(const RowWindow& window, int64_t stride) const {
  const Row& first = rows_[size_t(window.r0)];
  const Row& last = rows_[size_t(window.r1 - 1)];
  const size_t end = last.offset + size_t(planes_) * size_t(last.x1 - last.x0);
  if (end > first.offset) FetchBytes(data_.data() + first.offset, end - first.offset);
  const uint8_t* line = window.line;
  for (int32_t r = window.r0; r < window.r1; ++r, line += stride) {
    const Row& row = rows_[size_t(r)];
    const int32_t c0 = std::max<int32_t>(row.x0, window.clipLeft), c1 = std::min<int32_t>(row.x1, window.clipRight);
    if (c0 < c1) FetchBytes(line + int64_t(c0) * 4, size_t(c1 - c0) * 4);
  }
}

inline bool PixelStamp::RowOf(const RowWindow& window, int32_t r, uint8_t* line, VisibleRow* visible) const {
  const Row& row = rows_[size_t(r)];
  const int32_t c0 = std::max<int32_t>(row.x0, window.clipLeft), c1 = std::min<int32_t>(row.x1, window.clipRight);
  if (c0 >= c1) return false;
  *visible = VisibleRow{data_.data() + row.offset + (c0 - row.x0), row.x1 - row.x0, line + int64_t(c0) * 4, c1 - c0,
                        window.clipRight - c0};
  return true;
}

template <class PaintRow>
void PixelStamp::ForVisibleRows(const StampTarget& target, int32_t x, int32_t y, PaintRow paint) const {
  RowWindow w;
  if (!VisibleRows(target, x, y, &w)) return;
  VisibleRow row;
  for (int32_t r = w.r0; r < w.r1; ++r, w.line += target.stride) {
    if (RowOf(w, r, w.line, &row)) paint(row.cover, row.width, row.dst, row.count, row.room);
  }
}

template <int32_t N>
void PixelStamp::PaintPlanesOf(const StampTarget& target, int32_t x, int32_t y, Color colour, const uint8_t* alphas,
                               PixelPath path) const {
  const int32_t planes = planes_;
  ForVisibleRows(target, x, y, [&](const uint8_t* row, int32_t width, uint8_t* dst, int32_t count, int32_t room) {
    PaintPlaneRow<N>(row, width, planes, colour, alphas, dst, count, room, path);
  });
}

uint8_t* PixelStamp::ShortFormAt(const ShortForm& form, const RectI& box, const StampTarget& target, int32_t x,
                                 int32_t y) {
  const int64_t left = int64_t{x} + box.left, top = int64_t{y} + box.top;
  if (form.rows == 0 || target.data == nullptr || left + form.lowest < target.clip.left ||
      left + form.highest + form.width > target.clip.right || top < target.clip.top ||
      top + form.rows > target.clip.bottom) {
    return nullptr;
  }
  return target.data + top * target.stride + left * 4;
}

#if defined(__SSE2__)

namespace {

// Paints a short form (its coverage, then its rows' left columns) whose box's top-left pixel is
// `line`, in the colour of `lanes` at `alpha`: rows of four two a step, the last one alone; rows of
// eight one a step.
inline void PaintShortForm(const uint8_t* cover, int32_t rows, int32_t width, uint8_t* line, int64_t stride,
                           __m128i lanes, uint8_t alpha) {
  const __m128i zero = _mm_setzero_si128();
  if (width == 8) {
    const uint8_t* lefts = cover + rows * 8;
    for (int32_t r = 0; r < rows; ++r, line += stride) {
      const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cover + r * 8));
      OverPixels<8>(line + lefts[r] * 4, lanes, AtAlpha8(_mm_unpacklo_epi8(eight, zero), alpha));
    }
    return;
  }
  constexpr int32_t kWidth = 4;
  const uint8_t* lefts = cover + rows * kWidth;
  int32_t r = 0;
  for (; r + 2 <= rows; r += 2, line += 2 * stride) {
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cover + r * kWidth));
    uint8_t* first = line + lefts[r] * 4;
    uint8_t* second = line + stride + lefts[r + 1] * 4;
    Pixels<8> pixels(first, second);
    pixels.Over(lanes, AtAlpha8(_mm_unpacklo_epi8(two, zero), alpha));
    pixels.Store(first, second);
  }
  if (r < rows) {
    int32_t four;
    std::memcpy(&four, cover + r * kWidth, sizeof four);
    OverPixels<4>(line + lefts[r] * 4, lanes, AtAlpha8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), alpha));
  }
}

}  // namespace

#endif

#if VANTIR_PIXELS_256

namespace {

// Paints short forms as PaintShortForm does in one colour at one alpha, two rows a register: the
// rows' eight coverage bytes spread to the lanes of their pixels by a byte shuffle in each half, the
// first row's in the low half and the second's in the high one, as the rows' pixels lie once
// widened.
template <bool kOpaque>
class WideShortForms {
 public:
  VANTIR_AVX2 explicit WideShortForms(Color colour, uint8_t alpha)
      : lanes_(Lanes4(colour)), alphas_(_mm256_set1_epi16(int16_t(alpha))) {}

  // A short form of `width` bytes a row.
  VANTIR_AVX2 inline __attribute__((always_inline)) void Paint(const uint8_t* cover, int32_t rows, int32_t width,
                                                               uint8_t* line, int64_t stride) const {
    if (width == 8) {
      PaintEight(cover, rows, line, stride);
    } else {
      PaintFour(cover, rows, line, stride);
    }
  }

 private:
  // Rows of eight: a row's eight pixels a register, its eight coverage bytes spread to their lanes.
  VANTIR_AVX2 inline __attribute__((always_inline)) void PaintEight(const uint8_t* cover, int32_t rows, uint8_t* line,
                                                                    int64_t stride) const {
    const __m256i spreadLow = SpreadLow(), spreadHigh = SpreadHigh();
    const uint8_t* lefts = cover + rows * 8;
    for (int32_t r = 0; r < rows; ++r, line += stride) {
      int64_t eight;
      std::memcpy(&eight, cover + r * 8, sizeof eight);
      const __m256i bytes = _mm256_set1_epi64x(eight);
      uint8_t* at = line + lefts[r] * 4;
      Pixels8 pixels(at);
      pixels.OverSpread(lanes_, AtAlpha(_mm256_shuffle_epi8(bytes, spreadLow)),
                        AtAlpha(_mm256_shuffle_epi8(bytes, spreadHigh)));
      pixels.Store(at);
    }
  }

  // Rows of four: two rows a register, the last one alone.
  VANTIR_AVX2 inline __attribute__((always_inline)) void PaintFour(const uint8_t* cover, int32_t rows, uint8_t* line,
                                                                   int64_t stride) const {
    constexpr int32_t kWidth = 4;
    const __m256i spreadLow = SpreadLow(), spreadHigh = SpreadHigh();
    const uint8_t* lefts = cover + rows * kWidth;
    int32_t r = 0;
    for (; r + 2 <= rows; r += 2, line += 2 * stride) {
      int64_t eight;
      std::memcpy(&eight, cover + r * kWidth, sizeof eight);
      const __m256i both = _mm256_set1_epi64x(eight);
      uint8_t* first = line + lefts[r] * 4;
      uint8_t* second = line + stride + lefts[r + 1] * 4;
      Pixels8 pixels(first, second);
      pixels.OverSpread(lanes_, AtAlpha(_mm256_shuffle_epi8(both, spreadLow)),
                        AtAlpha(_mm256_shuffle_epi8(both, spreadHigh)));
      pixels.Store(first, second);
    }
    if (r < rows) {
      int32_t four;
      std::memcpy(&four, cover + r * kWidth, sizeof four);
      __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
      if (!kOpaque) a = Div255x8(_mm_mullo_epi16(a, _mm256_castsi256_si128(alphas_)));
      OverPixels<4>(line + lefts[r] * 4, _mm256_castsi256_si128(lanes_), a);
    }
  }

  VANTIR_AVX2 inline __attribute__((always_inline)) __m256i AtAlpha(__m256i c) const {
    return kOpaque ? c : Div255x16(_mm256_mullo_epi16(c, alphas_));
  }

  __m256i lanes_, alphas_;
};

}  // namespace

struct WideStampPainting {
  // A stamp of N planes (0: any count) in one colour, each row by the 256-bit steps and, at the
  // clip's right edge, the narrower ones.
  template <int32_t N>
  VANTIR_AVX2 static void Planes(const PixelStamp& stamp, const StampTarget& target, int32_t x, int32_t y,
                                 Color colour, const uint8_t* alphas) {
    PixelStamp::RowWindow w;
    if (!stamp.VisibleRows(target, x, y, &w)) return;
    const int32_t planes = stamp.planes_;
    PixelStamp::VisibleRow v;
    for (int32_t r = w.r0; r < w.r1; ++r, w.line += target.stride) {
      if (!stamp.RowOf(w, r, w.line, &v)) continue;
      const int32_t done = PaintPlaneRow256<N>(v.cover, v.width, planes, colour, alphas, v.dst, v.count, v.room);
      if (done < v.count) {
        PaintPlaneRow<N>(v.cover + done, v.width, planes, colour, alphas, v.dst + int64_t(done) * 4, v.count - done,
                         v.room - done, PixelPath::kVector128);
      }
    }
  }

  // A one-plane stamp: by its short form where the clip holds it, else row by row, rows of a few
  // pixels two at a time.
  VANTIR_AVX2 static void OnePlane(const PixelStamp& stamp, const StampTarget& target, int32_t x, int32_t y,
                                   Color colour, uint8_t alpha) {
    if (uint8_t* line = stamp.ShortFormAt(target, x, y)) {
      if (alpha == 255) {
        ShortForm<true>(stamp, line, target.stride, colour, alpha);
      } else {
        ShortForm<false>(stamp, line, target.stride, colour, alpha);
      }
      return;
    }
    const __m256i lanes = Lanes4(colour);
    const uint8_t* heldPlane = nullptr;
    uint8_t* heldDst = nullptr;
    int32_t heldCount = 0;
    PixelStamp::RowWindow w;
    if (!stamp.VisibleRows(target, x, y, &w)) return;
    PixelStamp::VisibleRow v;
    for (int32_t r = w.r0; r < w.r1; ++r, w.line += target.stride) {
      if (!stamp.RowOf(w, r, w.line, &v)) continue;
      if (v.count > 4 || v.room < 4) {
        const int32_t done = PaintPlaneRow256<1>(v.cover, v.width, 1, colour, &alpha, v.dst, v.count, v.room);
        if (done < v.count) {
          PaintPlaneRow<1>(v.cover + done, v.width, 1, colour, &alpha, v.dst + int64_t(done) * 4, v.count - done,
                           v.room - done, PixelPath::kVector128);
        }
      } else if (heldPlane == nullptr) {
        heldPlane = v.cover;
        heldDst = v.dst;
        heldCount = v.count;
      } else {
        PaintShortRowPair256(heldPlane, heldCount, heldDst, v.cover, v.count, v.dst, lanes, alpha);
        heldPlane = nullptr;
      }
    }
    if (heldPlane != nullptr) {
      PaintPlaneRow<1>(heldPlane, heldCount, 1, colour, &alpha, heldDst, heldCount, 4, PixelPath::kVector128);
    }
  }

  // Planes each in its own colour, row by row as Planes does.
  VANTIR_AVX2 static void Layers(const PixelStamp& stamp, const StampTarget& target, int32_t x, int32_t y,
                                 const Color* colours) {
    PixelStamp::RowWindow w;
    if (!stamp.VisibleRows(target, x, y, &w)) return;
    const int32_t planes = stamp.planes_;
    PixelStamp::VisibleRow v;
    for (int32_t r = w.r0; r < w.r1; ++r, w.line += target.stride) {
      if (!stamp.RowOf(w, r, w.line, &v)) continue;
      const int32_t done = PaintLayerRow256(v.cover, v.width, planes, colours, v.dst, v.count, v.room);
      if (done < v.count) {
        PaintLayerRow(v.cover + done, v.width, planes, colours, v.dst + int64_t(done) * 4, v.count - done,
                      v.room - done, PixelPath::kVector128);
      }
    }
  }

  template <bool kOpaque>
  VANTIR_AVX2 static void ShortForm(const PixelStamp& stamp, uint8_t* line, int64_t stride, Color colour,
                                    uint8_t alpha) {
    WideShortForms<kOpaque>(colour, alpha).Paint(stamp.data_.data() + stamp.short_.offset, stamp.short_.rows,
                                                 stamp.short_.width, line, stride);
  }

  template <bool kOpaque>
  VANTIR_AVX2 static void Each(const StampTarget& target, const PixelStamp::Placed* placed, size_t n, Color colour) {
    const WideShortForms<kOpaque> shortForms(colour, colour.a);
    for (size_t i = 0; i < n; ++i) {
      if (i + kStampsAhead < n) FetchLine(placed[i + kStampsAhead].stamp);
      const PixelStamp& stamp = *placed[i].stamp;
      if (uint8_t* line = stamp.ShortFormAt(target, placed[i].x, placed[i].y)) {
        shortForms.Paint(stamp.data_.data() + stamp.short_.offset, stamp.short_.rows, stamp.short_.width, line,
                         target.stride);
      } else {
        stamp.PaintPlanesBy(PixelPath::kVector256, target, placed[i].x, placed[i].y, colour, &colour.a);
      }
    }
  }

  template <bool kOpaque>
  VANTIR_AVX2 static void At(const PixelStamp& stamp, const StampTarget& painted, const PointI* points, size_t n,
                             Color colour) {
    // Copies the pixels' stores cannot reach (none leaves this function): they stay in registers
    // from point to point.
    const StampTarget target = painted;
    const RectI box = stamp.box_;
    const PixelStamp::ShortForm form = stamp.short_;
    const uint8_t* cover = stamp.data_.data() + form.offset;
    const WideShortForms<kOpaque> shortForms(colour, colour.a);
    for (size_t i = 0; i < n; ++i) {
      const int32_t x = points[i].x, y = points[i].y;
      if (PixelStamp::Repeated(points, i) || !PixelStamp::MeetsRows(box, target, y)) continue;
      if (uint8_t* line = PixelStamp::ShortFormAt(form, box, target, x, y)) {
        shortForms.Paint(cover, form.rows, form.width, line, target.stride);
      } else {
        stamp.PaintPlanesBy(PixelPath::kVector256, painted, x, y, colour, &colour.a);
      }
    }
  }
};

#endif

void PixelStamp::PaintOnePlane(PixelPath path, const StampTarget& target, int32_t x, int32_t y, Color colour,
                               uint8_t alpha) const {
#if defined(__SSE2__)
  if (path == PixelPath::kScalar) {
    PaintPlanesOf<1>(target, x, y, colour, &alpha, path);
    return;
  }
#if VANTIR_PIXELS_256
  if (path == PixelPath::kVector256) {
    WideStampPainting::OnePlane(*this, target, x, y, colour, alpha);
    return;
  }
#endif
  if (uint8_t* line = ShortFormAt(target, x, y)) {
    PaintShortForm(data_.data() + short_.offset, short_.rows, short_.width, line, target.stride, Lanes(colour), alpha);
    return;
  }
  // A thin line's rows of a few pixels go two at a time: a short row waits for the next one.
  const __m128i lanes = Lanes(colour);
  const uint8_t* heldPlane = nullptr;
  uint8_t* heldDst = nullptr;
  int32_t heldCount = 0;
  ForVisibleRows(target, x, y, [&](const uint8_t* row, int32_t width, uint8_t* dst, int32_t count, int32_t room) {
    if (count > 4 || room < 4) {
      PaintPlaneRow<1>(row, width, 1, colour, &alpha, dst, count, room, path);
    } else if (heldPlane == nullptr) {
      heldPlane = row;
      heldDst = dst;
      heldCount = count;
    } else {
      PaintShortRowPair(heldPlane, heldCount, heldDst, row, count, dst, lanes, alpha);
      heldPlane = nullptr;
    }
  });
  if (heldPlane != nullptr) PaintPlaneRow<1>(heldPlane, heldCount, 1, colour, &alpha, heldDst, heldCount, 4, path);
#else
  PaintPlanesOf<1>(target, x, y, colour, &alpha, path);
#endif
}

void PixelStamp::PaintEach(const StampTarget& target, const Placed* placed, size_t n, Color colour) {
  const PixelPath path = CurrentPixelPath();
#if VANTIR_PIXELS_256
  if (path == PixelPath::kVector256) {
    if (colour.a == 255) {
      WideStampPainting::Each<true>(target, placed, n, colour);
    } else {
      WideStampPainting::Each<false>(target, placed, n, colour);
    }
    return;
  }
#endif
#if defined(__SSE2__)
  const __m128i lanes = Lanes(colour);
#endif
  for (size_t i = 0; i < n; ++i) {
    const PixelStamp& stamp = *placed[i].stamp;
#if defined(__SSE2__)
    if (path != PixelPath::kScalar) {
      if (uint8_t* line = stamp.ShortFormAt(target, placed[i].x, placed[i].y)) {
        PaintShortForm(stamp.data_.data() + stamp.short_.offset, stamp.short_.rows, stamp.short_.width, line,
                       target.stride, lanes, colour.a);
        continue;
      }
    }
#endif
    stamp.PaintPlanesBy(path, target, placed[i].x, placed[i].y, colour, &colour.a);
  }
}

void PixelStamp::PaintAt(const StampTarget& target, const PointI* points, size_t n, Color colour) const {
  if (rows_.empty() || points == nullptr) return;
  const PixelPath path = CurrentPixelPath();
#if VANTIR_PIXELS_256
  if (planes_ == 1 && path == PixelPath::kVector256) {
    if (colour.a == 255) {
      WideStampPainting::At<true>(*this, target, points, n, colour);
    } else {
      WideStampPainting::At<false>(*this, target, points, n, colour);
    }
    return;
  }
#endif
  const uint8_t alphas[kMaxPlanes] = {colour.a, colour.a, colour.a};
  for (size_t i = 0; i < n; ++i) {
    if (Repeated(points, i) || !MeetsRows(box_, target, points[i].y)) continue;
    PaintPlanesBy(path, target, points[i].x, points[i].y, colour, alphas);
  }
}

void PixelStamp::PaintPlanes(const StampTarget& target, int32_t x, int32_t y, Color colour,
                             const uint8_t* alphas) const {
  PaintPlanesBy(CurrentPixelPath(), target, x, y, colour, alphas);
}

void PixelStamp::PaintPlanesBy(PixelPath path, const StampTarget& target, int32_t x, int32_t y, Color colour,
                               const uint8_t* alphas) const {
#if VANTIR_PIXELS_256
  if (path == PixelPath::kVector256 && planes_ != 1) {
    if (planes_ == 3) {
      WideStampPainting::Planes<3>(*this, target, x, y, colour, alphas);
    } else {
      WideStampPainting::Planes<0>(*this, target, x, y, colour, alphas);
    }
    return;
  }
#endif
  switch (planes_) {
    case 1: PaintOnePlane(path, target, x, y, colour, alphas[0]); break;
    case 3: PaintPlanesOf<3>(target, x, y, colour, alphas, path); break;
    default: PaintPlanesOf<0>(target, x, y, colour, alphas, path); break;
  }
}

void PixelStamp::PaintLayers(const StampTarget& target, int32_t x, int32_t y, const Color* colours) const {
  const int32_t planes = planes_;
  const PixelPath path = CurrentPixelPath();
#if VANTIR_PIXELS_256
  if (path == PixelPath::kVector256) {
    WideStampPainting::Layers(*this, target, x, y, colours);
    return;
  }
#endif
  ForVisibleRows(target, x, y, [&](const uint8_t* row, int32_t width, uint8_t* dst, int32_t count, int32_t room) {
    PaintLayerRow(row, width, planes, colours, dst, count, room, path);
  });
}

}  // namespace Vantir
