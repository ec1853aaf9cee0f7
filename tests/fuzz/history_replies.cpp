// Feeds the history service's MessagePack reply readers: the first byte picks the reply (region
// replay, static ship records, one ship's track, region statistics), the rest is the reply body.
#include <cstddef>
#include <cstdint>
#include <string>
#include "services/history_records.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). An item of a reply's list becomes a record of a few tens to a
// few hundred bytes; an item that brings the fields its kind needs is no smaller than a few bytes, so a
// reply holds no more than some tens of bytes of records per byte of body.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 64};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzBound::Scope bound(size, kBound);
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {
      Vantir::ReplayReply reply;
      Vantir::ReadReplayReply(body, reply);
      break;
    }
    case 1: {
      Vantir::QueryShipsResult reply;
      Vantir::ReadQueryShipsResult(body, reply);
      break;
    }
    case 2: {
      Vantir::QueryTrackResult reply;
      Vantir::ReadQueryTrackResult(body, reply);
      break;
    }
    default: {
      Vantir::SStatResult reply;
      Vantir::ReadStatResult(body, reply);
      break;
    }
  }
  return 0;
}
