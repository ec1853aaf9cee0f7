// The usable processors: sched_getaffinity's mask read with a mask sized for the machine's
// processors rather than glibc's fixed 1,024, which a larger machine makes the call reject. The
// processors threads keep to are counted process-wide, under a mutex.
#include "platform/processors.h"

#include <algorithm>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace Vantir::Platform {
namespace {

int32_t OnlineProcessors() { return std::max(1, int32_t(std::thread::hardware_concurrency())); }

#if defined(__linux__)
// A mask of `slots` processors for the affinity calls.
class Mask {
 public:
  explicit Mask(int32_t slots) : slots_(slots), set_(CPU_ALLOC(slots)), bytes_(CPU_ALLOC_SIZE(slots)) {
    if (set_ != nullptr) CPU_ZERO_S(bytes_, set_);
  }
  ~Mask() {
    if (set_ != nullptr) CPU_FREE(set_);
  }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

  bool Valid() const { return set_ != nullptr; }
  int Get() { return sched_getaffinity(0, bytes_, set_); }
  int Set() const { return sched_setaffinity(0, bytes_, set_); }
  void Add(int32_t processor) {
    if (processor >= 0 && processor < slots_) CPU_SET_S(size_t(processor), bytes_, set_);
  }
  std::vector<int32_t> Processors() const {
    std::vector<int32_t> list;
    for (int32_t cpu = 0; cpu < slots_; ++cpu) {
      if (CPU_ISSET_S(size_t(cpu), bytes_, set_)) list.push_back(cpu);
    }
    return list;
  }

 private:
  int32_t slots_;
  cpu_set_t* set_;
  size_t bytes_;
};

// Slots for a mask of every processor the kernel may name.
int32_t MaskSlots(int32_t processors) {
  return std::max<int32_t>({int32_t(sysconf(_SC_NPROCESSORS_CONF)), 64, processors + 1});
}
#endif

// The processors in the calling thread's mask; empty where it cannot be read. The kernel's mask
// may be larger than the processors configured (sysconf): doubled until it fits.
std::vector<int32_t> ThreadProcessors() {
#if defined(__linux__)
  constexpr int32_t kMostSlots = 1 << 20;
  for (int32_t slots = MaskSlots(0); slots <= kMostSlots; slots *= 2) {
    Mask mask(slots);
    if (!mask.Valid()) break;
    if (mask.Get() == 0) return mask.Processors();
    if (errno != EINVAL) break;
  }
#endif
  return {};
}

// Makes the calling thread's mask the processors listed; false where that failed.
bool KeepTo(const std::vector<int32_t>& processors) {
#if defined(__linux__)
  if (processors.empty()) return false;
  Mask mask(MaskSlots(*std::max_element(processors.begin(), processors.end())));
  if (!mask.Valid()) return false;
  for (const int32_t cpu : processors) mask.Add(cpu);
  return mask.Set() == 0;
#else
  (void)processors;
  return false;
#endif
}

// How many threads of this process keep to each processor through an OwnProcessor.
std::mutex keptMutex;
std::vector<int32_t> keptBy;

int32_t ProcessStart() {
#if defined(__linux__)
  return int32_t(getpid() & 0x7fffffff);
#else
  return 0;
#endif
}

}  // namespace

int32_t UsableProcessors() {
  const std::vector<int32_t> processors = ThreadProcessors();
  return processors.empty() ? OnlineProcessors() : int32_t(processors.size());
}

OwnProcessor::OwnProcessor() {
  std::vector<int32_t> mask = ThreadProcessors();
  if (mask.size() < 2) return;
  std::lock_guard<std::mutex> lock(keptMutex);
  keptBy.resize(std::max<size_t>(keptBy.size(), size_t(mask.back()) + 1), 0);
  // The least kept-to processor, ties going to the first from the process's own start.
  const size_t start = size_t(ProcessStart()) % mask.size();
  int32_t chosen = -1;
  for (size_t k = 0; k < mask.size(); ++k) {
    const int32_t cpu = mask[(start + k) % mask.size()];
    if (chosen < 0 || keptBy[size_t(cpu)] < keptBy[size_t(chosen)]) chosen = cpu;
  }
  if (!KeepTo({chosen})) return;
  ++keptBy[size_t(chosen)];
  processor_ = chosen;
  mask_ = std::move(mask);
}

OwnProcessor::~OwnProcessor() {
  if (processor_ < 0) return;
  KeepTo(mask_);
  std::lock_guard<std::mutex> lock(keptMutex);
  --keptBy[size_t(processor_)];
}

}  // namespace Vantir::Platform
