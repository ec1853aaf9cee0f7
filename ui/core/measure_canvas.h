// The process-wide measuring canvas: a canvas bound to a small off-screen image, used to measure
// text outside of painting (it works before any window exists). Created on first use (thread-safe
// one-time initialisation) but used on the UI thread only; the shell releases it at exit.
#pragma once

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {

struct MeasureCanvasRecord {
  bool ready = false;
  Image image;
  Canvas canvas;
};

// The record, created on first use; `ready` says whether its canvas could be bound.
MeasureCanvasRecord& MeasureCanvas();
// Releases the canvas's drawing objects and the image; ready = false.
void ReleaseMeasureCanvas();

// Width and height of the primary screen in pixels (the desktop display mode); 0, 0 when no
// display can be reached. Safe before any window exists.
void GetScreenResolution(int* width, int* height);

}  // namespace Vantir
