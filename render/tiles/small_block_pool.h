// Size-class allocator for small blocks (8 to 128 bytes in steps of 8): the tile cache's stores,
// blob headers and small blobs, and the draw items of the chart drawing passes. Blocks are cut
// from large chunks and recycled through per-class free lists; chunks go back to the heap only on
// Reset. One process-wide pool exists from engine start (SmallBlockPool::Start) to shut-down
// (SmallBlockPool::Shutdown); without it, PoolAlloc and PoolFree use the general heap.
//
// Not thread-safe: used by the render thread, or by the user-interface thread while the render
// thread is paused or not running. Every pool block must be released (or its owner cleared)
// before Shutdown: after it, the chunks are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace Vantir {

class SmallBlockPool {
 public:
  static constexpr size_t kMaxBlock = 128;
  static constexpr int kClasses = 16;
  static constexpr int kRefillBlocks = 20;

  SmallBlockPool() = default;
  ~SmallBlockPool();
  SmallBlockPool(const SmallBlockPool&) = delete;
  SmallBlockPool& operator=(const SmallBlockPool&) = delete;

  // A block of at least n bytes: null for n == 0, the general heap for n > 128, else a block of
  // n rounded up to a multiple of 8 from its class (refilling 20 blocks at a time).
  void* Alloc(size_t n);
  // Releases a block obtained from Alloc(n) with the same n.
  void Free(void* p, size_t n);
  // Frees every chunk and empties every list.
  void Reset();

  size_t HeapSize() const { return heapSize_; }
  // Blocks waiting on the free list of the class holding `blockSize` bytes (for diagnostics).
  int FreeCount(size_t blockSize) const;

  // The process-wide pool, or null before Start / after Shutdown.
  static SmallBlockPool* Current();
  // Creates the process-wide pool when there is none.
  static void Start();
  // Clears the process-wide pointer first (later releases go to the heap), then frees the pool.
  static void Shutdown();

  // Test hook: a heap that refuses chunks after `chunks` more successful ones (-1: never refuses).
  void LimitChunksForTesting(int chunks) { chunkLimit_ = chunks; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static int ClassOf(size_t blockSize) { return static_cast<int>(blockSize / 8) - 1; }
  bool Refill(size_t b);
  void Push(size_t blockSize, void* p);

  FreeBlock* freeLists_[kClasses] = {};
  char* chunkBegin_ = nullptr;
  char* chunkEnd_ = nullptr;
  size_t heapSize_ = 0;
  std::vector<void*> chunks_;
  int chunkLimit_ = -1;
};

// Allocation through the process-wide pool when it exists, else the general heap.
void* PoolAlloc(size_t n);
void PoolFree(void* p, size_t n);

// Standard allocator over PoolAlloc / PoolFree, for the node containers of the tile cache.
template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = PoolAlloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();  // containers expect it; the cache catches it at its boundary
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { PoolFree(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};

}  // namespace Vantir
