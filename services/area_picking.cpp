// The hit test of monitored areas on the chart.
#include "services/area_picking.h"

#include <cmath>

#include "chartdata/viewport.h"
#include "foundation/shape.h"
#include "services/json_features.h"
#include "services/monitored_area.h"

namespace Vantir {

namespace {

// The screen point in world centimetres (the unit of area vertices) and the pick tolerance in the
// same unit; false for an unusable pixel size.
bool PickPoint(const Viewport& viewport, float pixelSizeMm, float x, float y, PointI* q, double* tolerance) {
  if (!(pixelSizeMm > 0)) return false;
  double mx, my;
  viewport.ScreenToMap(x, y, &mx, &my);
  *q = PointI::FromPointD(PointD{mx * 100, my * 100});
  *tolerance = viewport.PixelsToMetres(kAreaPickToleranceMm / pixelSizeMm) * 100;
  return true;
}

bool Hits(const Feature& area, const PointI& q, double tolerance) {
  if (area.isGroupHead) return false;
  return ShapeView::FromGeometry(uint8_t(area.kind), area.geometry).HitTest(q, tolerance);
}

}  // namespace

std::shared_ptr<Feature> FindAreaAt(const Viewport& viewport, float pixelSizeMm, float x, float y) {
  PointI q;
  double tolerance = 0;
  if (!PickPoint(viewport, pixelSizeMm, x, y, &q, &tolerance)) return nullptr;
  for (const auto& [group, areas] : AreaTables::Instance().Groups()) {
    for (const std::shared_ptr<Feature>& area : areas) {
      if (area && Hits(*area, q, tolerance)) return area;
    }
  }
  return nullptr;
}

int32_t PickFeatureAt(const Viewport& viewport, float pixelSizeMm, float x, float y, std::shared_ptr<Feature>* area) {
  if (area) area->reset();
  PointI q;
  double tolerance = 0;
  if (!PickPoint(viewport, pixelSizeMm, x, y, &q, &tolerance)) return -1;
  const OP::JsonFeatures& list = OP::JsonFeatures::Instance();
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<Feature> entry = list.At(i);
    if (entry && Hits(*entry, q, tolerance)) {
      if (area) *area = std::move(entry);
      return i;
    }
  }
  return -1;
}

}  // namespace Vantir
