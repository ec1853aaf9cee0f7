// The clock of the target model: the replay second while a region or ship replay runs, else the wall
// clock. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace Vantir {

// Written by the replay engine; read by CurrentTime.
struct ReplayClock {
  std::atomic<bool> running{false};
  std::atomic<int64_t> second{0};
};

ReplayClock& TargetReplayClock();

// Unix seconds: the replay's current second while it runs, else the wall clock.
int64_t CurrentTime();
// The same with the wall clock read coarsely (NowSecondsCoarse): for the upkeep's sweep, which
// reads it once per ship several times a second.
int64_t CurrentTimeCoarse();

}  // namespace Vantir
