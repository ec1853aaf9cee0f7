// Feeds the gzip inflater (GunzipBuffer) a downloaded body as the HTTP readers hand it over, with a
// small output limit so that a bomb is refused rather than inflated.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "foundation/gzip.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). Deflate makes at most 1032 bytes of one, and the output grows by
// doubling up to its limit: the largest allocation is at most twice the inflated size, and during a growth
// the old buffer is held as well.
constexpr FuzzBound::Ratios kBound{.single = 2064, .held = 3096};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  const FuzzBound::Scope bound(size, kBound);
  std::vector<uint8_t> out;
  const int32_t n = Vantir::GunzipBuffer(data, int32_t(size), out, size_t{16} << 20);
  if (n < 0 || size_t(n) > out.size() || size_t(n) > (size_t{16} << 20)) __builtin_trap();
  return 0;
}
