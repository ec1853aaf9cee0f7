// Free heap pages back to the operating system: glibc's malloc_trim, which also advises away the
// whole free pages inside each heap, not only those at its end.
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

}  // namespace Vantir::Platform
