// How many processors this process may run on: those of its affinity mask (as `taskset` or a
// container's cpuset leaves it), not the machine's. The program sizes its painting and worker
// threads by it, so that a program pinned to a few processors of a busy machine does not start more
// threads than it can run at once. Any thread.
#pragma once

#include <cstdint>

namespace Vantir::Platform {

// The processors in the calling thread's affinity mask (a thread inherits its creator's, so on the
// main thread or any thread the program started, the process's), at least 1. Where the system
// tells no mask, the processors online.
int32_t UsableProcessors();

}  // namespace Vantir::Platform
