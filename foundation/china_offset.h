// The GCJ-02 offset that web maps of China apply to WGS-84 positions, and the areas inside the
// coarse China box where it does not apply. The list is loaded once at engine start-up from the
// "outofchina.json" document and only read afterwards (reads take no lock, so loading must happen
// before any reader thread starts).
#pragma once

#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// The rectangles (left/top = minimum longitude/latitude, right/bottom = maximum), in document order.
const std::vector<RectD>& OffsetExcludeRects();

// Replaces the list with the rectangles of `json`: {"exclude": [[x1, y1, x2, y2], ...]}. A text that
// is not such a document, or any entry that is not an array of exactly four numbers, leaves the list
// empty.
void LoadOffsetExcludeRects(const std::string& json);

// True when some rectangle of the list contains the position, bounds inclusive.
bool IsOffsetExcluded(double lon, double lat);

// WGS-84 degrees to GCJ-02 degrees. Points outside the open box 73.66 < lon < 135.05,
// 3.86 < lat < 53.55, or inside an excluded rectangle, come back unchanged. Any thread.
void GcjOffset(double lat, double lon, double* gcjLat, double* gcjLon);

}  // namespace Vantir
