// Palette run-length codec of raster chart tiles (see tile_palette_codec.h for the stream layout).
#include "render/tiles/tile_palette_codec.h"

#include <cstring>

#include "render/stamps/pixel_blend.h"

namespace Vantir {

namespace {

// Colour -> palette index over at most 64 colours: open addressing in 128 slots, so a probe
// sequence always ends at an empty slot.
class PaletteIndex {
 public:
  PaletteIndex() { std::memset(index_, 0xFF, sizeof(index_)); }

  // The colour's index, appending it when new; -1 when the palette is full.
  int Lookup(uint32_t color) {
    uint32_t slot = Hash(color);
    for (;;) {
      const int i = index_[slot];
      if (i < 0) break;
      if (colors_[i] == color) return i;
      slot = (slot + 1) & (kSlots - 1);
    }
    if (count_ == kMaxPaletteColors) return -1;
    colors_[count_] = color;
    index_[slot] = static_cast<int8_t>(count_);
    return count_++;
  }
  int Count() const { return count_; }
  uint32_t Color(int i) const { return colors_[i]; }

 private:
  static constexpr uint32_t kSlots = 128;
  static uint32_t Hash(uint32_t c) { return (c * 2654435761u) >> 25; }  // top 7 bits
  int8_t index_[kSlots];
  uint32_t colors_[kMaxPaletteColors];
  int count_ = 0;
};

// Appends one run; false when it does not fit.
inline bool PutRun(uint8_t* out, int32_t capacity, int32_t& pos, int index, int32_t length) {
  const uint8_t i = static_cast<uint8_t>(index);
  int need = length <= 2 ? length : length <= 255 ? 2 : length <= 65535 ? 3 : 4;
  if (capacity - pos < need) return false;
  uint8_t* o = out + pos;
  if (length == 1) {
    o[0] = i;
  } else if (length == 2) {
    o[0] = i;
    o[1] = i;
  } else if (length <= 255) {
    o[0] = 0x40 | i;
    o[1] = static_cast<uint8_t>(length);
  } else if (length <= 65535) {
    o[0] = 0x80 | i;
    o[1] = static_cast<uint8_t>(length);
    o[2] = static_cast<uint8_t>(length >> 8);
  } else {
    o[0] = 0xC0 | i;
    o[1] = static_cast<uint8_t>(length);
    o[2] = static_cast<uint8_t>(length >> 8);
    o[3] = static_cast<uint8_t>(length >> 16);
  }
  pos += need;
  return true;
}

}  // namespace

bool TileFormat::IsValid() const {
  if (width <= 0 || height <= 0 || bytesPerPixel != 4) return false;
  if (int64_t{stride} < int64_t{width} * 4) return false;
  return int64_t{stride} * height <= 0x7FFFFFFF;
}

int32_t EncodePaletteRle(const TileFormat& format, const uint8_t* pixels, uint8_t* out, int32_t capacity) {
  if (!format.IsValid() || !pixels || !out || capacity < 4) return 0;
  PaletteIndex palette;
  uint32_t runColor = LoadPixel(pixels);
  int runIndex = palette.Lookup(runColor);
  int64_t runLength = 0;
  bool singleRun = true;
  int32_t pos = 0;
  uint64_t pair = uint64_t{runColor} | uint64_t{runColor} << 32;
  for (int32_t y = 0; y < format.height; ++y) {
    const uint8_t* row = pixels + int64_t{y} * format.stride;
    int32_t x = 0;
    while (x < format.width) {
      // Extend the current run, two pixels per comparison while both match (chart tiles are
      // mostly long runs).
      const int32_t start = x;
      while (x + 2 <= format.width) {
        uint64_t two;
        std::memcpy(&two, row + x * 4, 8);
        if (two != pair) break;
        x += 2;
      }
      while (x < format.width && LoadPixel(row + x * 4) == runColor) ++x;
      runLength += x - start;
      if (x == format.width) break;
      const uint32_t c = LoadPixel(row + x * 4);
      singleRun = false;
      if (runLength > kMaxPaletteRun) return 0;
      if (!PutRun(out, capacity, pos, runIndex, static_cast<int32_t>(runLength))) return 0;
      runIndex = palette.Lookup(c);
      if (runIndex < 0) return 0;
      runColor = c;
      pair = uint64_t{c} | uint64_t{c} << 32;
      runLength = 1;
      ++x;
    }
  }
  if (singleRun) {
    StorePixel(out, runColor);
    return 4;
  }
  if (runLength > kMaxPaletteRun) return 0;
  if (!PutRun(out, capacity, pos, runIndex, static_cast<int32_t>(runLength))) return 0;
  const int32_t padded = (pos + 3) & ~3;
  const int n = palette.Count();
  if (int64_t{capacity} < int64_t{padded} + 4 * n + 1) return 0;
  std::memset(out + pos, 0, static_cast<size_t>(padded - pos));
  pos = padded;
  for (int i = 0; i < n; ++i, pos += 4) StorePixel(out + pos, palette.Color(i));
  out[pos++] = static_cast<uint8_t>(n);
  return pos;
}

namespace {

// The palette of a stream of runs (not a single colour) into `colours`: its count, 0 when the count
// or the size of the runs' part does not fit the stream. `runsEnd` receives where the runs and
// their padding end.
int ReadPalette(const uint8_t* stream, int32_t length, uint32_t* colours, int32_t* runsEnd) {
  const int n = stream[length - 1];
  if (n == 0 || n > kMaxPaletteColors) return 0;
  *runsEnd = length - 4 * n - 1;
  if (*runsEnd <= 0 || *runsEnd % 4 != 0) return 0;
  for (int i = 0; i < n; ++i) colours[i] = LoadPixel(stream + *runsEnd + 4 * i);
  return n;
}

// Walks the runs of a stream with a palette of n colours, calling span(row, x0, x1, index) for
// each piece of a run within one row, in order; false when the stream is inconsistent with itself
// or with the tile (the pieces before that point have been visited).
template <class Span>
bool WalkRuns(const TileFormat& format, const uint8_t* stream, int32_t runsEnd, int n, Span span) {
  const int32_t width = format.width;
  const int64_t total = int64_t{width} * format.height;
  int64_t written = 0;
  int32_t x = 0, y = 0;
  int32_t pos = 0;
  while (written < total && pos < runsEnd) {
    const uint8_t head = stream[pos++];
    const int index = head & 0x3F;
    const int form = head >> 6;
    if (runsEnd - pos < form) return false;  // length bytes would run into the palette
    int32_t run = 1;
    if (form >= 1) run = stream[pos];
    if (form >= 2) run |= int32_t{stream[pos + 1]} << 8;
    if (form == 3) run |= int32_t{stream[pos + 2]} << 16;
    pos += form;
    if (index >= n || run == 0 || written + run > total) return false;
    written += run;
    while (run > 0) {
      const int32_t piece = run < width - x ? run : width - x;
      span(y, x, x + piece, index);
      x += piece;
      run -= piece;
      if (x == width) {
        x = 0;
        ++y;
      }
    }
  }
  // Every pixel must be written (a short stream would leave stale pixels in the tile) and only
  // padding may be left before the palette.
  if (written != total) return false;
  if (runsEnd - pos >= 4) return false;
  for (int32_t i = pos; i < runsEnd; ++i)
    if (stream[i] != 0) return false;  // the encoder pads with zeros; anything else is a stray run
  return true;
}

void Fill(uint8_t* p, int32_t count, uint32_t c) {
  for (int32_t i = 0; i < count; ++i) StorePixel(p + int64_t{i} * 4, c);
}

// One colour laid over `count` pixels: an opaque one replaces them, a transparent one leaves them.
void LayOver(uint8_t* p, int32_t count, uint32_t c) {
  const uint32_t alpha = c >> 24;
  if (alpha == 255) return Fill(p, count, c);
  if (alpha == 0 && c == 0) return;
  const uint32_t keep = 255 - alpha;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* d = p + int64_t{i} * 4;
    for (int b = 0; b < 4; ++b) {
      const uint32_t v = ((c >> (8 * b)) & 0xFF) + Div255(d[b] * keep);
      d[b] = uint8_t(v > 255 ? 255 : v);
    }
  }
}

}  // namespace

int32_t DecodePaletteRle(const TileFormat& format, const uint8_t* stream, int32_t length, uint8_t* pixels) {
  if (!format.IsValid() || !stream || !pixels || length < 4) return 0;
  const int32_t width = format.width;
  const int32_t rowBytes = width * 4;
  const int32_t padBytes = format.stride - rowBytes;
  const int32_t result = format.stride * format.height;

  if (length == 4) {
    const uint32_t c = LoadPixel(stream);
    for (int32_t y = 0; y < format.height; ++y) {
      uint8_t* row = pixels + int64_t{y} * format.stride;
      Fill(row, width, c);
      if (padBytes > 0) std::memset(row + rowBytes, 0, static_cast<size_t>(padBytes));
    }
    return result;
  }

  uint32_t palette[kMaxPaletteColors];
  int32_t runsEnd = 0;
  const int n = ReadPalette(stream, length, palette, &runsEnd);
  if (n == 0) return 0;
  const bool whole = WalkRuns(format, stream, runsEnd, n, [&](int32_t y, int32_t x0, int32_t x1, int index) {
    uint8_t* row = pixels + int64_t{y} * format.stride;
    Fill(row + int64_t{x0} * 4, x1 - x0, palette[index]);
    if (x1 == width && padBytes > 0) std::memset(row + rowBytes, 0, static_cast<size_t>(padBytes));
  });
  return whole ? result : 0;
}

int PaletteRleColours(const uint8_t* stream, int32_t length, uint32_t* colours) {
  if (!stream || !colours || length < 4) return 0;
  if (length == 4) {
    colours[0] = LoadPixel(stream);
    return 1;
  }
  int32_t runsEnd = 0;
  return ReadPalette(stream, length, colours, &runsEnd);
}

bool DecodePaletteRleWindow(const TileFormat& format, const uint8_t* stream, int32_t length, const uint32_t* colours,
                            const RectI& window, uint8_t* out, int32_t outStride, PaletteLay lay) {
  const auto put = lay == PaletteLay::kOver ? LayOver : Fill;
  if (!format.IsValid() || !stream || !colours || !out || length < 4) return false;
  if (!window.Inside(RectI{0, 0, format.width, format.height}) || window.right < window.left ||
      window.bottom < window.top) {
    return false;
  }
  const int32_t width = window.right - window.left;
  // Pixel (x, y) of the tile in the output.
  const auto at = [&](int32_t y, int32_t x) {
    return out + int64_t{y - window.top} * outStride + int64_t{x - window.left} * 4;
  };
  if (length == 4) {
    for (int32_t y = window.top; y < window.bottom; ++y) put(at(y, window.left), width, colours[0]);
    return true;
  }
  uint32_t palette[kMaxPaletteColors];
  int32_t runsEnd = 0;
  const int n = ReadPalette(stream, length, palette, &runsEnd);
  if (n == 0) return false;
  return WalkRuns(format, stream, runsEnd, n, [&](int32_t y, int32_t x0, int32_t x1, int index) {
    if (y < window.top || y >= window.bottom) return;
    x0 = x0 > window.left ? x0 : window.left;
    x1 = x1 < window.right ? x1 : window.right;
    if (x0 < x1) put(at(y, x0), x1 - x0, colours[index]);
  });
}

}  // namespace Vantir
