// The process-wide chart drawing state. It starts out with the render thread's painter and text
// drawer, which the engine start sets again.
#include "render/s52/chart_drawing_state.h"

#include "render/painter/chart_text_drawer.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

ChartDrawingState& DrawingState() {
  static ChartDrawingState state = [] {
    ChartDrawingState s;
    s.painter = &GetSymbolRenderer();
    s.extentPainter = s.painter;
    s.textDrawer = &GetChartTextDrawer();
    return s;
  }();
  return state;
}

}  // namespace Vantir
