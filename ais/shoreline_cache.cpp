// The shoreline cache of the cells around the own ship.
#include "ais/shoreline_cache.h"

#include <algorithm>

#include "ais/own_ship.h"

namespace Vantir {

namespace {

// Keeps the built shorelines of recently used cells, so that a cell is not rebuilt while it is
// held. Refresh finds the topmost cell under the own ship and builds its entry if missing; readers
// borrow entries with Acquire and give them back with Release. The map and the use order are
// guarded by one mutex and change together, and an entry in use is passed over when room is made.
constexpr uint8_t kCompiledCell = 0;

// The edges are inclusive, so a point on a border shared by two cells lies in both.
bool Contains(const CellEntry& e, double x, double y) { return e.x1 <= x && x <= e.x2 && e.y1 <= y && y <= e.y2; }

}  // namespace

std::optional<CellEntry> FindCellAt(const CellCatalog& catalog, double x, double y) {
  const CellEntry* top = nullptr;
  for (const auto& [name, entry] : catalog.Entries()) {
    if (!entry || entry->type != kCompiledCell || !Contains(*entry, x, y)) continue;
    // Keeps whichever cell draws later, so the result is the one on top where cells overlap.
    if (!top || CellDrawsBefore(*top, *entry)) top = entry.get();
  }
  if (!top) return std::nullopt;
  return *top;
}

ShorelineCache& ShorelineCache::Instance() {
  static ShorelineCache* cache = new ShorelineCache(&CellCatalog::Instance());  // lives until process exit
  return *cache;
}

void ShorelineCache::Refresh() {
  OwnShip& own = OwnShip::Instance();
  if (own.source.load() != OwnShip::kSourceAis) return;
  int32_t lat, lon;
  double x, y;
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    lat = own.record.lat;
    lon = own.record.lon;
    x = own.record.x;
    y = own.record.y;
  }
  if (!IsValidPositionE6(lon, lat)) return;
  const std::optional<CellEntry> cell = FindCellAt(*catalog_, x, y);
  if (!cell) return;
  if (Holds(cell->name)) return;
  // Only Refresh inserts, and it runs on one thread: nobody adds this cell meanwhile.
  std::unique_ptr<ShorelineEntry> entry = BuildShorelines(*catalog_, *cell);
  if (!entry) return;
  // Locked only after the build, so readers are not held up while shorelines are being made.
  std::lock_guard<std::mutex> lock(mutex_);
  if (byCell_.count(cell->name) != 0) return;  // never replace an entry someone may be reading
  TrimLocked();
  byCell_.emplace(cell->name, std::move(entry));
  order_.push_back(cell->name);
}

// Pair each non-null result with one Release; until then inUse keeps trimming from freeing the
// entry.
const ShorelineEntry* ShorelineCache::Acquire(const std::string& cellName) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byCell_.find(cellName);
  if (it == byCell_.end()) return nullptr;
  MoveToBack(cellName);
  ++it->second->inUse;
  return it->second.get();
}

void ShorelineCache::Release(const ShorelineEntry* entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [name, owned] : byCell_) {
    if (owned.get() != entry) continue;
    if (owned->inUse > 0) --owned->inUse;
    break;
  }
  // An entry that could not be dropped while in use may go now, so the caller must not touch it
  // after Release.
  TrimLocked();
}

void ShorelineCache::Trim() {
  std::lock_guard<std::mutex> lock(mutex_);
  TrimLocked();
}

// Drops at most one entry, the least recently used that nobody holds, once kKeptCells are present.
// Refresh calls it before inserting, which keeps the size at kKeptCells; if every entry is in use,
// none goes and the cache grows past that.
void ShorelineCache::TrimLocked() {
  if (byCell_.size() < kKeptCells) return;
  for (auto it = order_.begin(); it != order_.end(); ++it) {
    auto found = byCell_.find(*it);
    if (found != byCell_.end() && found->second->inUse > 0) continue;
    if (found != byCell_.end()) byCell_.erase(found);
    order_.erase(it);
    return;
  }
}

void ShorelineCache::MoveToBack(const std::string& cellName) {
  order_.remove(cellName);
  order_.push_back(cellName);
}

void ShorelineCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  byCell_.clear();
  order_.clear();
}

size_t ShorelineCache::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return byCell_.size();
}

bool ShorelineCache::Holds(const std::string& cellName) {
  std::lock_guard<std::mutex> lock(mutex_);
  return byCell_.count(cellName) != 0;
}

void ClearShipLayerCache() { ShorelineCache::Instance().Clear(); }

}  // namespace Vantir
