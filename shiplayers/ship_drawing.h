// The pieces of a ship drawn with an S-52 painter bound to a frame's canvas: the body (filled with a
// faded colour and outlined), the double chevron at the end of a course vector, and the corner
// brackets of a selection mark. Screen pixels, y downwards. Used by the ship layer and the own-ship
// layers; each call runs on the thread that owns the painter.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

class PolygonClipper;
class SymbolRenderer;
struct Viewport;

// How a body is painted: the fill is `colour` with `fillAlpha`, the outline `colour` itself
// `lineWidth` pixels wide.
struct ShipBodyPaint {
  Color colour;
  uint8_t fillAlpha = 160;
  float lineWidth = 1;
};

// Fills and outlines a closed ring of `count` points (the last repeats the first) whose bounding box
// is `box`. A body wholly inside `screen` (edges included) is filled on the canvas directly; one that
// crosses the edge is clipped with `clipper` (its window is the screen rectangle) first.
void DrawShipBody(SymbolRenderer& painter, const PointI* outline, int32_t count, const RectI& box,
                  const ShipBodyPaint& paint, const RectI& screen, PolygonClipper& clipper);

// The double chevron at the end (ex, ey) of a course vector whose bearing is `bearing` degrees
// (clockwise from north on the map; the view's rotation is applied), stroked 2 x `width` pixels.
// Nothing without a bound canvas.
void DrawCourseArrow(SymbolRenderer& painter, const Viewport& viewport, double ex, double ey, double bearing,
                     float width, Color colour);

// The four corner brackets of a selection mark around `square`, each arm `arm` pixels long; flat
// caps, round joins.
void DrawCornerBrackets(SymbolRenderer& painter, const RectI& square, int32_t arm, Color colour, float width);

}  // namespace Vantir
