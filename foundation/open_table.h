// A hash table from keys to 32-bit values kept in one array of (key, value) slots: open addressing,
// linear probing, and removal by moving the later entries of a probe run back into the gap, so that
// no tombstones build up as keys come and go. A key's home slot is taken from the top bits of its
// 64-bit hash. For indexes of many small entries (a node-based map costs a node and a bucket
// pointer each). Not thread-safe.
//
// `Hash` is a function object giving a key's 64-bit hash with well-mixed top bits; the table is at
// most `kMaxLoadPercent` percent full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/cache_fetch.h"

namespace Vantir {

template <typename Key, typename Hash, int kMaxLoadPercent>
class OpenTable {
  static_assert(kMaxLoadPercent > 0 && kMaxLoadPercent < 100, "a probe must always end at a free slot");

 public:
  // The value of a free slot, never kept.
  static constexpr uint32_t kNone = UINT32_MAX;

  // The value kept under `key`, or kNone.
  uint32_t Find(const Key& key) const { return slots_.empty() ? kNone : slots_[SlotOf(key)].value; }

  // Asks for the slot where a probe for `key` begins to be brought into the cache, so that a Find
  // soon after does not wait for memory. Only a hint: nothing is read.
  void Prefetch(const Key& key) const {
    if (slots_.empty()) return;
    FetchBytes(&slots_[Home(key)], sizeof(Slot));
  }

  // Keeps `value` (not kNone) under `key`, replacing the value it had.
  void Insert(const Key& key, uint32_t value) {
    if ((size_ + 1) * 100 > slots_.size() * kMaxLoadPercent) Grow();
    Slot& slot = slots_[SlotOf(key)];
    if (slot.value == kNone) ++size_;
    slot.key = key;
    slot.value = value;
  }

  // Forgets `key`; the value it had, or kNone when it was not kept.
  uint32_t Erase(const Key& key) {
    if (slots_.empty()) return kNone;
    size_t gap = SlotOf(key);
    const uint32_t value = slots_[gap].value;
    if (value == kNone) return kNone;
    --size_;
    const size_t mask = slots_.size() - 1;
    for (size_t next = (gap + 1) & mask; slots_[next].value != kNone; next = (next + 1) & mask) {
      // The entry at `next` may stay when its home lies cyclically after the gap and up to `next`.
      const size_t home = Home(slots_[next].key);
      if (((next - home) & mask) < ((next - gap) & mask)) continue;
      slots_[gap] = slots_[next];
      gap = next;
    }
    slots_[gap] = Slot{};
    return value;
  }

  // Forgets every key and lets the slots go.
  void Clear() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
    shift_ = 64;
  }

  size_t Size() const { return size_; }

 private:
  struct Slot {
    Key key{};
    uint32_t value = kNone;
  };

  size_t Home(const Key& key) const { return size_t(Hash{}(key) >> shift_); }

  // The slot holding `key`, or the free slot that ends its probe. The table is not empty.
  size_t SlotOf(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Home(key);; slot = (slot + 1) & mask) {
      if (slots_[slot].value == kNone || slots_[slot].key == key) return slot;
    }
  }

  // Doubles the slots (16 at first) and places every entry again.
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    shift_ = 64;
    for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.value != kNone) Insert(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots_;  // a power of two in size, or empty
  size_t size_ = 0;
  int shift_ = 64;  // 64 - log2(slots)
};

}  // namespace Vantir
