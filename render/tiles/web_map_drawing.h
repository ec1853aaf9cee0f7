// What the frame renderer needs of the online web maps: drawing their base and overlay tiles and
// knowing whether a base tile is still on its way. The web-map subsystem registers these at
// start-up; until it does (or with an empty member) there is no web map and a frame is the chart.
//
// Registered before the render thread starts or through PostToRenderThread; read by the render
// thread without a lock.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantir {

class Canvas;
class Chart;
struct Viewport;

struct WebMapDrawing {
  // Draws the base (under the chart) or overlay (over it) tiles of the view's viewport; may queue
  // downloads for the view when `allowRequests`. True when every tile in view was at hand (none
  // missing or on its way) and the drawing was not cut short.
  using DrawTiles = std::function<bool(Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests)>;
  DrawTiles drawBase;
  DrawTiles drawOverlay;
  // At least one overlay source exists.
  std::function<bool()> hasOverlaySource;
  // A base source still has a tile download queued or running.
  std::function<bool()> baseDownloadPending;
  // Web tiles decoded so far, for the frame log's count of a frame's decodes.
  std::function<int64_t()> tilesDecoded;
};

void SetWebMapDrawing(WebMapDrawing drawing);
const WebMapDrawing& GetWebMapDrawing();

}  // namespace Vantir
