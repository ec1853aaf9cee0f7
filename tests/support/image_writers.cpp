// Writers of small PNG and JPEG images for tests and benchmarks.
#include "tests/support/image_writers.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace Vantir::TestSupport {

// Encodes raw pixels as PNG or JPEG in memory with libpng's simplified API and libjpeg, and
// patches the size fields of encoded bytes in place. The writers return a new vector; the Set
// functions touch header fields only, so the compressed data keeps its real size. The caller must
// supply width * height * 4 bytes for RGBA and width * height * 3 for RGB. A PNG failure returns
// an empty vector, while libjpeg's standard error handler exits the process.
std::vector<uint8_t> WritePngRgba(int width, int height, const std::vector<uint8_t>& rgba) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes into a vector
  // of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> WriteJpegRgb(int width, int height, const std::vector<uint8_t>& rgb, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set before them; the quality comes after, or
  // the defaults would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // jpeg_write_scanlines advances next_scanline. At width 10, row 2 starts at byte 2 * 10 * 3 =
    // 60.
    JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(cinfo.next_scanline) * width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  // jpeg_mem_dest allocated this buffer with malloc, so the caller frees it once the bytes are
  // copied.
  std::free(buffer);
  return out;
}

void SetPngHeaderSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
  // Signature (8), IHDR length (4), "IHDR" (4), then width and height big-endian; CRC over the
  // chunk type and its 13 data bytes follows them.
  if (png.size() < 33) return;
  auto put = [&](size_t at, uint32_t v) {
    png[at] = static_cast<uint8_t>(v >> 24);
    png[at + 1] = static_cast<uint8_t>(v >> 16);
    png[at + 2] = static_cast<uint8_t>(v >> 8);
    png[at + 3] = static_cast<uint8_t>(v);
  };
  put(16, width);
  put(20, height);
  // Must follow both size writes, which it covers: 17 bytes from offset 12 end just before the CRC
  // at 29.
  put(29, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), png.data() + 12, 17)));
}

void SetJpegFrameSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
  // Starts after the two-byte SOI marker. The bound keeps the last write, at i + 8, inside the
  // vector; without a match the bytes stay unchanged.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      // FF C0, length (2), precision (1), height (2), width (2).
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return;
    }
  }
}

}  // namespace Vantir::TestSupport
