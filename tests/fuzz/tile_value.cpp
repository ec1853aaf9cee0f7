// Feeds the reader of a cached web tile's stored form (DecodeTileValue), as the memory and disk
// tile caches hand it back, then the image decoder with the tile's image bytes as the renderer does.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "render/canvas/image_decode.h"
#include "services/tile_value.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). The tile's image bytes are decoded as the renderer does: a
// picture's pixels take up to 33,024 bytes per byte of its data (a one-bit PNG of a flat colour; see
// image_decode.cpp).
constexpr FuzzBound::Ratios kBound{.single = 33024, .held = 33100};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzBound::Scope bound(size, kBound);
  const std::vector<uint8_t> value(data, data + size);
  Vantir::TileCacheEntry entry;
  if (!Vantir::DecodeTileValue(value, entry)) return 0;
  if (entry.image.size() > size) __builtin_trap();
  Vantir::DecodedPixels pixels;
  Vantir::DecodeImageBytes(entry.image.data(), entry.image.size(), &pixels, 1 << 20);
  return 0;
}
