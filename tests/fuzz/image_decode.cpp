// Feeds the PNG and JPEG decoder (DecodeImageBytes) the bytes of a downloaded web tile or image.
#include <cstddef>
#include <cstdint>
#include "render/canvas/image_decode.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A picture's pixels come to 4 bytes each, and the compressed data
// may hold many: deflate makes at most 1032 bytes of one, so a one-bit PNG of a flat colour decodes to
// 33,024 bytes per byte of its image data (a JPEG to at most 2,048, plus its coefficient buffers). The
// decoders refuse headers that claim more than that, and the size limits of image_decode.h cap every
// picture at 128 MB.
constexpr FuzzBound::Ratios kBound{.single = 33024, .held = 33100};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzBound::Scope bound(size, kBound);
  Vantir::DecodedPixels pixels;
  if (Vantir::DecodeImageBytes(data, size, &pixels) &&
      pixels.bgra.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
    __builtin_trap();
  return 0;
}
