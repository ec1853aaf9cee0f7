// Opening the confirmation dialog, and its registration with the toolbar.
#include "dialogs/common_dialogs.h"

#include "ui/forms/confirm_form.h"
#include "dialogs/toolbar_services.h"
#include "ui/forms/dialog_frame.h"
#include "ui/core/ui_window.h"

namespace Vantir {

void RegisterCommonDialogs() {
  UI::ToolbarServices services = UI::GetToolbarServices();
  services.confirm = [](uiWindow* window, const std::string& title, const std::string& message,
                        std::function<void()> onOk) { ShowConfirm(window, title, message, std::move(onOk)); };
  UI::SetToolbarServices(std::move(services));
}

}  // namespace Vantir
