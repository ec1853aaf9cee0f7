// The source cache: the spatial layer stores (".vtd" chart sources) kept open for the chart view,
// at most ten at a time, the least recently used closed first. The chart data manager reaches it
// through its source-cache hooks, which the cache registers when it is first created.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/data_source.h"

namespace Vantir {

class CellCatalog;
struct CellEntry;

// Owns every store in its map. No lock: used on the render thread, and changed from elsewhere only
// while the render thread is paused.
class SourceCache {
 public:
  static constexpr size_t kMaxOpenSources = 10;

  // `dataFolder` gets a trailing '/' when it has none.
  explicit SourceCache(std::string dataFolder);
  ~SourceCache();
  SourceCache(const SourceCache&) = delete;
  SourceCache& operator=(const SourceCache&) = delete;

  // The cached store, or the store opened from data folder + name + ".vtd" (null for a name that is
  // not a plain file name, IsPlainChartName). A name that failed to open stays failed (null, without touching the disk again) until it is closed or the cache is
  // emptied.
  DataSource* OpenSource(const std::string& name);
  // Closes one named store; true when the name had an entry (open or failed).
  bool CloseSource(const std::string& name);
  // Closes every store and empties the map and the use list.
  void CloseAll();
  bool HasOpenSource() const;

  const std::string& DataFolder() const { return dataFolder_; }
  size_t EntryCount() const { return sources_.size(); }
  // Names of the open stores, least recently used first.
  const std::vector<std::string>& UseList() const { return useList_; }

 private:
  std::string dataFolder_;
  std::map<std::string, std::unique_ptr<DataSource>> sources_;  // null: failed to open
  std::vector<std::string> useList_;
};

// The manager's store for a catalogue entry (entries of type 1): the process-wide source cache is
// created on the manager's data folder on first use and deleted by CellCatalog::CloseSourceCache.
// Null when the store cannot be opened.
DataSource* OpenChartSource(const CellCatalog& catalog, const CellEntry& entry);
// The process-wide source cache; null until OpenChartSource creates it.
SourceCache* CurrentSourceCache();

}  // namespace Vantir
