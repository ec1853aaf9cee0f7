// Registration of the web-map drawing.
#include "render/tiles/web_map_drawing.h"

#include <utility>

namespace Vantir {
namespace {

WebMapDrawing& Registered() {
  static WebMapDrawing drawing;
  return drawing;
}

}  // namespace

void SetWebMapDrawing(WebMapDrawing drawing) { Registered() = std::move(drawing); }

const WebMapDrawing& GetWebMapDrawing() { return Registered(); }

}  // namespace Vantir
