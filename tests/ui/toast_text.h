// The text of the toast a root window shows now, as the tests of panels and forms read it.
#pragma once

#include <string>

#include "ui/core/ui_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::UiTest {

// Empty when the window shows no toast.
inline std::string ShownToastText(uiWindow& window) {
  const auto* toast = dynamic_cast<const uiToast*>(window.FindView(kToastId));
  return toast && toast->visibility == uiView::kShown ? toast->ShownSpec().text : std::string();
}

}  // namespace Vantir::UiTest
