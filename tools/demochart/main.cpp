// demochart_gen: writes the demo harbour cells, the "world" cell and their catalogue "cells.cat".
// Usage: demochart_gen <output folder> <land TopoJSON>. The output is deterministic.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/s57_catalogue.h"
#include "presentation/presentation_library.h"
#include "tools/fixtures/le_bytes.h"
#include "tools/demochart/demo_harbour.h"
#include "tools/demochart/world_land.h"

// Runs in a fixed order: the presentation library and the object catalogue are loaded, the two
// cell writers each fill in catalogue entries, and the catalogue made of those entries is written
// last. A failed step ends the run before "cells.cat" is touched. Exit code 2 means wrong usage, 1
// a failed step.
int main(int argc, char** argv) {
  using namespace Vantir;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <land TopoJSON>\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  // File names are appended directly to the folder. An empty argument stays empty, so the files go
  // to the current directory, not to "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  auto lib = std::make_unique<PresentationLibrary>();
  if (!LoadEmbeddedPresentationLibrary(*lib)) {
    std::fprintf(stderr, "cannot load the presentation library\n");
    return 1;
  }
  SetProcessPresentationLibrary(std::move(lib));
  if (!LoadObjectCatalogue()) {
    std::fprintf(stderr, "cannot load the object catalogue\n");
    return 1;
  }
  std::vector<TestSupport::CatalogEntrySpec> entries;
  TestSupport::CatalogEntrySpec world;
  // Prints its own message on failure, so none is added here.
  if (!DemoChart::WriteWorldCell(argv[2], folder, &world)) return 1;
  entries.push_back(world);
  if (!DemoChart::WriteDemoHarbour(folder, &entries)) {
    std::fprintf(stderr, "cannot write the demo harbour\n");
    return 1;
  }
  if (!TestSupport::WriteFileBytes(folder + "cells.cat", TestSupport::CellCatalogBytes(entries))) {
    std::fprintf(stderr, "cannot write cells.cat\n");
    return 1;
  }
  return 0;
}
