// Feeds the reader of a cached web tile's stored form (DecodeTileValue), as the memory and disk
// tile caches hand it back, then the image decoder with the tile's image bytes as the renderer does.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "render/canvas/image_decode.h"
#include "services/tile_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> value(data, data + size);
  Vantir::TileCacheEntry entry;
  if (!Vantir::DecodeTileValue(value, entry)) return 0;
  if (entry.image.size() > size) __builtin_trap();
  Vantir::DecodedPixels pixels;
  Vantir::DecodeImageBytes(entry.image.data(), entry.image.size(), &pixels, 1 << 20);
  return 0;
}
