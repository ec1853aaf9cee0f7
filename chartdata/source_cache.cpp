// The source cache of open spatial layer stores and its link to the chart data manager.
#include "chartdata/source_cache.h"

#include <algorithm>

#include "chartdata/cell_catalog.h"

namespace Vantir {

SourceCache::SourceCache(std::string data_folder) : data_folder_(std::move(data_folder)) {
  if (!data_folder_.empty() && data_folder_.back() != '/' && data_folder_.back() != '\\') data_folder_ += '/';
}

SourceCache::~SourceCache() { CloseAll(); }

DataSource* SourceCache::OpenSource(const std::string& name) {
  auto found = sources_.find(name);
  if (found != sources_.end()) {
    if (found->second) {
      auto at = std::find(use_list_.begin(), use_list_.end(), name);
      if (at != use_list_.end()) std::rotate(at, at + 1, use_list_.end());
    }
    return found->second.get();
  }
  auto source = std::make_unique<DataSource>();
  if (!source->Open(data_folder_ + name + ".vtd")) {
    sources_[name] = nullptr;
    return nullptr;
  }
  if (use_list_.size() >= kMaxOpenSources) {
    const std::string oldest = use_list_.front();
    use_list_.erase(use_list_.begin());
    sources_.erase(oldest);
  }
  use_list_.push_back(name);
  DataSource* result = source.get();
  sources_[name] = std::move(source);
  return result;
}

bool SourceCache::CloseSource(const std::string& name) {
  auto found = sources_.find(name);
  if (found == sources_.end()) return false;
  auto at = std::find(use_list_.begin(), use_list_.end(), name);
  if (at != use_list_.end()) use_list_.erase(at);
  sources_.erase(found);
  return true;
}

void SourceCache::CloseAll() {
  sources_.clear();
  use_list_.clear();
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
