// Writer and reader of the stored tile value, side by side.
#include "services/tile_value.h"

#include "foundation/byte_buffer.h"
#include "foundation/byte_cursor.h"

namespace Vantir {

// Packs a tile's expiry, modification time, tag and image into one byte string and unpacks it in
// the same order, so a change to either function needs the matching change in the other.
std::vector<uint8_t> EncodeTileValue(const TileCacheEntry& entry) {
  std::vector<uint8_t> out;
  out.reserve(kTileValueHeaderBytes + entry.etag.size() + entry.image.size());
  AppendInt64(entry.expiry, out);
  AppendInt64(entry.lastModified, out);
  AppendShortString(entry.etag, out);
  out.insert(out.end(), entry.image.begin(), entry.image.end());
  return out;
}

bool DecodeTileValue(const std::vector<uint8_t>& value, TileCacheEntry& entry) {
  ByteCursor in(value);
  TileCacheEntry read;
  if (!in.I64(read.expiry) || !in.I64(read.lastModified) || !in.ShortString(read.etag)) return false;
  // The image has no length field: it is whatever follows the tag. With a 4-byte tag it starts at
  // byte 22, and nothing left means an empty image.
  read.image.assign(in.Here(), in.Here() + in.Left());
  entry = std::move(read);
  return true;
}

}  // namespace Vantir
