// Entry point of the program `corvane`: the allocator's setting, quit signals, the application, the
// screen-size question, the screenshot mode and the frame log. Every subsystem's registration lives
// in RegisterProgramParts() (dialogs/program_parts.cpp), the composition root; add new
// registrations there, not here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/corvane_app.h"
#include "app/quit_request.h"
#include "app/screenshot.h"
#include "dialogs/program_parts.h"
#include "dialogs/settings_registration.h"
#include "foundation/render_handoff.h"
#include "platform/heap_pages.h"
#include "platform/session_bus.h"
#include "render/frame/frame_log.h"

namespace {

// The longest wait of the screenshot mode for the chart and the ships.
constexpr int64_t kScreenshotDeadlineMs = 60000;

}  // namespace

int main() {
  // Before any other thread starts: both set up the process for them.
  Vantir::Platform::KeepLargeBlocksInOwnMappings();
  Vantir::Platform::KeepSessionBusFromLaunching();
  const int64_t startNs = Vantir::SteadyClockNs();
  Vantir::InstallQuitSignals();
  Vantir::RegisterProgramParts();

  Vantir::CCorvaneApp app;
  Vantir::UI::RegisterScreenSizeQuestion(app);
  if (const char* path = std::getenv("CORVANE_SCREENSHOT"); path && *path) {
    app.afterPump = Vantir::ScreenshotWhenShown(path, true, kScreenshotDeadlineMs, startNs);
  }
  if (const char* path = std::getenv("CORVANE_FRAME_LOG"); path && *path && !Vantir::OpenFrameLog(path)) {
    std::fprintf(stderr, "corvane: cannot open the frame log %s\n", path);
  }
  const int status = app.Run();
  Vantir::CloseFrameLog();
  return status;
}
