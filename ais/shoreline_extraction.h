// The edges a ship can touch, taken from one chart cell: every edge of the line and area features of
// land areas, shoreline constructions, floating docks and pontoons, as loose polylines in map
// centimetres. The docking distances of the own-ship layer measure against them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantir {

class CellCatalog;
struct CellEntry;

// The shoreline edges of one cell. Polyline i is the partSizes[i] points that follow those of the
// polylines before it; every polyline has at least two points. Owned by the shoreline cache once
// stored there; `inUse` is guarded by the cache's mutex.
struct ShorelineEntry {
  std::vector<int32_t> partSizes;
  std::vector<int32_t> points;  // x, y pairs, map centimetres
  int32_t inUse = 0;
};

// S-57 object classes whose edges are shorelines.
constexpr uint32_t kLandAreaClass = 71;  // LNDARE
constexpr uint32_t kShorelineConstructionClass = 122;  // SLCONS
constexpr uint32_t kFloatingDockClass = 57;  // FLODOC
constexpr uint32_t kPontoonClass = 95;  // PONTON

// Reads the shoreline edges of `cell` through the catalogue's open-cell cache, on the thread that
// uses that cache. Null when the cell cannot be opened. Each edge is read once however many features
// share it; geometry records that cannot be read, edges that do not lie inside the file and edges of
// fewer than two points are skipped.
std::unique_ptr<ShorelineEntry> BuildShorelines(CellCatalog& catalog, const CellEntry& cell);

}  // namespace Vantir
