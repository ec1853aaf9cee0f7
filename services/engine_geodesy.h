// The projection and ellipsoid the server data services compute with: the chart catalogue's (WGS-84
// unless the catalogue sets another). Safe from any thread once the catalogue is loaded.
#pragma once

#include "chartdata/mercator.h"
#include "foundation/ellipsoid.h"

namespace Vantir {

const Mercator& EngineMercator();
const Ellipsoid& EngineEllipsoid();

}  // namespace Vantir
