// Drawing of the docking distances: a line from each hull corner (or the bow) to its shore point and
// a boxed distance label at the shore end, labels moved apart when they would overlap.
#pragma once

#include <vector>

#include "ais/docking_distances.h"
#include "foundation/value_types.h"

namespace Vantir {

class ChartTextDrawer;
class SymbolRenderer;
struct Viewport;

// Labels that collide are tried this many steps lower and higher at most; a label that finds no free
// place within them is drawn where it belongs.
constexpr int32_t kMaxLabelSteps = 32;

struct LabelPlace {
  RectD text;  // where the text goes
  RectD box;  // the box filled around it: the text grown by 1.5 line widths, in whole pixels
};
// Places a label measured at `measured`: the first of 0, +1, -1, +2, -2 ... steps of three line widths
// down whose box overlaps no box in `occupied`, or the measured place itself when none is free within
// kMaxLabelSteps either way. The box taken is added to `occupied`.
LabelPlace PlaceDistanceLabel(const RectF& measured, double lw, std::vector<RectD>& occupied);

// Draws `items` with the painter (bound to the canvas, palette selected) and the text drawer (bound to
// the same canvas, its pixel size set).
void DrawDockingDistances(const std::vector<DistanceItem>& items, const Viewport& viewport, SymbolRenderer& painter,
                          ChartTextDrawer& text);

}  // namespace Vantir
