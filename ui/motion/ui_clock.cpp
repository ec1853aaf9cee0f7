// The system clocks of the toolkit.
#include "ui/motion/ui_clock.h"

#include <chrono>

#include "foundation/clock.h"

namespace Vantir {

// Binds each clock to a small function that reads the system time anew on every call; steady_clock
// never runs backwards, so differences between its readings are never negative.
uiClock uiClock::System() {
  return uiClock{[] { return NowMilliseconds(); },
                 [] {
                   return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count());
                 }};
}

}  // namespace Vantir
