// Feeds the Redis reply decoder (RespParser) a received byte stream cut into blocks at the places
// the first input byte picks, replies taken one after another as the connection does.
#include <cstddef>
#include <cstdint>
#include "net/resp.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). An array takes room for four elements when it opens and a bulk
// payload room for the bytes that came with its length: about 48 bytes per byte at the most.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 64};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzBound::Scope bound(size, kBound);
  const size_t block = 1 + data[0] % 64;
  ++data;
  --size;
  Vantir::RespParser parser;
  size_t at = 0;
  while (at < size) {
    const size_t length = block < size - at ? block : size - at;
    size_t used = 0;
    while (used < length) {
      const auto [consumed, result] = parser.Feed(data + at + used, length - used);
      if (result == Vantir::RespResult::ProtocolError) return 0;
      used += consumed;
      if (result == Vantir::RespResult::Complete) parser.Reset();
    }
    at += length;
  }
  return 0;
}
