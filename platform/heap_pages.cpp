// Free heap pages back to the operating system: glibc's malloc_trim, which also advises away the
// whole free pages inside each heap, not only those at its end; and the fixed bound above which a
// block gets a mapping of its own.
#include "platform/heap_pages.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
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

void KeepLargeBlocksInOwnMappings() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes));
#endif
}

}  // namespace Vantir::Platform
