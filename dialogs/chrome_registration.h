// Hands the window chrome to the shell's assembly of the main window: the title bar with the main
// window's controls, the main toolbar with the chart's display category, the side shelf, the status
// bar and the interface palette. The program calls this once, before the main window opens.
#pragma once

#include "dialogs/window_chrome.h"

namespace Vantir::UI {

// `caption` gives the status bar's texts; without one its entries stay blank.
void RegisterWindowChrome(StatusCaptionFn caption);

}  // namespace Vantir::UI
