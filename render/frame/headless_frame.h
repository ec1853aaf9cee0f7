// A chart frame drawn without a window: a chart view of its own is set to the requested centre,
// scale, size and rotation, the real render thread draws its frame, and the view paints the
// finished picture (with the north arrow and the scale bar) into an image. Used by the headless
// chart renderer tool and by tests.
//
// Call from one thread while no other render thread user is active: it starts the render thread
// when it is not running and stops it again afterwards. The chart engine (presentation library,
// object catalogue, chart data folder) must be set up by the caller.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

class Image;

struct HeadlessFrameRequest {
  double longitude = 0;       // centre, degrees
  double latitude = 0;
  double scaleDenominator = 10000;
  int32_t width = 1024;       // pixels
  int32_t height = 768;
  int32_t rotation = 0;       // hundredths of a degree, the map turned counter-clockwise
  uint8_t palette = 0;        // 0 day, 1 dusk, 2 night (as the presentation library numbers them)
  int32_t tileSize = 1024;
  int32_t timeoutMs = 60000;  // longest wait for the frame
};

// Draws the frame into `picture` (made at the requested size). False with a reason in `error` when
// the request is out of range or the frame was not complete within the time limit.
bool RenderHeadlessFrame(const HeadlessFrameRequest& request, Image* picture, std::string* error);

}  // namespace Vantir
