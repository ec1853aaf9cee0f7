// The interface colours that widgets read when they draw: fourteen process-wide colours written
// by ApplyUiPalette (the shell applies scheme 0 once, before the interface is first painted), and
// the fixed colours of the window chrome, which never change. A colour whose four bytes are 0
// means "no colour" to every widget. User-interface thread only.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

namespace UiPalette {
// All (0, 0, 0, 0) until ApplyUiPalette is first called.
extern Color white;         // text and glyphs on dark bars, the toolbar and the application title
extern Color lightGray;     // toolbar separators and secondary text
extern Color yellow;
extern Color gray;
extern Color red;
extern Color darkGreen;
extern Color green;
extern Color skyBlue;
extern Color accent;
extern Color panelBack;
extern Color panelBackAlt;
extern Color cyan;
extern Color pressed;       // a toolbar entry while pressed or active
extern Color hover;         // a toolbar entry under the mouse
}  // namespace UiPalette

// False for the "no colour" of the widgets (all four bytes 0).
inline bool HasColour(Color c) { return c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0; }

// Writes the colours of scheme 0 (all fourteen), 1 or 2 (all but pressed and hover, which keep
// what they had). Any other scheme number changes nothing.
void ApplyUiPalette(int32_t scheme);

// Fixed colours of the window chrome and the form widgets.
namespace ChromeColor {
inline constexpr Color titleBar{48, 32, 56, 208};        // form title bars and the application title bar
inline constexpr Color shelfBack{75, 73, 59, 200};       // main toolbar and side shelf background
inline constexpr Color closeHover{255, 0, 0, 128};       // hover and pressed fill of close buttons
inline constexpr Color backHover{0, 255, 0, 48};         // hover and pressed fill of a form's back button
inline constexpr Color buttonHover{0, 162, 232, 200};    // push buttons under the mouse: title bar, forms, panels
inline constexpr Color buttonPressed{0, 120, 232, 200};  // push buttons while pressed
inline constexpr Color caption{255, 255, 255, 232};      // toolbar captions; full-screen and minimise borders
inline constexpr Color closeBorder{255, 255, 255, 255};  // border of the application close button
inline constexpr Color batteryGood{48, 255, 48, 208};    // battery level above 20 percent
inline constexpr Color batteryLow{255, 96, 96, 208};     // battery level of 20 percent or less
inline constexpr Color toastBack{48, 48, 48, 208};
inline constexpr Color toastText{250, 250, 250, 255};
}  // namespace ChromeColor

}  // namespace Vantir
