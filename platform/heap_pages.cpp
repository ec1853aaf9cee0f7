// Free heap pages back to the operating system: glibc's malloc_trim, which also advises away the
// whole free pages inside each heap, not only those at its end; and the fixed bound above which a
// block gets a mapping of its own.
#include "platform/heap_pages.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Vantir::Platform {

void ReturnFreeHeapPages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void KeepLargeBlocksInOwnMappings() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes));
#endif
}

}  // namespace Vantir::Platform
