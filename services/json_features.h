// JsonFeatures: the process-wide display list of monitored areas (group head entries and areas, in
// display order) with its id index, as the monitored-area panel fills it and the chart's
// selected-area layer reads it.
//
// Threads: the writers (Clear, Add, BuildGroups) run on the user-interface thread; the readers may
// also run on the render thread. One mutex guards the list and the index; the readers hand out shared
// references, so an entry stays alive while it is drawn even when the list is rebuilt meanwhile. The
// records themselves are shared with AreaTables and are not changed after they were parsed, except
// for indexInGroup, which BuildGroups renumbers (the render thread does not read it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "services/monitored_area.h"

namespace Vantir::OP {

class JsonFeatures {
 public:
  static JsonFeatures& Instance();
  virtual ~JsonFeatures() = default;

  int Count() const;
  // The entry at `index`; a new default Feature (id 0, kind 0) outside the list.
  std::shared_ptr<Feature> At(int index) const;
  // The indexed entry; a new default Feature when the id is not indexed.
  std::shared_ptr<Feature> FindById(int32_t id) const;
  void Add(const std::shared_ptr<Feature>& feature);
  void Clear();
  // Regroups the list: a head entry (negative id) per group in name order, each followed by its
  // areas numbered from 1, then a "未分组" head with the areas that have no group.
  void BuildGroups();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Feature>> list_;
  std::map<int32_t, std::shared_ptr<Feature>> index_;
};

// The heading of the areas without a group.
inline constexpr char kUngroupedHeading[] = "未分组";

}  // namespace Vantir::OP
