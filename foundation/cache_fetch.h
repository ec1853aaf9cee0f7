// Asking for memory ahead of its use: the pixel painters and the band threads read pictures,
// stamps and recorded points far larger than the cache, the upkeep sweeps thousands of ship records
// and tracks, and hash tables are probed at random, each in orders the processor's own fetching
// does not follow; they ask for the lines a little before they read them so that the misses overlap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantir {

inline constexpr size_t kCacheLine = 64;

// Asks for the cache line that holds *p; never faults. An asm statement, not __builtin_prefetch:
// the compiler drops a loop of nothing but the builtin as doing nothing.
inline void FetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" ::"m"(*static_cast<const uint8_t*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Asks for every cache line of the `bytes` bytes from p, each once.
inline void FetchBytes(const void* p, size_t bytes) {
  if (bytes == 0) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kCacheLine - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(p) + bytes - 1;
  for (uintptr_t at = first; at <= last; at += kCacheLine) FetchLine(reinterpret_cast<const void*>(at));
}

}  // namespace Vantir
