// A walk over the records of a RecordList in steps of places, the list's guarding mutex let go
// between steps, that meets every record staying in the list through the walk exactly once.
//
// Step n reads places [n * stepPlaces, (n + 1) * stepPlaces) as they stand when it is taken; steps
// may be taken in any order (the ship layer's workers take the runs of a walk out of order), one at
// a time under the mutex. Between two steps a removal may move the last record into a place of a
// step already taken, where the walk would never meet it, or move a record already met into a step
// still to come, where it would be met twice. So each step first reads the removals since the step
// before (the list's log, open from Open to Close): a record moved into a taken step before it was
// met is owed, and met at once by the step that finds it so; a record moved into a step to come
// after it was met is passed over there (Met). Records added during the walk may be met or not.
//
// Not thread-safe: every call under the list's guarding mutex.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ais/record_list.h"

namespace Vantir {

template <typename Key, typename Record>
class RecordWalk {
 public:
  using List = RecordList<Key, Record>;

  RecordWalk() = default;
  RecordWalk(const RecordWalk&) = delete;
  RecordWalk& operator=(const RecordWalk&) = delete;

  // Starts a walk over `list` (which must outlive it) in steps of `stepPlaces` places.
  void Open(const List& list, size_t stepPlaces) {
    Close();
    list_ = &list;
    stepPlaces_ = std::max<size_t>(1, stepPlaces);
    logged_ = list.OpenLog();
    taken_.clear();
    moved_.clear();
  }
  // Ends the walk; nothing when none is open.
  void Close() {
    if (list_ != nullptr) list_->CloseLog();
    list_ = nullptr;
  }
  bool IsOpen() const { return list_ != nullptr; }

  // Before step `step` reads its places: takes the removals since the step before and calls
  // owed(place) for each record now at `place`, in a step already taken, that the walk has not met;
  // it counts as met once this returns.
  template <class Owed>
  void BeginStep(Owed owed) {
    logged_ = list_->RemovalsSince(logged_, [this](const typename List::Removal& removal) { Take(removal); });
    for (size_t i = 0; i < moved_.size();) {
      if (moved_[i].met) {
        ++i;
        continue;
      }
      const uint32_t place = list_->PlaceOf(moved_[i].key);
      moved_[i] = moved_.back();
      moved_.pop_back();
      if (place != List::kNoPlace) owed(size_t(place));
    }
  }
  // Whether the record of `key`, found at a place of the step being read, was met before in
  // another place: it is passed over.
  bool Met(Key key) const {
    if (moved_.empty()) return false;
    const Moved* found = Find(key);
    return found != nullptr && found->met;
  }
  // After step `step` has read its places.
  void EndStep(size_t step) {
    if (taken_.size() <= step) taken_.resize(step + 1, false);
    taken_[step] = true;
  }

 private:
  // A record whose place says wrongly whether the walk met it: met, yet in a step to come, or not
  // met, yet in a step taken.
  struct Moved {
    Key key;
    bool met;
  };

  bool Taken(uint32_t place) const {
    const size_t step = place / stepPlaces_;
    return step < taken_.size() && taken_[step];
  }
  Moved* Find(Key key) {
    for (Moved& m : moved_)
      if (m.key == key) return &m;
    return nullptr;
  }
  const Moved* Find(Key key) const { return const_cast<RecordWalk*>(this)->Find(key); }
  void Forget(Key key) {
    if (Moved* m = Find(key)) {
      *m = moved_.back();
      moved_.pop_back();
    }
  }

  void Take(const typename List::Removal& removal) {
    if (removal.at == List::kNoPlace) {  // the list was emptied
      moved_.clear();
      return;
    }
    if (removal.moved == removal.removed) {  // the last record went, nothing moved
      Forget(removal.removed);
      return;
    }
    Forget(removal.removed);
    const Moved* known = Find(removal.moved);
    const bool met = known != nullptr ? known->met : Taken(removal.from);
    Forget(removal.moved);
    // The walk's plain rule from here on: a record in a taken step is met, one in a step to come
    // is not. Only a record it does not hold for is kept.
    if (met != Taken(removal.at)) moved_.push_back(Moved{removal.moved, met});
  }

  const List* list_ = nullptr;
  size_t stepPlaces_ = 1;
  uint64_t logged_ = 0;
  std::vector<bool> taken_;
  // Few: only records moved by removals during the walk.
  std::vector<Moved> moved_;
};

}  // namespace Vantir
