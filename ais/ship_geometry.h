// Screen geometry of a ship shared by the ship drawing and the hit test: the triangle symbol, the hull
// outline, and where the hull sits relative to the reported position. Screen pixels, y downwards; an
// angle u is in radians counter-clockwise from the screen's x axis with y taken upwards.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

struct Mercator;

// Closed ring of 4 points (the last repeats the first) and its bounding box. `pixelSizeMm` turns the
// symbol's millimetre size into pixels.
void ShipSymbolOutline(PointI out[4], RectI* box, double x, double y, double u, double factor, float pixelSizeMm);
// Closed ring of 8 points of a hull `length` by `width` pixels centred on (x, y).
void ShipHullOutline(PointI out[8], RectI* box, double length, double width, double x, double y, double u);

// Where a ship's body goes on the screen. In the hull band (known dimensions with 2W < L < 20W and
// L < 500 m) the point moves from the position reference to the hull centre whether or not the hull is
// large enough to draw; every element of the ship, and its hit test, uses the moved point.
struct HullPlacement {
  bool hullBand = false;
  bool drawHull = false;  // at least 3 mm long on the screen
  double lengthPx = 0, widthPx = 0;
  double x = 0, y = 0;  // the (moved) screen point
};
// length, width, left, trail in decimetres; latitude in degrees; `scale` in pixels per map metre.
HullPlacement PlaceHull(uint16_t length, uint16_t width, uint16_t left, uint16_t trail, double latitude,
                        const Mercator& projection, double scale, float pixelSizeMm, double sx, double sy, double u);

// The screen angle of a ship: from the heading, else the course, else 0, and the view rotation (all in
// hundredths of a degree).
double ShipScreenAngle(uint16_t hdg, uint16_t cog, int32_t rotation);

}  // namespace Vantir
