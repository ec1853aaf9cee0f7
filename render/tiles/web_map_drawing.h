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
class WrappedPicture;
struct Viewport;

struct WebMapDrawing {
  // Draws the base (under the chart) or overlay (over it) tiles of the view's viewport; may queue
  // downloads for the view when `allowRequests`. True when every tile in view was at hand (none
  // missing or on its way) and the drawing was not cut short.
  using DrawTiles = std::function<bool(Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests)>;
  DrawTiles drawBase;
  DrawTiles drawOverlay;
  // The base as one picture of the screen's size kept by the web map between frames, transparent
  // where it has no tile: what drawBase lays over a frame, for a frame that lays it itself. Null
  // when the base cannot be given so (then drawBase draws it) or the frame was interrupted. The
  // picture is the render thread's until the view's next frame; `*whole` as drawBase returns.
  using BasePicture =
      std::function<WrappedPicture*(Chart& view, const Viewport& viewport, bool allowRequests, bool* whole)>;
  BasePicture basePicture;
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
