// Feeds the readers of the service document's cached MessagePack blob (UnpackServiceConfig) and of
// the ship filter's stored ship-type groups (UnpackShipTypeGroups); the first byte picks which.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "net/service_config.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). The blob is unpacked only when every element it declares is
// present; a service, group or item is kept only with a name or items, each some tens of bytes from a
// few: about 72 bytes per byte at the most.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 80};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzBound::Scope bound(size, kBound);
  if (data[0] & 1) {
    Vantir::ServiceConfig config;
    Vantir::UnpackServiceConfig(data + 1, size - 1, config);
  } else {
    std::vector<Vantir::ShipTypeGroup> groups;
    Vantir::UnpackShipTypeGroups(data + 1, size - 1, &groups);
  }
  return 0;
}
