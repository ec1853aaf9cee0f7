// The invented demo harbour: an island with a harbour on its east side, in three cells of
// different scales (overview about 1:200,000, approach about 1:50,000, harbour about 1:10,000).
#pragma once

#include <string>
#include <vector>

#include "tools/fixtures/cell_writer.h"

namespace Vantir::DemoChart {

// Writes the three cells into `folder` (ending in '/') and returns their catalogue entries.
bool WriteDemoHarbour(const std::string& folder, std::vector<TestSupport::CatalogEntrySpec>* entries);

}  // namespace Vantir::DemoChart
