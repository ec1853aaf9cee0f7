// Palette run-length codec of raster chart tiles: a tile's pixels become runs of palette indices
// followed by the palette (at most 64 colours), and back. The stream lives only in memory (the
// tile cache keeps it, LZ4-compressed when that is smaller); it is never written to a file.
//
// Stream layout, little-endian:
//   single-colour tile: exactly the 4 bytes of its pixel value;
//   otherwise: runs | zero padding to a multiple of 4 | N palette pixel values (4 bytes each) | N.
// A run's first byte holds the form in its top two bits (00: one pixel, 01: 8-bit length,
// 10: 16-bit length, 11: 24-bit length) and the palette index in the low six; the length bytes
// follow. A run of 2 is written as two runs of 1. Pixels are walked row-major, row padding
// skipped; a run may continue from one row into the next.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

struct TileFormat {
  int32_t width = 0;           // pixels
  int32_t height = 0;          // pixels
  int32_t bytesPerPixel = 4;   // always 4: blue, green, red, alpha (premultiplied)
  int32_t stride = 0;          // bytes per row, at least 4 * width; bytes past the pixels are padding

  // Width, height positive, 4 bytes per pixel, stride wide enough and the whole tile addressable
  // with int32 byte offsets.
  bool IsValid() const;
  int64_t RawSize() const { return int64_t{stride} * height; }
};

// Largest palette the stream can carry.
inline constexpr int kMaxPaletteColors = 64;
// Longest run a stream can express.
inline constexpr int32_t kMaxPaletteRun = 16777215;

// Encodes the tile into `out` (capacity bytes). Returns the stream length: 4 for a tile of one
// colour, else the full layout; 0 when the tile cannot be encoded (more than 64 colours, a run
// longer than kMaxPaletteRun, an invalid format) or the stream would not fit in `capacity`.
int32_t EncodePaletteRle(const TileFormat& format, const uint8_t* pixels, uint8_t* out, int32_t capacity);

// Decodes a stream of `length` bytes into the tile's pixel buffer (stride * height bytes),
// writing zeros into each row's padding. Returns stride * height on success, 0 when the stream
// is inconsistent with itself or with the tile: bad palette count, a run with an index outside
// the palette, a zero length, a run or its length bytes running past the palette, more pixels
// than the tile holds, fewer pixels than the tile holds, or anything but zero padding (under 4 bytes) left unread. The
// buffer may be partly written when the result is 0.
int32_t DecodePaletteRle(const TileFormat& format, const uint8_t* stream, int32_t length, uint8_t* pixels);

// The colours of a stream's palette into `colours` (room for kMaxPaletteColors): how many, 1 for a
// single-colour stream; 0 when its palette's count does not fit the stream.
int PaletteRleColours(const uint8_t* stream, int32_t length, uint32_t* colours);
// How a window's pixels meet what `out` holds: replaced, or laid over it (each byte d becoming
// c + d (255 - the colour's alpha) / 255, at most 255, as a canvas draws a picture over another).
enum class PaletteLay { kReplace, kOver };

// Decodes the part `window` of the tile (tile pixels, right and bottom exclusive, within the tile)
// into `out`, the window's top-left pixel, rows `outStride` bytes apart: each pixel the entry of
// `colours` (as many as PaletteRleColours gives) at its palette index, in place of the stream's
// own colour, laid as `lay` says. Nothing outside the window is written. The whole stream is
// checked as DecodePaletteRle checks it, also for an empty window: false for a stream it refuses
// (the window may be partly written then) or a window not within the tile.
bool DecodePaletteRleWindow(const TileFormat& format, const uint8_t* stream, int32_t length, const uint32_t* colours,
                            const RectI& window, uint8_t* out, int32_t outStride,
                            PaletteLay lay = PaletteLay::kReplace);

}  // namespace Vantir
