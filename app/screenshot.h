// The screenshot mode (CORVANE_SCREENSHOT=FILE): once the main chart shows a complete frame drawn
// after ships have arrived (or, without a ship layer, a complete frame of the chart), the window's
// picture is written to FILE as a PNG and the program quits through its normal shut-down.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vantir {

class CCorvaneDlg;

// True when the main chart's last frame was drawn for the view as it is now and nothing is left
// to draw.
bool MainChartFrameComplete();

// The loop hook of the screenshot mode writing `path`. `waitForShips` asks for ships in the store
// before the frame counts; `deadlineMs` bounds the wait (the picture is written anyway then, and
// the program still quits). When it writes the picture it reports on stderr how long after
// `startNs` (steady clock) the first complete chart frame and the picture with ships came.
std::function<void(CCorvaneDlg&)> ScreenshotWhenShown(const std::string& path, bool waitForShips,
                                                      int64_t deadlineMs, int64_t startNs);

// Writes the window's last picture to a PNG file; false when there is none or it cannot be written.
bool WriteWindowPicture(CCorvaneDlg& dialog, const std::string& path);

}  // namespace Vantir
