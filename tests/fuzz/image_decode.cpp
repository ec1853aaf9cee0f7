// Feeds the PNG and JPEG decoder (DecodeImageBytes) the bytes of a downloaded web tile or image.
#include <cstddef>
#include <cstdint>
#include "render/canvas/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vantir::DecodedPixels pixels;
  if (Vantir::DecodeImageBytes(data, size, &pixels) &&
      pixels.bgra.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
    __builtin_trap();
  return 0;
}
