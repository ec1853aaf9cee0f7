// The usable processors: sched_getaffinity's mask counted, with a mask sized for the machine's
// processors rather than glibc's fixed 1,024, which a larger machine makes the call reject.
#include "platform/processors.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace Vantir::Platform {
namespace {

int32_t OnlineProcessors() { return std::max(1, int32_t(std::thread::hardware_concurrency())); }

}  // namespace

int32_t UsableProcessors() {
#if defined(__linux__)
  // The kernel's mask may be larger than the processors configured (sysconf): doubled until it fits.
  int32_t slots = std::max<int32_t>(int32_t(sysconf(_SC_NPROCESSORS_CONF)), 64);
  constexpr int32_t kMostSlots = 1 << 20;
  for (; slots <= kMostSlots; slots *= 2) {
    cpu_set_t* mask = CPU_ALLOC(slots);
    if (mask == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(slots);
    CPU_ZERO_S(bytes, mask);
    const int result = sched_getaffinity(0, bytes, mask);
    const int count = result == 0 ? CPU_COUNT_S(bytes, mask) : 0;
    const bool tooSmall = result != 0 && errno == EINVAL;
    CPU_FREE(mask);
    if (count > 0) return count;
    if (!tooSmall) break;
  }
#endif
  return OnlineProcessors();
}

}  // namespace Vantir::Platform
