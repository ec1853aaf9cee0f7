// How many processors this process may run on: those of its affinity mask (as `taskset` or a
// container's cpuset leaves it), not the machine's. The program sizes its painting and worker
// threads by it, so that a program pinned to a few processors of a busy machine does not start more
// threads than it can run at once. Any thread.
//
// And a processor of its own for a thread that works in step with others over a frame.
#pragma once

#include <cstdint>
#include <vector>

namespace Vantir::Platform {

// The processors in the calling thread's affinity mask (a thread inherits its creator's, so on the
// main thread or any thread the program started, the process's), at least 1. Where the system
// tells no mask, the processors online.
int32_t UsableProcessors();

// Keeps the calling thread to one processor of its affinity mask (as a thread the program started
// inherits its creator's: the process's) for as long as it lives, the one that the fewest of the
// process's threads holding an OwnProcessor keep to; gives the thread its whole mask back at the
// end. For the threads that work in step over a frame, waking one another many times in it (the
// band painters, the ship layer's fill workers): a scheduler may put a thread it wakes on the
// processor of the thread that woke it while other processors idle (the schedulers of some virtual
// machines pack threads onto few processors on purpose), and such threads then take turns on one
// or two processors of four. Each process starts at a processor of its own (by its id), so that
// several programs on one machine do not all begin at the first. Nothing is changed where the mask
// holds one processor or cannot be read or set.
class OwnProcessor {
 public:
  OwnProcessor();
  ~OwnProcessor();
  OwnProcessor(const OwnProcessor&) = delete;
  OwnProcessor& operator=(const OwnProcessor&) = delete;

  // The processor the thread keeps to; -1 when none.
  int32_t Processor() const { return processor_; }

 private:
  int32_t processor_ = -1;
  std::vector<int32_t> mask_;  // the thread's processors before
};

}  // namespace Vantir::Platform
