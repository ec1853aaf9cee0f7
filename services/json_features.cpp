// The grouped display list of monitored areas.
#include "services/json_features.h"

#include <set>
#include <string>

namespace Vantir::OP {

JsonFeatures& JsonFeatures::Instance() {
  static JsonFeatures features;
  return features;
}

int JsonFeatures::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(list_.size());
}

// Never returns null: an index out of range or an empty slot gives a fresh default feature that is
// not in the list, so changes to it are not kept.
std::shared_ptr<Feature> JsonFeatures::At(int index) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= 0 && size_t(index) < list_.size() && list_[size_t(index)]) return list_[size_t(index)];
  }
  return std::make_shared<Feature>();
}

std::shared_ptr<Feature> JsonFeatures::FindById(int32_t id) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(id);
    if (it != index_.end() && it->second) return it->second;
  }
  return std::make_shared<Feature>();
}

void JsonFeatures::Add(const std::shared_ptr<Feature>& feature) {
  if (!feature) return;
  std::lock_guard<std::mutex> lock(mutex_);
  list_.push_back(feature);
  // A repeated id stays in the list twice, but FindById then gives the later one.
  index_[feature->id] = feature;
}

void JsonFeatures::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  index_.clear();
  list_.clear();
}

void JsonFeatures::BuildGroups() {
  std::vector<std::shared_ptr<Feature>> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = list_;
  }
  // Head entries of an earlier grouping are dropped; fresh ones are made below.
  std::set<std::string> groups;
  // The set drops repeats and sorts, so groups appear in name order, not in the order they were
  // added.
  for (const auto& f : old)
    if (!f->group.empty()) groups.insert(f->group);

  std::vector<std::shared_ptr<Feature>> list;
  std::map<int32_t, std::shared_ptr<Feature>> index;
  auto append = [&](const std::shared_ptr<Feature>& f) {
    list.push_back(f);
    index[f->id] = f;
  };
  auto addHead = [&](const std::string& name, int32_t id) {
    auto head = std::make_shared<Feature>();
    head->isGroupHead = true;
    head->name = name;
    head->id = id;
    append(head);
  };
  auto appendGroup = [&](const std::string& group) {
    int32_t n = 0;
    for (const auto& f : old) {
      // Members keep their earlier relative order and are numbered from 1 within the group; heads
      // are passed over and take no number.
      if (f->isGroupHead || f->group != group) continue;
      f->indexInGroup = ++n;
      append(f);
    }
  };

  bool anyUngrouped = false;
  for (const auto& f : old)
    if (!f->isGroupHead && f->group.empty()) anyUngrouped = true;

  if (!groups.empty()) {
    // Heads get negative ids counting down. Features in groups B, A, none, B become head A (-1)
    // with one member, head B (-2) with two, then the ungrouped head (-3) with one.
    int32_t head = -1;
    for (const std::string& group : groups) {
      addHead(group, head--);
      appendGroup(group);
    }
    if (anyUngrouped) {
      addHead(kUngroupedHeading, head);
      appendGroup(std::string());
    }
  } else {
    // Without any named group the list stays flat, with no heading.
    appendGroup(std::string());
  }

  std::lock_guard<std::mutex> lock(mutex_);
  // List and index are replaced under one lock, so a reader never finds one new and the other old.
  list_ = std::move(list);
  index_ = std::move(index);
}

}  // namespace Vantir::OP
