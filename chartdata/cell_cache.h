// The open-cell cache (at most 20 cells, least recently used closed first) with the global
// scale-minimum table "global.smc" and the feature suppression tables "global.ftb".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chartdata/feature_links.h"
#include "chartdata/mercator.h"

namespace Vantir {

class VTCFile;

// {object-class code, primitive} -> scale minimum (>= 1 a denominator, 0 no limit, < 0 hidden).
using ScaleMinimumMap = std::unordered_map<uint64_t, int32_t>;
inline uint64_t ScaleMinimumKey(int32_t objectCode, uint8_t primitive) {
  return (uint64_t(uint32_t(objectCode)) << 8) | primitive;
}

// The display settings' user overrides of scale minimums, copied over the file's values. The
// presentation library registers the source at start-up; without one there are no overrides.
using ScaleOverrideSource = std::function<void(ScaleMinimumMap*)>;
void SetScaleOverrideSource(ScaleOverrideSource source);

// Rewrites the scale minimums of a freshly opened cell from the table, corrected for the latitude
// of the cell's centre with the given projection.
void ApplyScaleMinimums(const ScaleMinimumMap& table, const Mercator& projection, VTCFile* cell);

// Owns every open cell. No lock: used on the render thread, changed from elsewhere only while the
// render thread is paused.
class CellCache {
 public:
  static constexpr size_t kMaxOpenCells = 20;

  // `dataFolder` ends with a separator; `projection` must outlive the cache.
  CellCache(std::string dataFolder, const Mercator* projection);
  ~CellCache();
  CellCache(const CellCache&) = delete;
  CellCache& operator=(const CellCache&) = delete;

  // The cached cell, or the cell opened from data folder + name + ".vtc"; null for a cell that
  // cannot be opened or whose name is not a plain file name (IsPlainChartName), remembered as
  // failed until the cache is emptied.
  VTCFile* OpenCell(const std::string& name);
  // Closes every cell, then reloads the tables the flags name.
  void LoadTables(bool reloadScaleMinimums, bool reloadSuppression);
  // Closes one named cell; true when the name had an entry (open or failed).
  bool CloseCell(const std::string& name);
  bool HasOpenCell() const;
  size_t EntryCount() const { return cells_.size(); }
  const std::vector<std::string>& UseList() const { return useList_; }
  const ScaleMinimumMap& ScaleMinimums() const { return scaleMinimums_; }
  const FeatureLinkTables& SuppressionTables() const { return tables_; }

 private:
  void CloseAll();

  std::string dataFolder_;
  const Mercator* projection_;
  std::map<std::string, std::unique_ptr<VTCFile>> cells_;  // null for a cell that failed to open
  std::vector<std::string> useList_;                       // least recently used first
  ScaleMinimumMap scaleMinimums_;
  FeatureLinkTables tables_;
};

}  // namespace Vantir
