// Feeds the Redis reply decoder (RespParser) a received byte stream cut into blocks at the places
// the first input byte picks, replies taken one after another as the connection does.
#include <cstddef>
#include <cstdint>
#include "net/resp.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). Every element of an array is a value of 48 bytes, and the
// array's room grows by doubling: an array of empty simple strings ("+\r\n", three bytes each) holds
// 16 bytes per byte once read and, while its room doubles, the old room and the new at once.
// Measured 48.0 per byte held and 32.0 for its largest allocation (524,289 such strings; 600,000 hold
// 41.9); arrays of integers or of empty arrays 36.0 and 24.0, of empty bulk strings 24.0 and 16.0.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 48};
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
