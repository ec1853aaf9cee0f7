// Taking a mutex that is held only briefly, by a thread that should not sleep for it: it asks again
// and again for a short while before it waits as lock() does. A thread put to sleep on a mutex is
// woken only when the holder lets go, and then only once the scheduler gets to it, which can take
// far longer than the hold itself; meanwhile the holder may take the mutex again, and the sleeper
// sleeps on.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Vantir {

inline void PauseToSpin() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#else
  std::this_thread::yield();
#endif
}

// Locks `mutex`, asking for it for at most `spin` before waiting for it.
inline void SpinThenLock(std::mutex& mutex, std::chrono::microseconds spin) {
  if (mutex.try_lock()) return;
  const auto until = std::chrono::steady_clock::now() + spin;
  for (uint32_t tries = 1;; ++tries) {
    PauseToSpin();
    if (mutex.try_lock()) return;
    // The clock is read now and then: a pause is some tens of cycles.
    if (tries % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  mutex.lock();
}

}  // namespace Vantir
