// PNG (libpng's simplified reader) and JPEG (libjpeg-turbo) decoding to premultiplied BGRA.
//
// libpng's simplified API catches its own errors. libjpeg reports fatal errors through a
// callback that must not return; it jumps back to the decoding function with longjmp. That
// function keeps only plain C objects between its setjmp and the library calls, and the pixel
// buffer lives in the caller's frame, so the jump skips no destructor.
#include "render/canvas/image_decode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace Vantir {

namespace {

// Deflate makes at most 1032 bytes of one (a 258-byte match coded in two bits), so a PNG's image
// data inflates to at most this many times its size, plus the little a stream's first block adds.
constexpr uint64_t kDeflateMostBytesPerByte = 1032;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Whether the PNG's image data chunks can hold the pixels its header claims: its pixel bits may
// not exceed what deflate can make of the IDAT bytes present. A header that claims more is refused
// before the pixels are allocated; decoding it would fail on the missing data anyway.
bool PngDataCanHoldImage(const uint8_t* data, size_t size, uint64_t w, uint64_t h) {
  uint64_t bitsPerPixel = 0, imageData = 0;
  for (size_t at = 8; size - at >= 12;) {
    const uint64_t length = BigEndian32(data + at);
    const uint8_t* type = data + at + 4;
    const uint64_t present = std::min<uint64_t>(length, size - at - 12);
    if (std::memcmp(type, "IHDR", 4) == 0 && present >= 13) {
      // Channels by colour type: grey, -, RGB, palette index, grey and alpha, -, RGBA.
      static constexpr uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
      const uint8_t depth = data[at + 16], colourType = data[at + 17];
      bitsPerPixel = colourType < 7 ? uint64_t(depth) * kChannels[colourType] : 0;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      imageData += present;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    if (present < length) break;
    at += 12 + size_t(length);
  }
  if (bitsPerPixel == 0) return true;  // a header libpng itself refuses
  const uint64_t pixelBytes = (w * h * bitsPerPixel + 7) / 8;
  return pixelBytes <= kDeflateMostBytesPerByte * (imageData + 1);
}

// Whether `size` bytes can carry a JPEG picture of w x h pixels: the most finely sampled component
// has a block for every 8 x 8 pixels, and Huffman coding spends at least one bit on each of its
// blocks in the scan that carries their DC values. A header that claims more blocks than the bytes
// have bits is refused before anything is sized by it (an arithmetic-coded picture of one flat
// colour could spend less, and is refused with it).
bool JpegDataCanHoldImage(size_t size, uint64_t w, uint64_t h) {
  const uint64_t blocks = (w + 7) / 8 * ((h + 7) / 8);
  return blocks <= uint64_t(size) * 8;
}

bool SizeAllowed(int64_t w, int64_t h, int64_t maxPixels) {
  if (w <= 0 || h <= 0 || w > kMaxDecodedSide || h > kMaxDecodedSide) return false;
  const int64_t limit = maxPixels < kMaxDecodedPixels ? maxPixels : kMaxDecodedPixels;
  return w * h <= limit;
}

// Straight to premultiplied alpha, in place; bytes blue, green, red, alpha.
void Premultiply(std::vector<uint8_t>& px) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k) px[i + k] = static_cast<uint8_t>((px[i + k] * a + 127) / 255);
  }
}

bool Allocate(DecodedPixels* out, int32_t w, int32_t h) {
  try {
    out->bgra.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  out->width = w;
  out->height = h;
  return true;
}

void Empty(DecodedPixels* out) {
  out->width = out->height = 0;
  std::vector<uint8_t>().swap(out->bgra);
}

// ---- JPEG ----

struct JpegErrorTrap {
  jpeg_error_mgr mgr;  // first member: libjpeg hands back a pointer to it
  jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

void JpegQuietMessage(j_common_ptr cinfo, int level) {
  // Count warnings (level -1: corrupt or truncated data) without printing anything.
  if (level < 0) cinfo->err->num_warnings++;
}

// Rows are decoded straight into out->bgra; out is allocated once the header has been checked.
bool DecodeJpegInto(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels) {
  jpeg_decompress_struct cinfo;
  JpegErrorTrap trap;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = JpegErrorExit;
  trap.mgr.emit_message = JpegQuietMessage;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      !SizeAllowed(cinfo.image_width, cinfo.image_height, maxPixels) ||
      !JpegDataCanHoldImage(size, cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGRA;  // opaque: alpha bytes 255, already "premultiplied"
  cinfo.mem->max_memory_to_use = 256L * 1024 * 1024;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4 || !Allocate(out, static_cast<int32_t>(cinfo.output_width),
                                                static_cast<int32_t>(cinfo.output_height))) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 4;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->bgra.data() + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  jpeg_finish_decompress(&cinfo);
  // Truncated or corrupt data only warns and fills the rest with grey: refuse such a picture.
  const bool clean = cinfo.err->num_warnings == 0;
  jpeg_destroy_decompress(&cinfo);
  return clean;
}

}  // namespace

EncodedFormat SniffEncodedFormat(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!data) return EncodedFormat::kUnknown;
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return EncodedFormat::kPng;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return EncodedFormat::kJpeg;
  return EncodedFormat::kUnknown;
}

bool DecodePng(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels) {
  Empty(out);
  if (!data || size < 8) return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (!SizeAllowed(image.width, image.height, maxPixels) ||
      !PngDataCanHoldImage(data, size, image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  if (!Allocate(out, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height))) {
    png_image_free(&image);
    return false;
  }
  if (!png_image_finish_read(&image, nullptr, out->bgra.data(), static_cast<png_int_32>(image.width * 4), nullptr)) {
    png_image_free(&image);
    Empty(out);
    return false;
  }
  Premultiply(out->bgra);
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels) {
  Empty(out);
  if (!data || size < 3) return false;
  if (!DecodeJpegInto(data, size, out, maxPixels)) {
    Empty(out);
    return false;
  }
  return true;
}

bool DecodeImageBytes(const uint8_t* data, size_t size, DecodedPixels* out, int64_t maxPixels) {
  switch (SniffEncodedFormat(data, size)) {
    case EncodedFormat::kPng: return DecodePng(data, size, out, maxPixels);
    case EncodedFormat::kJpeg: return DecodeJpeg(data, size, out, maxPixels);
    case EncodedFormat::kUnknown: break;
  }
  Empty(out);
  return false;
}

}  // namespace Vantir
