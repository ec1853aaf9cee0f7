// The clock of the target model.
#include "ais/target_clock.h"

#include "foundation/clock.h"

namespace Vantir {

// Chooses the time the target model runs on: both readers consult one shared ReplayClock, created
// on first use, and fall back to the wall clock.
ReplayClock& TargetReplayClock() {
  static ReplayClock clock;
  return clock;
}

int64_t CurrentTime() {
  const ReplayClock& replay = TargetReplayClock();
  // The flag is loaded first; the second is read only while a replay runs.
  if (replay.running.load(std::memory_order_acquire)) return replay.second.load(std::memory_order_acquire);
  return NowSeconds();
}

int64_t CurrentTimeCoarse() {
  const ReplayClock& replay = TargetReplayClock();
  if (replay.running.load(std::memory_order_acquire)) return replay.second.load(std::memory_order_acquire);
  return NowSecondsCoarse();
}

}  // namespace Vantir
