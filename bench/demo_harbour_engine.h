// The chart engine of the benchmarks that draw the demo harbour: started once per process, on the
// demo charts' catalogue.
#pragma once

#include "chartdata/cell_catalog.h"
#include "render/tiles/small_block_pool.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir::Bench {

// False when the demo harbour's charts cannot be loaded.
inline bool StartDemoHarbourEngine() {
  static const bool started = [] {
    if (!TestSupport::EnsureChartEngine()) return false;
    SmallBlockPool::Start();
    CellCatalog::Instance().SetDataFolder(TestSupport::DemoChartFolder());
    return CellCatalog::Instance().Load();
  }();
  return started;
}

}  // namespace Vantir::Bench
