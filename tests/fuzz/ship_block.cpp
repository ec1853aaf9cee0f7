// Feeds the reader of the tile server's ship static-data blocks (ReadShipBlock), MessagePack
// [version, [[id, mmsi, ...], ...]] as the server sends them.
#include <cstddef>
#include <cstdint>
#include "ais/ship_cache_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vantir::ShipBlock block;
  Vantir::ReadShipBlock(data, size, block);
  return 0;
}
