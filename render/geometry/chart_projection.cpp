// The engine's projection and ellipsoid.
#include "render/geometry/chart_projection.h"

#include "chartdata/cell_catalog.h"

namespace Vantir {

const Mercator& ChartProjection() { return CellCatalog::Instance().Projection(); }

const Ellipsoid& ChartEllipsoid() { return CellCatalog::Instance().ReferenceEllipsoid(); }

}  // namespace Vantir
