// The registered waker of the user-interface thread.
#include "foundation/ui_wake.h"

#include <atomic>

namespace Vantir {
namespace {

std::atomic<UiWaker>& Waker() {
  static std::atomic<UiWaker> waker{nullptr};
  return waker;
}

}  // namespace

void SetUiWaker(UiWaker waker) { Waker().store(waker); }

void WakeUiThread() {
  if (const UiWaker waker = Waker().load()) waker();
}

}  // namespace Vantir
