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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const Vantir::Mercator projection;
  const uint8_t pick = data[0] % 3;
  ++data;
  --size;
  if (pick == 0) {
    FuzzFiles::Write("cells.cat", data, size);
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
  Vantir::CellCache cache(FuzzFiles::Folder(), &projection);
  cache.LoadTables(pick == 1, pick == 2);
  FuzzFiles::Remove(name);
  return 0;
}
