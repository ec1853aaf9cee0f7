// A list of owned target records with an index from MMSI to place in the list: find, find-or-add and
// removal in constant time. Not thread-safe: the target store's mutex guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/open_table.h"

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
    const uint32_t place = index_.Find(key);
    return place == Index::kNone ? nullptr : records_[place].get();
  }

  // The record of `key`, added with `mmsi` set and every other field at its default when absent.
  Record* FindOrAdd(Key key) {
    if (Record* found = Find(key)) return found;
    auto record = std::make_unique<Record>();
    record->mmsi = key;
    records_.push_back(std::move(record));
    index_.Insert(key, uint32_t(records_.size() - 1));
    return records_.back().get();
  }

  // False when absent.
  bool Remove(Key key) {
    const uint32_t place = index_.Erase(key);
    if (place == Index::kNone) return false;
    if (place + 1 != records_.size()) {
      records_[place] = std::move(records_.back());
      index_.Insert(Key(records_[place]->mmsi), place);
    }
    records_.pop_back();
    return true;
  }

  void Clear() {
    records_.clear();
    index_.Clear();
  }

 private:
  // Fibonacci hashing: the key times 2^64 / phi, whose top bits the table takes, so that runs of
  // MMSIs spread.
  struct KeyHash {
    uint64_t operator()(Key key) const { return uint64_t(uint32_t(key)) * 0x9E3779B97F4A7C15ull; }
  };
  using Index = OpenTable<Key, KeyHash, 75>;

  std::vector<std::unique_ptr<Record>> records_;
  Index index_;
};

}  // namespace Vantir
