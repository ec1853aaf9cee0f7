// The region tools' shared state that the query-area layer draws: the polygon being drawn by the
// region statistics panel (while the panel is open) and the query rectangle of the region tools.
// Written on the user-interface thread; read by the layer there too; a mutex keeps readers on other
// threads safe.
#pragma once

#include <mutex>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir::OP {

struct RegionQuery {
  bool polygonMode = false;          // the region statistics panel is open
  std::vector<PointD> polygon;       // longitude, latitude in degrees
  RectD rect{0, 0, 0, 0};            // two longitude/latitude corners; all 0 when unset
};

RegionQuery GetRegionQuery();
void SetRegionQuery(const RegionQuery& query);

}  // namespace Vantir::OP
