// Not a reader of the program: a reader that is unbounded on purpose, which scripts/fuzz.sh runs
// before fuzzing to see the allocation bound stop it. The first byte picks the fault, the next two
// are a count that nothing checks: 0 one block of count x 4 KiB, 1 count blocks of 64 bytes kept
// at once (each small, together far more than the input), other values a bounded copy of the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "allocation_bound.h"

namespace {
constexpr FuzzBound::Ratios kBound{.single = 1, .held = 2};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzBound::Scope bound(size, kBound);
  if (size < 3) return 0;
  const size_t count = size_t(data[1]) | size_t(data[2]) << 8;
  volatile uint8_t sink = 0;
  if (data[0] == 0) {
    const std::unique_ptr<uint8_t[]> block(new uint8_t[count * 4096]());
    sink = block[count * 4096 - 1];
  } else if (data[0] == 1) {
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    blocks.reserve(count);
    for (size_t i = 0; i < count; ++i) blocks.emplace_back(new uint8_t[64]());
    sink = uint8_t(blocks.size());
  } else {
    const std::vector<uint8_t> copy(data, data + size);
    sink = copy.back();
  }
  (void)sink;
  return 0;
}
