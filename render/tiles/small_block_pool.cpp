// Size-class allocator for small blocks (see small_block_pool.h).
#include "render/tiles/small_block_pool.h"

#include <cstdlib>

namespace Vantir {

namespace {
// Returns the pointer by reference so that Start and Shutdown can replace it.
SmallBlockPool*& ProcessPool() {
  static SmallBlockPool* pool = nullptr;
  return pool;
}
}  // namespace

SmallBlockPool::~SmallBlockPool() { Reset(); }

SmallBlockPool* SmallBlockPool::Current() { return ProcessPool(); }

void SmallBlockPool::Start() {
  if (!ProcessPool()) ProcessPool() = new SmallBlockPool();
}

void SmallBlockPool::Shutdown() {
  SmallBlockPool* pool = ProcessPool();
  ProcessPool() = nullptr;
  delete pool;
}

// Blocks still held from the chunks become invalid. Blocks above kMaxBlock are not recorded here
// and stay allocated.
void SmallBlockPool::Reset() {
  for (void* c : chunks_) std::free(c);
  chunks_.clear();
  for (auto& l : freeLists_) l = nullptr;
  chunkBegin_ = chunkEnd_ = nullptr;
  heapSize_ = 0;
}

// Counts listed blocks only; space not yet cut from the current chunk is left out.
int SmallBlockPool::FreeCount(size_t blockSize) const {
  if (blockSize == 0 || blockSize > kMaxBlock) return 0;
  const size_t b = (blockSize + 7) & ~size_t{7};
  int n = 0;
  for (FreeBlock* f = freeLists_[ClassOf(b)]; f; f = f->next) ++n;
  return n;
}

// The link overwrites the start of the released block, so a free block needs no memory of its own.
void SmallBlockPool::Push(size_t blockSize, void* p) {
  FreeBlock* f = static_cast<FreeBlock*>(p);
  f->next = freeLists_[ClassOf(blockSize)];
  freeLists_[ClassOf(blockSize)] = f;
}

// Makes blocks of size b available on b's free list, cutting them from the current chunk and
// taking a new chunk when it runs short. When the heap refuses, a free block of a larger class
// becomes the chunk remainder.
bool SmallBlockPool::Refill(size_t b) {
  for (;;) {
    const size_t left = static_cast<size_t>(chunkEnd_ - chunkBegin_);
    if (left >= b) {
      size_t count = left / b;
      if (count > kRefillBlocks) count = kRefillBlocks;
      for (size_t i = 0; i < count; ++i) {
        Push(b, chunkBegin_);
        chunkBegin_ += b;
      }
      return true;
    }
    // The rest is shorter than b and a multiple of 8, so it fits a smaller class exactly: 40 bytes
    // left while b is 128 become one free 40-byte block.
    if (left >= 8) Push(left, chunkBegin_);
    chunkBegin_ = chunkEnd_ = nullptr;
    // Room for two refills plus a sixteenth of the heap taken so far, rounded up to 8. For b = 24
    // the first chunk has 960 bytes and the second 960 + 64 = 1024.
    const size_t size = 2 * kRefillBlocks * b + (((heapSize_ / 16) + 7) & ~size_t{7});
    void* chunk = nullptr;
    if (chunkLimit_ != 0) {
      chunk = std::malloc(size);
      if (chunk && chunkLimit_ > 0) --chunkLimit_;
    }
    if (chunk) {
      chunks_.push_back(chunk);
      heapSize_ += size;
      chunkBegin_ = static_cast<char*>(chunk);
      chunkEnd_ = chunkBegin_ + size;
      continue;
    }
    bool found = false;
    // The block found becomes the current chunk and the next pass cuts it: a 64-byte block serves
    // b = 24 with two blocks and leaves 16 bytes.
    for (size_t c = b; c <= kMaxBlock; c += 8) {
      FreeBlock* f = freeLists_[ClassOf(c)];
      if (!f) continue;
      freeLists_[ClassOf(c)] = f->next;
      chunkBegin_ = reinterpret_cast<char*>(f);
      chunkEnd_ = chunkBegin_ + c;
      found = true;
      break;
    }
    if (!found) return false;
  }
}

void* SmallBlockPool::Alloc(size_t n) {
  if (n == 0) return nullptr;
  if (n > kMaxBlock) return std::malloc(n);
  const size_t b = (n + 7) & ~size_t{7};
  // A reference into the table, so the blocks Refill pushes are visible through it.
  FreeBlock*& list = freeLists_[ClassOf(b)];
  if (!list && !Refill(b)) return nullptr;
  FreeBlock* f = list;
  list = f->next;
  return f;
}

void SmallBlockPool::Free(void* p, size_t n) {
  if (!p) return;
  if (n == 0 || n > kMaxBlock) {
    std::free(p);
    return;
  }
  // Blocks carry no size, so n alone picks the list. Neighbouring free blocks are not merged.
  Push((n + 7) & ~size_t{7}, p);
}

void* PoolAlloc(size_t n) {
  if (SmallBlockPool* pool = SmallBlockPool::Current()) return pool->Alloc(n);
  return n == 0 ? nullptr : std::malloc(n);
}

// The pool is looked up again here, so a block must be released under the same pool state in which
// it was obtained.
void PoolFree(void* p, size_t n) {
  if (SmallBlockPool* pool = SmallBlockPool::Current()) {
    pool->Free(p, n);
  } else {
    std::free(p);
  }
}

}  // namespace Vantir
