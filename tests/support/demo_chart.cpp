// Demo chart location and chart engine set-up for tests and benchmarks.
#include "tests/support/demo_chart.h"

#include <cstdlib>
#include <memory>

#include "chartdata/mercator.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/csp_table.h"
#include "presentation/presentation_library.h"
#include "presentation/style_record.h"

namespace Vantir::TestSupport {

// Finds the demo charts and prepares the process-wide objects needed to draw them. The root folder
// comes from the environment, else from the compiled-in path, else from the working directory.
std::string DemoChartFolder() {
  const char* root = std::getenv("CORVANE_SOURCE_DIR");
#ifdef CORVANE_SOURCE_ROOT
  if (!root) root = CORVANE_SOURCE_ROOT;
#endif
  return std::string(root ? root : ".") + "/resources/charts/";
}

PointD DemoHarbourPoint(double east, double north) {
  Mercator mercator;
  PointD p;
  mercator.Forward(124.5, 29.0, &p.x, &p.y);
  // The offsets are added after projection, so they count in map metres.
  return PointD{p.x + east, p.y + north};
}

bool EnsureChartEngine() {
  if (!ProcessPresentationLibrary()) {
    auto lib = std::make_unique<PresentationLibrary>();
    if (!LoadEmbeddedPresentationLibrary(*lib)) return false;
    // The library is handed over only once loaded, so after a failure a later call tries again.
    SetProcessPresentationLibrary(std::move(lib));
  }
  if (S57Catalogue::Instance().ObjectClasses().empty() && !LoadObjectCatalogue()) return false;
  InitCspSymbolTable();
  InstallCellStyleTableBuilder();
  return true;
}

}  // namespace Vantir::TestSupport
