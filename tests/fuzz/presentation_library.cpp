// Feeds the presentation library reader (PresentationLibrary::Load) a whole PSL file: colour tables,
// symbols, line styles and patterns with their drawing programs.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "foundation/reader.h"
#include "presentation/presentation_library.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A colour token of two bytes (an empty name, which the colour
// section keeps like any other) becomes a 32-byte string in a list that grows by doubling, 48 bytes a token
// while it grows. Measured 34 per byte at the most; the largest allocation is that list, 32 per byte at
// most.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 52};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  const FuzzBound::Scope bound(size, kBound);
  const std::vector<uint8_t> copy(data, data + size);
  Vantir::MemReader reader(copy.data(), int32_t(copy.size()));
  Vantir::PresentationLibrary library;
  if (library.Load(&reader)) {
    std::vector<uint8_t> written;
    library.WriteBinary(written);
  }
  return 0;
}
