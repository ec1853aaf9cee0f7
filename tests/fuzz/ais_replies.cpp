// Feeds the AIS server reply readers: the first byte picks the frame type (search, compact
// positions, LZ4 full-record block, selected ship), the rest is the payload as it follows the frame
// header on the wire.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>
#include "net/ais_protocol.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A records block may inflate by sixteen times its size, and its
// aids and ships are read from the inflated bytes rather than copied into records: about 16 bytes per
// byte of the compressed block at the most.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 64};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzBound::Scope bound(size, kBound);
  const uint8_t type = data[0] % 4;
  const uint8_t* payload = data + 1;
  const size_t length = size - 1;
  switch (type) {
    case 0: {
      Vantir::AisSearchReply reply;
      Vantir::DecodeAisSearchReply(payload, length, &reply);
      break;
    }
    case 1: {
      Vantir::AisPositionsReply reply;
      Vantir::DecodeAisPositionsReply(payload, length, &reply);
      break;
    }
    case 2: {
      Vantir::AisReplyBytes scratch;
      Vantir::AisRecordsReply reply;
      // The ships of an accepted block are read again as they are applied: every one of them.
      if (Vantir::DecodeAisRecordsReply(payload, length, scratch, &reply) == Vantir::AisRecordsDecode::kOk) {
        const auto read = std::distance(reply.ships.begin(), reply.ships.end());
        if (size_t(read) != reply.ships.size()) __builtin_trap();
      }
      break;
    }
    default: {
      Vantir::AisSelectedReply reply;
      Vantir::DecodeAisSelectedReply(payload, length, &reply);
      break;
    }
  }
  return 0;
}
