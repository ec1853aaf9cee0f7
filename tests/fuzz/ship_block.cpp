// Feeds the reader of the tile server's ship static-data blocks (ReadShipBlock), MessagePack
// [version, [[id, mmsi, ...], ...]] as the server sends them.
#include <cstddef>
#include <cstdint>
#include "ais/ship_cache_db.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A row must reach its name and call sign before it becomes a
// ship: about 12 bytes per byte at the most.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 64};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzBound::Scope bound(size, kBound);
  Vantir::ShipBlock block;
  Vantir::ReadShipBlock(data, size, block);
  return 0;
}
