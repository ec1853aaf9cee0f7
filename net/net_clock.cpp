// Seconds clock of the network layer with a test override.
#include "net/net_clock.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace Vantir {
namespace {

// Holds the test override shared by the reader and the setter, which both touch the pointer only
// under the mutex; null selects the system clock.
struct ClockState {
  std::mutex mutex;
  std::shared_ptr<std::function<int64_t()>> override;
};

ClockState& State() {
  static ClockState* state = new ClockState;  // used from threads that may outlive static destruction
  return *state;
}

}  // namespace

int64_t NetNowSeconds() {
  std::shared_ptr<std::function<int64_t()>> fn;
  {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The copied pointer keeps the function alive if another thread replaces it, and lets it run
    // after the lock is released, so an override may itself call SetNetClockForTesting without
    // deadlock.
    fn = s.override;
  }
  if (fn) return (*fn)();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void SetNetClockForTesting(std::function<int64_t()> clock) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A stored empty function would make the pointer non-null, and calling it would throw
  // std::bad_function_call.
  if (clock)
    s.override = std::make_shared<std::function<int64_t()>>(std::move(clock));
  else
    s.override.reset();
}

int64_t NetSteadyMilliseconds() {
  // The steady clock's epoch is unspecified, so only differences between two results mean
  // anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace Vantir
