// The measuring canvas and the screen size.
#include "ui/core/measure_canvas.h"

#include <cstdlib>
#include <mutex>

#include "platform/leak_check.h"
#include "platform/sdl_video.h"

namespace Vantir {

// Hands out one heap-allocated record, built on the first call; it is returned even when the image
// or its binding fails, with ready still false.
MeasureCanvasRecord& MeasureCanvas() {
  static MeasureCanvasRecord* record = [] {
    auto* r = new MeasureCanvasRecord;
    if (r->image.Create(256, 256, Image::kBgraPremultiplied) && r->canvas.BindImage(&r->image)) {
      r->ready = true;
    } else {
      r->image.Release();
    }
#ifdef CORVANE_LEAK_CHECK
    std::atexit(ReleaseMeasureCanvas);
#endif
    return r;
  }();
  return *record;
}

void ReleaseMeasureCanvas() {
  MeasureCanvasRecord& r = MeasureCanvas();
  // The canvas is bound to the image, so it is reset first; a later MeasureCanvas call does not
  // rebuild the record.
  r.canvas.Reset();
  r.image.Release();
  r.ready = false;
}

void GetScreenResolution(int* width, int* height) {
  Platform::DesktopSize size = Platform::PrimaryDesktopSize();
  if (width) *width = size.width;
  if (height) *height = size.height;
}

}  // namespace Vantir
