// The screen sizes the operator can still work at. The interface is laid out in millimetres of the
// screen the operator names (the pixel size follows from that diagonal and the screen's pixels),
// and the display zoom enlarges all of it: a size far above the screen's real one shrinks every
// control below what a pointer can hit, one far below it grows the window's frame past the screen,
// and either way the settings row that could put it right is out of reach. The bounds keep the way
// back to that row usable: the toolbar's "设置" entry, the settings panel down to "屏幕尺寸" and
// the input dialog's buttons.
//
// UI thread only (the screen is measured through the video subsystem).
#pragma once

#include <string>

namespace Vantir::UI {

// The least height in screen pixels at which a control is still hit reliably. A click counts only
// when the press and the release land on the same control, and a hand on a mouse drifts by a pixel
// or two between them: 8 pixels leave that much on either side of the middle.
inline constexpr float kClickablePx = 8;

// Diagonals in inches, both ends included.
struct ScreenSizeRange {
  float least = 0;
  float most = 0;
};

// The sizes usable on the primary screen at display zoom `zoom`: from the one at which the way back
// still fits the screen to the one at which its smallest control is still kClickablePx high, never
// above kMaxScreenSizeInches. Without a screen to measure, the pixel size does not follow the size
// and every size above 0 up to kMaxScreenSizeInches is usable.
ScreenSizeRange UsableScreenSizes(float zoom);

// Empty when `inches` (above 0) is usable at `zoom`; otherwise what the operator is told, naming
// the end passed with one decimal, rounded inwards so that the size named is itself taken
// ("屏幕尺寸不能大于65.0英寸", "屏幕尺寸不能小于4.5英寸").
std::string ScreenSizeRefusal(float inches, float zoom);

}  // namespace Vantir::UI
