// The engine's projection and ellipsoid, taken from the chart catalogue.
#include "services/engine_geodesy.h"

#include "chartdata/cell_catalog.h"

namespace Vantir {

const Mercator& EngineMercator() { return CellCatalog::Instance().Projection(); }

const Ellipsoid& EngineEllipsoid() {
  const Ellipsoid& e = CellCatalog::Instance().ReferenceEllipsoid();
  return e.a > 0 ? e : Wgs84Ellipsoid();
}

}  // namespace Vantir
