// The toast that panels, dialogs and the shell use to tell the operator something: 5 mm light text
// on the dark toast box, centred horizontally with its bottom 8 mm above the bottom of the window,
// for 3000 ms. Any thread (the window copies the text under its toast lock).
#pragma once

#include <string>

#include "ui/core/ui_toast.h"

namespace Vantir {

class uiWindow;
class uiView;

inline constexpr int64_t kStandardToastMs = 3000;

// The standard look and place for `text` (it does not keep its time).
uiToastSpec StandardToastSpec(const std::string& text);
// Nothing when the window is null.
void ShowStandardToast(uiWindow* window, const std::string& text);
// On the window of the view; nothing when the view is in no window.
void ShowStandardToast(uiView* view, const std::string& text);

}  // namespace Vantir
