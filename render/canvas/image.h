// Images: 32-bit premultiplied bitmaps in memory (bytes blue, green, red, alpha, rows of 4 x width
// bytes) that a Canvas draws into and from. Chart tiles, render planes, symbol sprites and every
// picture of the user interface are images. ImageLock gives direct access to the pixels.
//
// The pixels live in a Cairo image surface (CAIRO_FORMAT_ARGB32 has exactly this layout), those of a
// picture of 4 MiB or more on 2 MiB pages where the system gives them. Images have no lock: one
// thread uses an image at a time (the engine mutex covers images that two threads touch).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/value_types.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace Vantir {

class ImageBase {
 public:
  enum Kind : int32_t { kEmpty = 0, kBgraPremultiplied = 1 };

  virtual ~ImageBase() = default;
  // Empties the image: kind, width and height 0.
  virtual void Release();

  int32_t Kind() const { return kind_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 protected:
  int32_t kind_ = kEmpty;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

class Image : public ImageBase {
 public:
  Image() = default;
  ~Image() override;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // False unless width and height are positive (and within Cairo's 32767) and kind is 1. With
  // pixels of that size and kind already, true at once and nothing changes (the pixels are kept,
  // not cleared). Otherwise a new bitmap, all bytes 0.
  bool Create(int32_t width, int32_t height, int32_t kind);
  // Decodes PNG or JPEG bytes into this image. False, leaving the image as it was, when the bytes
  // are not a decodable image or too large.
  bool LoadFromMemory(const uint8_t* data, size_t size);
  // The same for an image that may hold at most `maxPixels` pixels (a web tile of known side): a
  // larger one is refused before its pixels are allocated.
  bool LoadFromMemory(const uint8_t* data, size_t size, int64_t maxPixels);
  void Release() override;

  // The pixel surface (reference held by the image), or null when empty.
  cairo_surface_t* Pixels() const { return pixels_; }
  int32_t Stride() const;

  // The device copy of the pixels for the target that last drew this image, with the target it
  // was made for (compared only). Managed by Canvas.
  cairo_pattern_t* DeviceBitmap() const { return deviceBitmap_; }
  const void* DeviceTarget() const { return deviceTarget_; }
  void SetDeviceBitmap(cairo_pattern_t* bitmap, const void* target);
  void ReleaseDeviceBitmap();

 private:
  cairo_surface_t* pixels_ = nullptr;
  cairo_pattern_t* deviceBitmap_ = nullptr;
  const void* deviceTarget_ = nullptr;
};

// Direct access to an image's pixels, on the stack. Pixel (x, y) is the four bytes at
// data + y * stride + x * 4: blue, green, red, alpha (premultiplied).
struct ImageLock {
  Image* image = nullptr;
  int32_t stride = 0;
  int32_t size = 0;
  uint8_t* data = nullptr;

  ImageLock() = default;
  ~ImageLock() { Unlock(); }
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;

  // Gives up a lock already held; false when the image is null or has no pixels.
  bool Lock(Image* img);
  // Ends the access (the image takes the written pixels) and clears every field.
  void Unlock();
  // Pixel as (red, green, blue, alpha); (0, 0, 0, 0) outside the image or when nothing is locked.
  Color PixelAt(int32_t x, int32_t y) const;
  // The smallest rectangle (right and bottom exclusive) holding every pixel that differs from
  // `background` in any byte; false and (0, 0, 0, 0) when there is none or nothing is locked.
  bool OpaqueBounds(Color background, RectI* bounds) const;
};

}  // namespace Vantir
