// The drawing state that the chart pass drivers set before every frame and every tile and that the
// S-52 passes read: what is being drawn (pixel and world rectangles), the view's rotation and scale
// at the cell being drawn, the painter and text drawer of the render thread, and the frame's
// declutter plane and coverage mask.
//
// Process-wide, used on the render thread only (or while it is paused); no lock.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"
#include "render/s52/declutter_plane.h"

namespace Vantir {

class ChartTextDrawer;
class CoverageMask;
class SymbolRenderer;

struct ChartDrawingState {
  RectI targetRect{0, 0, 0, 0};   // pixels being drawn: the view's screen rectangle, or (0, 0, ts, ts)
  RectI queryRect{0, 0, 0, 0};    // world centimetres of the current feature query
  RectI viewRect{0, 0, 0, 0};     // the frame's screen rectangle, the bounds of text placement
  RectI soundingBox{0, 0, 0, 0};  // pixel box of a sounding around its anchor (tile driver)
  int32_t rotation = 0;           // hundredths of a degree
  double latitudeFactor = 1.0;    // parallel radius at the cell's centre over the semi-major axis
  double scaleDenominator = 0.0;  // display scale at the cell's centre
  SymbolRenderer* painter = nullptr;
  SymbolRenderer* extentPainter = nullptr;  // measures symbol extents (the same painter)
  ChartTextDrawer* textDrawer = nullptr;
  Plane framePlane;
  CoverageMask* frameMask = nullptr;  // set while a frame pass runs

  double RotationDegrees() const { return rotation / 100.0; }
};

// The process-wide state, created on first use.
ChartDrawingState& DrawingState();

}  // namespace Vantir
