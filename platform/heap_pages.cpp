// Free heap pages back to the operating system: glibc's malloc_trim, which also advises away the
// whole free pages inside each heap, not only those at its end; the pages of a block beyond what
// it still holds; and the fixed bound above which a block gets a mapping of its own.
#include "platform/heap_pages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Vantir::Platform {

void ReturnFreeHeapPages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void ReturnOwnHeapEnd() {
#if defined(__GLIBC__)
  // Below kOwnMappingBytes, so that it comes from this thread's heap; freed, it lets the allocator
  // cut the heap's free end.
  constexpr size_t kTrimmingBlockBytes = 64 * 1024;
  void* block = malloc(kTrimmingBlockBytes);
  // The compiler may not drop the pair: the allocator must see the free.
  asm volatile("" : : "r"(block) : "memory");
  free(block);
#endif
}

void ReleasePagesPast(void* block, size_t kept, size_t bytes) {
#if defined(__linux__)
  if (block == nullptr || kept >= bytes) return;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  // Only pages wholly past the kept bytes and wholly within the block.
  const uintptr_t from = (start + kept + page - 1) & ~(page - 1);
  const uintptr_t to = (start + bytes) & ~(page - 1);
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
  (void)block;
  (void)kept;
  (void)bytes;
#endif
}

void KeepLargeBlocksInOwnMappings() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes));
#endif
}

}  // namespace Vantir::Platform
