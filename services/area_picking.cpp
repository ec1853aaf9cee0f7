// The hit test of monitored areas on the chart.
#include "services/area_picking.h"

#include <cmath>

#include "chartdata/viewport.h"
#include "foundation/shape.h"
#include "services/monitored_area.h"

namespace Vantir {

std::shared_ptr<Feature> FindAreaAt(const Viewport& viewport, float pixelSizeMm, float x, float y) {
  if (!(pixelSizeMm > 0)) return nullptr;
  double mx, my;
  viewport.ScreenToMap(x, y, &mx, &my);
  // Area vertices are world centimetres.
  const PointI q = PointI::FromPointD(PointD{mx * 100, my * 100});
  const double tolerance = viewport.PixelsToMetres(kAreaPickToleranceMm / pixelSizeMm) * 100;
  for (const auto& [group, areas] : AreaTables::Instance().Groups()) {
    for (const std::shared_ptr<Feature>& area : areas) {
      if (!area || area->isGroupHead) continue;
      const ShapeView shape = ShapeView::FromGeometry(uint8_t(area->kind), area->geometry);
      if (shape.HitTest(q, tolerance)) return area;
    }
  }
  return nullptr;
}

}  // namespace Vantir
