// A list of owned target records with an index from MMSI to place in the list: find, find-or-add and
// removal in constant time. Not thread-safe: the target store's mutex guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantir {

// Records are appended in order of arrival. Removal moves the last record into the freed place, so
// a walk by index that does not advance after a removal still meets every record once. A record's
// `mmsi` is its key: set when it is added and never changed.
//
// The index is an open-addressed table of (key, place) pairs, eight bytes each, at most three
// quarters full: a store of tens of thousands of ships keeps it in a few hundred kilobytes, where
// a node-based map took some forty bytes a record.
template <typename Key, typename Record>
class RecordList {
  static_assert(sizeof(Key) == 4, "the index keeps 32-bit keys");

 public:
  const std::vector<std::unique_ptr<Record>>& Records() const { return records_; }
  size_t Size() const { return records_.size(); }

  Record* Find(Key key) const {
    const size_t slot = SlotOf(key);
    return slot == kAbsent ? nullptr : records_[slots_[slot].place - 1].get();
  }

  // The record of `key`, added with `mmsi` set and every other field at its default when absent.
  Record* FindOrAdd(Key key) {
    if (Record* found = Find(key)) return found;
    if ((records_.size() + 1) * 4 > slots_.size() * 3) Rehash(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    auto record = std::make_unique<Record>();
    record->mmsi = key;
    records_.push_back(std::move(record));
    size_t slot = Home(key);
    while (slots_[slot].place != 0) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = Slot{key, uint32_t(records_.size())};
    return records_.back().get();
  }

  // False when absent.
  bool Remove(Key key) {
    const size_t slot = SlotOf(key);
    if (slot == kAbsent) return false;
    const size_t place = slots_[slot].place - 1;
    Vacate(slot);
    if (place + 1 != records_.size()) {
      records_[place] = std::move(records_.back());
      slots_[SlotOf(Key(records_[place]->mmsi))].place = uint32_t(place + 1);
    }
    records_.pop_back();
    return true;
  }

  void Clear() {
    records_.clear();
    std::vector<Slot>().swap(slots_);
  }

 private:
  struct Slot {
    Key key;
    uint32_t place;  // place in records_ plus one; 0 marks a free slot
  };
  static constexpr size_t kAbsent = ~size_t(0);
  static constexpr size_t kFirstSlots = 16;

  // Fibonacci hashing: the top bits of the key times 2^64 / phi, so that runs of MMSIs spread.
  size_t Home(Key key) const {
    return size_t((uint64_t(uint32_t(key)) * 0x9E3779B97F4A7C15ull) >> shift_) & (slots_.size() - 1);
  }

  size_t SlotOf(Key key) const {
    if (slots_.empty()) return kAbsent;
    for (size_t slot = Home(key);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].place == 0) return kAbsent;
      if (slots_[slot].key == key) return slot;
    }
  }

  // Frees a slot and moves back the entries of the run after it that may not stay behind the gap,
  // so that every entry stays reachable from its home without tombstones.
  void Vacate(size_t gap) {
    const size_t mask = slots_.size() - 1;
    for (size_t next = (gap + 1) & mask; slots_[next].place != 0; next = (next + 1) & mask) {
      const size_t home = Home(slots_[next].key);
      // The entry at `next` may stay when its home lies cyclically after the gap and up to `next`.
      if (((next - home) & mask) < ((next - gap) & mask)) continue;
      slots_[gap] = slots_[next];
      gap = next;
    }
    slots_[gap].place = 0;
  }

  void Rehash(size_t slots) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(slots, Slot{Key(), 0});
    shift_ = 64;
    for (size_t n = slots; n > 1; n >>= 1) --shift_;
    for (const Slot& s : old) {
      if (s.place == 0) continue;
      size_t slot = Home(s.key);
      while (slots_[slot].place != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = s;
    }
  }

  std::vector<std::unique_ptr<Record>> records_;
  std::vector<Slot> slots_;  // a power of two in size, or empty
  int shift_ = 64;           // 64 - log2(slots)
};

}  // namespace Vantir
