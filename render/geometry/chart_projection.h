// The engine's projection and ellipsoid as the chart view and its layers use them: those of the
// chart data (the cell catalogue), which are the WGS-84 defaults until a catalogue says otherwise.
#pragma once

#include "chartdata/mercator.h"
#include "foundation/ellipsoid.h"

namespace Vantir {

const Mercator& ChartProjection();
const Ellipsoid& ChartEllipsoid();

}  // namespace Vantir
