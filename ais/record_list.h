// A list of owned target records with an index from MMSI to place in the list: find, find-or-add and
// removal in constant time. Not thread-safe: the target store's mutex guards it.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Vantir {

// Records are appended in order of arrival. Removal moves the last record into the freed place, so
// a walk by index that does not advance after a removal still meets every record once. A record's
// `mmsi` is its key: set when it is added and never changed.
template <typename Key, typename Record>
class RecordList {
 public:
  RecordList() { index_.max_load_factor(1.0f); }

  const std::vector<std::unique_ptr<Record>>& Records() const { return records_; }
  size_t Size() const { return records_.size(); }

  Record* Find(Key key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : records_[it->second].get();
  }

  // The record of `key`, added with `mmsi` set and every other field at its default when absent.
  Record* FindOrAdd(Key key) {
    if (Record* found = Find(key)) return found;
    auto record = std::make_unique<Record>();
    record->mmsi = key;
    records_.push_back(std::move(record));
    index_.emplace(key, records_.size() - 1);
    return records_.back().get();
  }

  // False when absent.
  bool Remove(Key key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    const size_t place = it->second;
    index_.erase(it);
    if (place + 1 != records_.size()) {
      records_[place] = std::move(records_.back());
      index_[Key(records_[place]->mmsi)] = place;
    }
    records_.pop_back();
    return true;
  }

  void Clear() {
    records_.clear();
    index_.clear();
  }

 private:
  std::vector<std::unique_ptr<Record>> records_;
  std::unordered_map<Key, size_t> index_;
};

}  // namespace Vantir
