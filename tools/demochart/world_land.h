// The "world" cell: the land areas of the whole world for small scales, from a TopoJSON topology
// of land polygons (Natural Earth).
#pragma once

#include <string>

#include "tools/fixtures/cell_writer.h"

namespace Vantir::DemoChart {

// Reads the topology at `topoJsonPath` and writes `folder` + "world.vtc"; fills the catalogue
// entry. False with a message on stderr when the source cannot be read or is malformed.
bool WriteWorldCell(const std::string& topoJsonPath, const std::string& folder,
                    TestSupport::CatalogEntrySpec* entry);

}  // namespace Vantir::DemoChart
