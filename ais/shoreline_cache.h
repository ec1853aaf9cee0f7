// The shoreline edges of the few chart cells around the own ship, extracted once per cell and kept
// for the docking distances of the own-ship layer. The ship layer (render thread) calls Refresh at
// every frame and at every refresh time of the view, which adds the cell under the own ship when the
// own ship comes from its AIS reports; readers on any thread borrow an entry with Acquire and give it back with Release.
//
// Entries are keyed by the cell's name, so that a reloaded catalogue (whose entries are new objects)
// still finds them. At most three are kept unless every older one is borrowed at the time; a
// borrowed entry is never freed. One mutex guards the map, the order and the borrow counts; it is
// never held while a cell is read, nor together with OwnShip::mutex.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "ais/shoreline_extraction.h"
#include "chartdata/cell_catalog.h"

namespace Vantir {

// The compiled chart cell drawn on top at a map point (extent edges included); none when no cell of
// the catalogue covers it. A copy: the catalogue may be reloaded meanwhile.
std::optional<CellEntry> FindCellAt(const CellCatalog& catalog, double x, double y);

class ShorelineCache {
 public:
  static constexpr size_t kKeptCells = 3;

  // The process-wide cache over the process-wide catalogue.
  static ShorelineCache& Instance();
  // A cache over another catalogue (not owned; tests).
  explicit ShorelineCache(CellCatalog* catalog) : catalog_(catalog) {}
  ShorelineCache(const ShorelineCache&) = delete;
  ShorelineCache& operator=(const ShorelineCache&) = delete;

  // Makes sure the cell under the own ship has an entry (at most one cell is read per call). Does
  // nothing unless the own ship comes from its AIS reports with a valid position inside a cell.
  void Refresh();

  // Borrows the entry of a cell (moving it to the back of the eviction order); null when the cell
  // has none. The entry stays valid until it is given back with Release.
  const ShorelineEntry* Acquire(const std::string& cellName);
  // Gives a borrowed entry back and evicts one entry when the cache is over its size.
  void Release(const ShorelineEntry* entry);
  // Evicts at most one entry: the oldest that nobody borrows, when three or more are kept.
  void Trim();
  // Frees every entry (at shut-down, when nobody borrows any).
  void Clear();

  size_t Size();
  bool Holds(const std::string& cellName);
  CellCatalog& Catalog() { return *catalog_; }

 private:
  void TrimLocked();
  void MoveToBack(const std::string& cellName);

  CellCatalog* catalog_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<ShorelineEntry>> byCell_;
  std::list<std::string> order_;  // every cached cell once, oldest first
};

// Frees the process-wide cache's entries; the shut-down sequence calls it once.
void ClearShipLayerCache();

}  // namespace Vantir
