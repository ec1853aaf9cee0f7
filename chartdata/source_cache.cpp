// The source cache of open spatial layer stores and its link to the chart data manager.
#include "chartdata/source_cache.h"

#include <algorithm>

#include "chartdata/cell_catalog.h"
#include "chartdata/chart_file_problems.h"
#include "foundation/file_system.h"

namespace Vantir {

// Opens chart stores by name from one folder and keeps a limited number open, dropping the least
// recently used. sources_ maps a name to its store, or to null after a failure, while useList_
// holds just the open names, oldest first. OpenChartSource creates the shared cache on first use
// and installs the hooks that let other code query or close it.
SourceCache::SourceCache(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {
  if (!dataFolder_.empty() && dataFolder_.back() != '/' && dataFolder_.back() != '\\') dataFolder_ += '/';
}

SourceCache::~SourceCache() { CloseAll(); }

DataSource* SourceCache::OpenSource(const std::string& name) {
  auto found = sources_.find(name);
  if (found != sources_.end()) {
    if (found->second) {
      auto at = std::find(useList_.begin(), useList_.end(), name);
      // Moves the name to the newest end: using A in [A, B, C] gives [B, C, A].
      if (at != useList_.end()) std::rotate(at, at + 1, useList_.end());
    }
    // A remembered failure returns null here without another attempt or report, until its entry is
    // closed.
    return found->second.get();
  }
  if (!IsPlainChartName(name)) {
    sources_[name] = nullptr;
    return nullptr;
  }
  auto source = std::make_unique<DataSource>();
  const std::string path = dataFolder_ + name + ".vtd";
  if (!source->Open(path)) {
    sources_[name] = nullptr;
    ReportChartFileProblem(path, FileExists(path) ? ChartFileFault::kDamaged : ChartFileFault::kMissing);
    return nullptr;
  }
  ClearChartFileProblem(path);
  // Eviction waits until the new store has opened, so a failed open costs no cached one. Pointers
  // to the evicted store become invalid.
  if (useList_.size() >= kMaxOpenSources) {
    const std::string oldest = useList_.front();
    useList_.erase(useList_.begin());
    sources_.erase(oldest);
  }
  useList_.push_back(name);
  DataSource* result = source.get();
  sources_[name] = std::move(source);
  return result;
}

// Also true for a remembered failure, whose removal lets OpenSource try again.
bool SourceCache::CloseSource(const std::string& name) {
  auto found = sources_.find(name);
  if (found == sources_.end()) return false;
  auto at = std::find(useList_.begin(), useList_.end(), name);
  if (at != useList_.end()) useList_.erase(at);
  sources_.erase(found);
  return true;
}

void SourceCache::CloseAll() {
  sources_.clear();
  useList_.clear();
}

bool SourceCache::HasOpenSource() const {
  for (const auto& [name, source] : sources_) {
    if (source) return true;
  }
  return false;
}

namespace {

std::unique_ptr<SourceCache>& SourceCacheSlot() {
  static std::unique_ptr<SourceCache> slot;
  return slot;
}

}  // namespace

SourceCache* CurrentSourceCache() { return SourceCacheSlot().get(); }

DataSource* OpenChartSource(const CellCatalog& catalog, const CellEntry& entry) {
  std::unique_ptr<SourceCache>& slot = SourceCacheSlot();
  if (!slot) {
    slot = std::make_unique<SourceCache>(catalog.DataFolder());
    SourceCacheHooks hooks;
    // The hooks look the slot up on each call rather than keeping a pointer, because closeAll
    // empties it.
    hooks.hasOpenSource = [] { return SourceCacheSlot() && SourceCacheSlot()->HasOpenSource(); };
    hooks.closeSource = [](const std::string& name) {
      return SourceCacheSlot() && SourceCacheSlot()->CloseSource(name);
    };
    hooks.closeAll = [] { SourceCacheSlot().reset(); };
    SetSourceCacheHooks(std::move(hooks));
  }
  return slot->OpenSource(entry.name);
}

}  // namespace Vantir
