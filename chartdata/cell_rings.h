// Ring assembly into the process-wide ring buffer (the scratch geometry of the render thread).
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

// Appends n points to the ring buffer, growing it geometrically; false when it cannot grow.
bool AppendRingPoints(const PointI* points, int32_t n);
// Appends the closed outline of a rectangle {x1, y1, x2, y2} (five points) to the ring buffer.
bool AppendRectRing(const RectI& rect);

constexpr uint32_t kCoverageObjectCode = 302;  // M_COVR
constexpr int32_t kCatcovAttributeCode = 18;   // CATCOV

}  // namespace Vantir
