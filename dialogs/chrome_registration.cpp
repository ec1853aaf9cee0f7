// Registration of the window chrome with the shell.
#include "dialogs/chrome_registration.h"

#include <SDL.h>

#include "app/main_dialog.h"
#include "app/map_view.h"
#include "app/quit_request.h"
#include "app/root_parts.h"
#include "dialogs/app_title.h"
#include "dialogs/toolbar_services.h"
#include "ui/host/host_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

// Registers callbacks that build the window chrome later, when the shell assembles the main
// window. The title bar's callback connects the window controls to the dialog before adding the
// bar, and those controls keep a plain pointer to the dialog, so it must outlive their use.
void ConnectMainWindow(CCorvaneDlg& dialog) {
  CCorvaneDlg* main = &dialog;
  SetMainWindowControls({.quit = [] { RequestQuit(); },
                         .setFullScreen = [main](bool windowed) { main->SetFullScreen(windowed); },
                         .minimize = [main] {
                           if (SDL_Window* w = main->HostWindow().NativeWindow()) SDL_MinimizeWindow(w);
                         }});
}

}  // namespace

void RegisterWindowChrome(StatusCaptionFn caption) {
  // The services are copied, changed and set back as a whole, so entries filled by other
  // registrations survive.
  ToolbarServices services = GetToolbarServices();
  services.displayCategory = [] { return GetDisplayCategory(); };
  services.setDisplayCategory = [](int32_t category) { SetDisplayCategory(category); };
  SetToolbarServices(std::move(services));

  RegisterRootPart(RootPart::kTitleBar, [](CCorvaneDlg& dialog, uiWindow& root) {
    ConnectMainWindow(dialog);
    AddAppTitle(root);
  });
  RegisterRootPart(RootPart::kMainToolbar, [](CCorvaneDlg&, uiWindow& root) { AddMainToolbar(root); });
  RegisterRootPart(RootPart::kSideShelf, [](CCorvaneDlg&, uiWindow& root) { AddSideShelf(root); });
  // The caption function is captured by value because this callback outlives the call that
  // received it.
  RegisterRootPart(RootPart::kStatusBar,
                   [caption](CCorvaneDlg&, uiWindow& root) { AddStatusBar(root, caption); });
  RegisterRootPart(RootPart::kUiPalette, [](CCorvaneDlg&, uiWindow&) { ApplyUiPalette(0); });
}

}  // namespace Vantir::UI
