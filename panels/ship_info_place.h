// Where the ship information form opens: 70 mm left of and 100 mm above the ship's point, as the
// operator knows it, or 10 mm below the point when there is no room above; beside the ship, clear
// of its whole hull, when the form would hide the ship there (a long hull at a large scale reaches
// well beyond its reported point) or would run out of room below. Always inside the area it is
// given, which the opener makes the window below its toolbar. Screen pixels, y downwards; pure
// geometry.
#pragma once

#include "foundation/value_types.h"

namespace Vantir::UI {

struct ShipOnScreen {
  PointD point;  // the ship's reported position
  RectD box;     // the box its symbol or hull is drawn in, the point included
};

// The top-left corner of a form of `size` (width, height) for `ship`, inside `area`, with
// `pixelsPerMm` pixels to the millimetre. The usual place: 70 mm left of and 100 mm above the
// point; 10 mm below the point when that top would lie above the area, at the point when that
// left would lie left of it, moved left no further than keeps the form inside. When the form
// there would cover the ship's box, or reach below the area (room neither above nor below): 10 mm
// to the left of the box and vertically centred on it (moved up or down no further than keeps it
// inside the area); on its right when the left side is too narrow; above the box, else below it,
// when neither side has room. Whatever the place, the form is moved into the area as far as it
// fits (its top and left edges first when it is larger).
PointD ShipInfoFormCorner(const ShipOnScreen& ship, const RectD& area, PointD size, double pixelsPerMm);

}  // namespace Vantir::UI
