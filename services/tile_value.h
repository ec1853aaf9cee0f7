// The stored form of one cached web tile: expiry, last modification and entity tag of the reply,
// then the image bytes exactly as received. The memory cache and the disk cache hold this form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantir {

// One tile as the downloads and the renderer see it.
struct TileCacheEntry {
  int64_t expiry = -1;        // Unix seconds; -1 = none
  int64_t lastModified = -1;  // Unix seconds; -1 = none
  std::string etag;
  std::vector<uint8_t> image;  // empty for a tile whose tag marks an empty tile
};

// Bytes before the tag: expiry, last modification, tag length.
inline constexpr size_t kTileValueHeaderBytes = 18;

// Builds the stored form. A tag longer than 65535 bytes is cut at a UTF-8 boundary so that its
// length field always matches the bytes that follow.
std::vector<uint8_t> EncodeTileValue(const TileCacheEntry& entry);

// Reads the stored form into `entry`; false (and `entry` untouched) when the value is shorter
// than its header or its tag runs past its end.
bool DecodeTileValue(const std::vector<uint8_t>& value, TileCacheEntry& entry);

}  // namespace Vantir
