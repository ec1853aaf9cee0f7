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
// a walk by index that does not advance after a removal still meets every record once. A walk that
// lets the guarding mutex go between its steps cannot tell that way: a removal behind it moves a
// record it has not met into a place it has passed. Such a walk opens a log of the removals first
// (OpenLog), reads what was removed and moved since its last step (RemovalsSince), and closes the
// log when it is done (RecordWalk does all this). A record's `mmsi` is its key: set when it is added
// and never changed.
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

  // The place of `key`'s record, or kNoPlace.
  static constexpr uint32_t kNoPlace = UINT32_MAX;
  uint32_t PlaceOf(Key key) const { return index_.Find(key); }

  // False when absent.
  bool Remove(Key key) {
    const uint32_t place = index_.Erase(key);
    if (place == Index::kNone) return false;
    Removal removal{key, key, place, place};
    if (place + 1 != records_.size()) {
      records_[place] = std::move(records_.back());
      removal.moved = Key(records_[place]->mmsi);
      removal.from = uint32_t(records_.size() - 1);
      index_.Insert(removal.moved, place);
    }
    records_.pop_back();
    if (logs_ != 0) log_.push_back(removal);
    return true;
  }

  void Clear() {
    if (logs_ != 0) log_.push_back(Removal{Key{}, Key{}, kNoPlace, kNoPlace});
    records_.clear();
    index_.Clear();
  }

  // One removal: `removed` left place `at`; when it was not the last record, the last one (`moved`)
  // went from place `from` into `at` (else `moved` is `removed` and `from` is `at`). A Clear is
  // logged as one removal with `at` kNoPlace.
  struct Removal {
    Key removed, moved;
    uint32_t at, from;
  };
  // Removals are logged while at least one log is open: OpenLog gives the count of removals so far,
  // from which RemovalsSince calls visit(removal) for each one made since, oldest first, and gives
  // the count to go on from. Every OpenLog is matched by one CloseLog; the log is emptied once the
  // last one closes. Under the guarding mutex, like everything else; const because a log does not
  // change the records.
  uint64_t OpenLog() const {
    ++logs_;
    return logged_ + log_.size();
  }
  void CloseLog() const {
    if (logs_ == 0 || --logs_ != 0) return;
    logged_ += log_.size();
    log_.clear();
    if (log_.capacity() > kKeptLogCapacity) log_.shrink_to_fit();
  }
  template <class Visit>
  uint64_t RemovalsSince(uint64_t count, Visit visit) const {
    for (uint64_t i = count < logged_ ? 0 : count - logged_; i < log_.size(); ++i) visit(log_[size_t(i)]);
    return logged_ + log_.size();
  }

 private:
  // Fibonacci hashing: the key times 2^64 / phi, whose top bits the table takes, so that runs of
  // MMSIs spread.
  struct KeyHash {
    uint64_t operator()(Key key) const { return uint64_t(uint32_t(key)) * 0x9E3779B97F4A7C15ull; }
  };
  using Index = OpenTable<Key, KeyHash, 75>;

  static constexpr size_t kKeptLogCapacity = 256;

  std::vector<std::unique_ptr<Record>> records_;
  Index index_;
  mutable std::vector<Removal> log_;
  mutable uint64_t logged_ = 0;  // removals before log_[0]
  mutable int32_t logs_ = 0;     // logs open
};

}  // namespace Vantir
