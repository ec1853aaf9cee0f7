// Pins the calling thread to a few processors of its affinity mask while a test runs and gives it
// its mask back afterwards, as `taskset` pins a program: what the thread starts or sizes in between
// sees only those processors.
#pragma once

#include <sched.h>

#include <cstdint>
#include <vector>

namespace Vantir::TestSupport {

class PinnedProcessors {
 public:
  // The first `count` processors of the thread's mask. Pinned() is false, and nothing changed,
  // when the mask holds fewer (a small machine) or cannot be read or set.
  explicit PinnedProcessors(int count) {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0 || CPU_COUNT(&before_) < count) return;
    cpu_set_t few;
    CPU_ZERO(&few);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (!CPU_ISSET(cpu, &before_)) continue;
      CPU_SET(cpu, &few);
      ++taken;
    }
    pinned_ = sched_setaffinity(0, sizeof few, &few) == 0;
  }
  ~PinnedProcessors() {
    if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
  }
  PinnedProcessors(const PinnedProcessors&) = delete;
  PinnedProcessors& operator=(const PinnedProcessors&) = delete;

  bool Pinned() const { return pinned_; }
  // The processors in the calling thread's mask now.
  static int InMask() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 0;
  }
  // Which processors those are, in ascending order; empty when the mask cannot be read.
  static std::vector<int32_t> MaskProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int32_t> list;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return list;
    for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &mask)) list.push_back(cpu);
    }
    return list;
  }

 private:
  cpu_set_t before_;
  bool pinned_ = false;
};

}  // namespace Vantir::TestSupport
