// Large blocks that are made and freed again and again (the AIS client's receive and decompression
// buffers: megabytes every few seconds), mapped in 2 MiB pages where the system offers them. A block
// of the allocator's own mapping comes back as fresh 4 KiB pages, each costing a page fault on its
// first touch (about 10 us each on a virtual machine: a reply's few megabytes then cost over 10 ms); a
// large page is one fault for 512 of them. The memory goes back at once when the block is freed, so
// nothing stays resident between uses. Blocks below kLargePageBlockBytes come from the heap as ever.
// Any thread.
#pragma once

#include <cstddef>
#include <new>

namespace Vantir::Platform {

inline constexpr size_t kLargePageBytes = size_t(2) << 20;
inline constexpr size_t kLargePageBlockBytes = size_t(256) << 10;

// A block of at least `bytes` (kLargePageBlockBytes or more), all bytes 0, aligned to
// kLargePageBytes and advised to be backed by large pages; null when it cannot be mapped. A large
// page is backed whole once touched: where `bytes` fill the last one only partly, it is advised only
// when they fill at least `lastPageShare` of it (0: always). Where the system has no large pages it
// is an ordinary block.
void* TakeLargePageBlock(size_t bytes, double lastPageShare = 0);
// Gives back a block TakeLargePageBlock made for the same `bytes`.
void GiveLargePageBlock(void* block, size_t bytes);

// An allocator for byte buffers that grow to megabytes for a moment: blocks of kLargePageBlockBytes
// and more from TakeLargePageBlock, smaller ones from the heap.
template <class T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargePageBlockBytes) return static_cast<T*>(::operator new(bytes));
    void* block = TakeLargePageBlock(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kLargePageBlockBytes)
      ::operator delete(p);
    else
      GiveLargePageBlock(p, bytes);
  }

  template <class U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace Vantir::Platform
