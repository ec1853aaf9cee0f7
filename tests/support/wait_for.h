// Waiting in a test for what another thread brings about: the condition is polled until it holds,
// or until a limit that only a hung run reaches.
#pragma once

#include <chrono>
#include <thread>

namespace Vantir::TestSupport {

// Polls pred() every 5 ms for at most `limitMs`; returns pred().
template <typename Pred>
bool WaitFor(Pred pred, int limitMs = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

}  // namespace Vantir::TestSupport
