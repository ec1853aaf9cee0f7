// Large-page blocks: a mapping of whole 2 MiB pages, placed on a 2 MiB boundary and advised for
// transparent huge pages; elsewhere, the heap.
#include "platform/large_page_blocks.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Vantir::Platform {

namespace {

#if defined(__linux__)
// Whole large pages: the system backs only whole aligned 2 MiB spans with them.
size_t MappedBytes(size_t bytes) { return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }
#endif

}  // namespace

void* TakeLargePageBlock(size_t bytes, double lastPageShare) {
#if defined(__linux__)
  const size_t mapped = MappedBytes(bytes);
  if (mapped < bytes) return nullptr;  // wrapped around
  // One large page more than needed, so that an aligned span lies inside; the ends are unmapped.
  const size_t reserved = mapped + kLargePageBytes;
  void* region = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(region);
  const uintptr_t aligned = (start + kLargePageBytes - 1) & ~uintptr_t(kLargePageBytes - 1);
  if (aligned > start) munmap(region, aligned - start);
  const uintptr_t end = start + reserved;
  if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: where large pages are off, the block is made of small ones.
  const size_t filled = bytes & ~(kLargePageBytes - 1);
  const bool lastPage = double(bytes - filled) >= lastPageShare * double(kLargePageBytes);
  madvise(block, lastPage ? mapped : filled, MADV_HUGEPAGE);
  return block;
#else
  (void)lastPageShare;
  return std::calloc(1, bytes);
#endif
}

void GiveLargePageBlock(void* block, size_t bytes) {
  if (!block) return;
#if defined(__linux__)
  munmap(block, MappedBytes(bytes));
#else
  std::free(block);
#endif
}

}  // namespace Vantir::Platform
