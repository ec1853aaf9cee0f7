// The common dialogs as the rest of the program opens them: a confirmation pushed on a window in
// one call, and the registration that gives the main toolbar its confirmation service.
// UI thread only; the window owns the forms it is given.
#pragma once

#include <functional>
#include <string>

namespace Vantir {

class ConfirmForm;
class uiWindow;

// Builds a confirmation form with the title, message and accept action and pushes it on the
// window with the dialog mask (no closing on a mask click). Null, with nothing shown, without a
// window.
ConfirmForm* ShowConfirm(uiWindow* window, const std::string& title, const std::string& message,
                         std::function<void()> onOk, bool okOnly = false);

// Fills the toolbar's confirmation service with ShowConfirm (two buttons). Once at start-up.
void RegisterCommonDialogs();

}  // namespace Vantir
