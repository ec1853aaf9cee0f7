// Feeds the data folder's chart tables as the chart data manager reads them: the first byte picks
// the cell catalogue "cells.cat" (read, then its quadtree built and queried) or the open-cell
// cache's tables, the scale minimums "global.smc" and the feature suppression tables "global.ftb".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "chartdata/cell_cache.h"
#include "chartdata/cell_catalog.h"
#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "fuzz_files.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A catalogue record of 59 bytes becomes an entry with its name, a
// map node and a quadtree slot; a suppression table record of 20 bytes a map node with its 12 kept bytes.
// Measured 5 per byte at the most (scale minimum records of 9 bytes, one map node each).
constexpr FuzzBound::Ratios kBound{.single = 4, .held = 8};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const Vantir::Mercator projection;
  const uint8_t pick = data[0] % 3;
  ++data;
  --size;
  if (pick == 0) {
    FuzzFiles::Write("cells.cat", data, size);
    const FuzzBound::Scope bound(size, kBound);
    Vantir::CellCatalog catalog(FuzzFiles::Folder());
    if (catalog.Load()) {
      catalog.BuildIndex();
      std::vector<const Vantir::CellEntry*> cells;
      catalog.CollectIntersecting(catalog.Root(), Vantir::RectD{-2e7, -2e7, 2e7, 2e7}, &cells);
    }
    FuzzFiles::Remove("cells.cat");
    return 0;
  }
  const char* name = pick == 1 ? "global.smc" : "global.ftb";
  FuzzFiles::Write(name, data, size);
  const FuzzBound::Scope bound(size, kBound);
  Vantir::CellCache cache(FuzzFiles::Folder(), &projection);
  cache.LoadTables(pick == 1, pick == 2);
  FuzzFiles::Remove(name);
  return 0;
}
