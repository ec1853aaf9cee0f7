// Where the ship information form opens: 70 mm left of and 100 mm above the ship's point, as the
// operator knows it, unless the form would hide the ship there (a long hull at a large scale
// reaches well beyond its reported point); then beside the ship, clear of its whole hull. Screen
// pixels, y downwards; pure geometry.
#pragma once

#include "foundation/value_types.h"

namespace Vantir::UI {

struct ShipOnScreen {
  PointD point;  // the ship's reported position
  RectD box;     // the box its symbol or hull is drawn in, the point included
};

// The top-left corner of a form of `size` (width, height) for `ship`, inside `screen`, with
// `pixelsPerMm` pixels to the millimetre. The usual place: 70 mm left of and 100 mm above the
// point; 10 mm below the point when that top would lie above the screen, at the point when that
// left would lie left of it. When the form there would cover the ship's box: 10 mm to the left of
// the box and vertically centred on it (moved up or down no further than keeps it on the screen);
// on its right when the left side is too narrow; above the box, else below it, when neither side
// has room.
PointD ShipInfoFormCorner(const ShipOnScreen& ship, const RectD& screen, PointD size, double pixelsPerMm);

}  // namespace Vantir::UI
