// Images over Cairo image surfaces, and direct pixel access.
#include "render/canvas/image.h"

#include <cairo.h>

#include <cstring>

#include "platform/large_page_blocks.h"
#include "render/canvas/image_decode.h"

namespace Vantir {

namespace {

// A picture as large as a screen is painted a few pixels of a row at a time, all over it, and each
// of its rows lies on a 4 KiB page of its own: on such pages its marks wait on address translations
// that the processor cannot keep for the whole picture. Its pixels go on 2 MiB pages where the
// system gives them (transparent huge pages), a picture of 1920 x 1080 on four.
struct LargePagePixels {
  void* block;
  size_t bytes;
};

void GiveLargePagePixels(void* data) {
  auto* pixels = static_cast<LargePagePixels*>(data);
  Platform::GiveLargePageBlock(pixels->block, pixels->bytes);
  delete pixels;
}

const cairo_user_data_key_t kLargePagePixelsKey{};

// A surface over pixels (all bytes 0) of a large-page block of their own, the last large page asked
// for only when they fill seven eighths of it, so that a picture never takes more than an eighth of
// a large page beyond its bytes. Null for a picture under two large pages, or when there is no such
// block: the caller makes an ordinary surface.
cairo_surface_t* LargePageSurface(int32_t width, int32_t height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0) return nullptr;
  const size_t bytes = size_t(stride) * size_t(height);
  if (bytes < 2 * Platform::kLargePageBytes) return nullptr;
  void* block = Platform::TakeLargePageBlock(bytes, 7.0 / 8);
  if (block == nullptr) return nullptr;
  auto* pixels = new LargePagePixels{block, bytes};
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(block), CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kLargePagePixelsKey, pixels, GiveLargePagePixels) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    GiveLargePagePixels(pixels);
    return nullptr;
  }
  return s;
}

}  // namespace

void ImageBase::Release() {
  kind_ = kEmpty;
  width_ = height_ = 0;
}

Image::~Image() {
  ReleaseDeviceBitmap();
  if (pixels_) cairo_surface_destroy(pixels_);
}

void Image::Release() {
  ReleaseDeviceBitmap();
  if (pixels_) cairo_surface_destroy(pixels_);
  pixels_ = nullptr;
  ImageBase::Release();
}

int32_t Image::Stride() const { return pixels_ ? cairo_image_surface_get_stride(pixels_) : 0; }

void Image::SetDeviceBitmap(cairo_pattern_t* bitmap, const void* target) {
  if (deviceBitmap_) cairo_pattern_destroy(deviceBitmap_);
  deviceBitmap_ = bitmap;
  deviceTarget_ = bitmap ? target : nullptr;
}

void Image::ReleaseDeviceBitmap() {
  if (deviceBitmap_) cairo_pattern_destroy(deviceBitmap_);
  deviceBitmap_ = nullptr;
  deviceTarget_ = nullptr;
}

bool Image::Create(int32_t width, int32_t height, int32_t kind) {
  if (width <= 0 || height <= 0 || kind != kBgraPremultiplied) return false;
  if (width > kMaxDecodedSide || height > kMaxDecodedSide) return false;
  if (pixels_ && kind_ == kind && width_ == width && height_ == height) return true;
  cairo_surface_t* s = LargePageSurface(width, height);
  if (s == nullptr) s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  Release();
  pixels_ = s;
  kind_ = kind;
  width_ = width;
  height_ = height;
  return true;
}

bool Image::LoadFromMemory(const uint8_t* data, size_t size) { return LoadFromMemory(data, size, kMaxDecodedPixels); }

bool Image::LoadFromMemory(const uint8_t* data, size_t size, int64_t maxPixels) {
  // Decode first, so that a failure leaves the image as it was.
  DecodedPixels decoded;
  if (!DecodeImageBytes(data, size, &decoded, maxPixels)) return false;
  if (!Create(decoded.width, decoded.height, kBgraPremultiplied)) return false;
  ImageLock lock;
  if (!lock.Lock(this)) return false;
  const size_t rowBytes = static_cast<size_t>(decoded.width) * 4;
  for (int32_t y = 0; y < decoded.height; ++y)
    std::memcpy(lock.data + static_cast<size_t>(y) * lock.stride, decoded.bgra.data() + y * rowBytes, rowBytes);
  lock.Unlock();
  return true;
}

bool ImageLock::Lock(Image* img) {
  Unlock();
  if (!img || !img->Pixels()) return false;
  cairo_surface_t* s = img->Pixels();
  cairo_surface_flush(s);  // finish any drawing Cairo still holds back
  image = img;
  stride = cairo_image_surface_get_stride(s);
  size = stride * cairo_image_surface_get_height(s);
  data = cairo_image_surface_get_data(s);
  return true;
}

void ImageLock::Unlock() {
  if (image && image->Pixels()) cairo_surface_mark_dirty(image->Pixels());
  image = nullptr;
  stride = size = 0;
  data = nullptr;
}

Color ImageLock::PixelAt(int32_t x, int32_t y) const {
  if (!data || !image || image->Kind() != ImageBase::kBgraPremultiplied) return Color{};
  if (x < 0 || y < 0 || x >= image->Width() || y >= image->Height()) return Color{};
  const uint8_t* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
  return Color{p[2], p[1], p[0], p[3]};
}

bool ImageLock::OpaqueBounds(Color c, RectI* bounds) const {
  *bounds = RectI{};
  if (!data || !image || image->Kind() != ImageBase::kBgraPremultiplied) return false;
  const int32_t w = image->Width(), h = image->Height();
  uint32_t bg;
  const uint8_t bytes[4] = {c.b, c.g, c.r, c.a};
  std::memcpy(&bg, bytes, 4);
  auto rowAt = [&](int32_t y) { return data + static_cast<size_t>(y) * stride; };
  auto differs = [&](int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, rowAt(y) + static_cast<size_t>(x) * 4, 4);
    return v != bg;
  };
  // Rows first (contiguous memory), then columns only within the rows found.
  int32_t top = 0;
  auto rowHas = [&](int32_t y) {
    for (int32_t x = 0; x < w; ++x)
      if (differs(x, y)) return true;
    return false;
  };
  while (top < h && !rowHas(top)) ++top;
  if (top == h) return false;
  int32_t bottom = h - 1;
  while (bottom > top && !rowHas(bottom)) --bottom;
  auto columnHas = [&](int32_t x) {
    for (int32_t y = top; y <= bottom; ++y)
      if (differs(x, y)) return true;
    return false;
  };
  int32_t left = 0;
  while (!columnHas(left)) ++left;
  int32_t right = w - 1;
  while (right > left && !columnHas(right)) --right;
  *bounds = RectI{left, top, right + 1, bottom + 1};
  return true;
}

}  // namespace Vantir
