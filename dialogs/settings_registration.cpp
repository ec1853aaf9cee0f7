// Registration of the settings panel and the screen-size question.
#include "dialogs/settings_registration.h"

#include "app/app_config.h"
#include "app/corvane_app.h"
#include "dialogs/screen_size_bounds.h"
#include "dialogs/screen_size_dialog.h"
#include "dialogs/settings_page.h"
#include "dialogs/toolbar_services.h"

namespace Vantir::UI {

void RegisterSettings() {
  // The services are edited as a copy and stored back whole at the end; storing a fresh set
  // instead would drop the factories registered earlier.
  ToolbarServices services = GetToolbarServices();
  services.settings = [] { return static_cast<uiBlock*>(new Settings); };
  SetToolbarServices(std::move(services));
}

void RegisterScreenSizeQuestion(CCorvaneApp& app) {
  app.askScreenSize = AskScreenSize;
  // An empty refusal text means the size is usable. The stored scale factor is read at each call,
  // not at registration.
  app.screenSizeUsable = [](float inches) { return ScreenSizeRefusal(inches, StoredScaleFactor()).empty(); };
}

}  // namespace Vantir::UI
