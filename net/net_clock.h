// Seconds clock of the network layer (Unix seconds). The I/O thread's reconnect and idle rules, the
// resolve cache and the socket pool age their entries by it; tests replace it to step time forward
// without waiting.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantir {

// Current time in whole seconds since 1970, from the override when one is set.
int64_t NetNowSeconds();

// Replaces the clock (any thread); an empty function restores the wall clock.
void SetNetClockForTesting(std::function<int64_t()> clock);

// Monotonic milliseconds for bounded waits (never overridden: waits are real).
int64_t NetSteadyMilliseconds();

}  // namespace Vantir
