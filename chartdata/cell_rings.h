// Ring assembly into the process-wide ring buffer (the scratch geometry of the render thread).
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

class CellFileHandle;

// Appends n points to the ring buffer, growing it geometrically; false when it cannot grow.
bool AppendRingPoints(const PointI* points, int32_t n);
// Appends the closed outline of a rectangle {x1, y1, x2, y2} (five points) to the ring buffer.
bool AppendRectRing(const RectI& rect);

// The most edge points the rings of one area record of the cell may take. A sound area uses each of
// its edges at most twice (once each way, along both sides of a cut) and its edges lie in the cell
// file, so its rings never hold more than twice the coordinate pairs the file holds; an area whose
// few bytes name one long edge over and over would otherwise build rings far larger than the cell.
// Ring builders count every edge's points against it and fail the area past it.
uint64_t RingPointLimit(const CellFileHandle& file);

constexpr uint32_t kCoverageObjectCode = 302;  // M_COVR
constexpr int32_t kCatcovAttributeCode = 18;   // CATCOV

}  // namespace Vantir
