// The tile renderer of one web tile source: for a chart view's viewport it chooses the zoom level,
// lays the tiles out in the chart's projection, draws the cached ones through one composition image
// onto the canvas, and asks for the missing and stale ones, keeping per view the tiles it waits for.
// Decoded tiles, the composition and its stretch over the screen are kept between frames, so that a
// frame lays and draws only what changed since the view's last one.
// Runs on the render thread (inside the frame renderer); tests call it on their own thread.
#pragma once

#include <memory>
#include <vector>

#include "chartdata/viewport.h"
#include "services/web_tile_layout.h"

namespace Vantir {

class Canvas;
class Chart;
class WebMap;
class WrappedPicture;

// Draws the cached tiles of `map` for the viewport of `view` onto the canvas; with
// `allowRequests`, posts downloads for tiles missing or stale and cancels those no view waits for
// any more. True when every visible tile was at hand (stale ones count) and the drawing was not
// cut short.
bool DrawWebMapTiles(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                     bool allowRequests);

// The view's picture of `map`, as drawing DrawWebMapTiles over a frame at full opacity lays it:
// the screen's size, transparent where no tile is drawn, kept between frames and brought up to the
// viewport, and the downloads asked for as DrawWebMapTiles asks for them. Null, with nothing
// asked, for a turned view or one with no tile in view, when the picture cannot be made or the
// frame was interrupted: the caller then draws the tiles with DrawWebMapTiles. *whole as
// DrawWebMapTiles returns it. The picture is the render thread's until the view's next frame.
WrappedPicture* KeptWebMapPicture(const std::shared_ptr<WebMap>& map, Chart& view, const Viewport& viewport,
                                  bool allowRequests, bool* whole);

// Web tile images decoded so far (any thread): what a frame decoded, for the frame log.
int64_t WebTilesDecoded();

// The same picture drawn without anything kept: every visible tile loaded and decoded, laid into a
// new composition and stretched over the screen. What the kept pictures must equal, pixel for
// pixel; the tests and the benchmark draw it beside them.
bool DrawWebMapTilesAnew(const std::shared_ptr<WebMap>& map, Canvas& canvas, Chart& view, const Viewport& viewport,
                         bool allowRequests);

}  // namespace Vantir
