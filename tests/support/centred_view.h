// A chart view centred on a place at a chosen scale, as the ship pictures of the tests and the
// benchmarks are drawn in: no rotation, the screen at the origin.
#pragma once

#include <cstdint>

#include "chartdata/viewport.h"

namespace Vantir::TestSupport {

// A view of width x height pixels at the scale 1:denominator (on this display's pixel size) with
// (lon, lat) at its centre.
Viewport CentredView(double lon, double lat, double denominator, int32_t width, int32_t height);

}  // namespace Vantir::TestSupport
