// Decoding of PNG and JPEG bytes into 32-bit premultiplied blue, green, red, alpha pixels, the
// layout of Image. Damaged or hostile input fails cleanly: every error of the decoders is caught,
// nothing leaks, and images too large to hold are refused before their pixels are allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantir {

// Largest side and pixel count an encoded image may have (32 M pixels = 128 MB of pixels).
inline constexpr int32_t kMaxDecodedSide = 32767;
inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 25;

struct DecodedPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgra;  // width * 4 bytes per row, premultiplied
};

enum class EncodedFormat { kUnknown, kPng, kJpeg };

// The format named by the first bytes (signature), kUnknown when neither.
EncodedFormat SniffEncodedFormat(const uint8_t* data, size_t size);

// Decodes the first image of PNG or JPEG bytes into *out. False, with *out emptied, for other
// formats, damaged or truncated data, and images beyond the size limits (or `maxPixels` when
// smaller). Any thread may call them.
bool DecodeImageBytes(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels = kMaxDecodedPixels);
bool DecodePng(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels = kMaxDecodedPixels);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels = kMaxDecodedPixels);

}  // namespace Vantir
