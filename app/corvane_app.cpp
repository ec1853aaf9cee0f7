// Start-up, the run of the main window, shut-down and restart.
#include "app/corvane_app.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "app/app_config.h"
#include "app/engine_lifecycle.h"
#include "app/main_dialog.h"
#include "app/quit_request.h"
#include "foundation/file_system.h"
#include "foundation/resource.h"
#include "foundation/sqlite_base.h"
#include "platform/sdl_video.h"
#include "ui/core/measure_canvas.h"

namespace Vantir {
namespace {

CCorvaneApp*& AppPointer() {
  static CCorvaneApp* app = nullptr;
  return app;
}

void ReportStartFailure(const std::string& detail) {
  std::fprintf(stderr, "corvane: %s%s%s\n", kInitFailedText, detail.empty() ? "" : " ", detail.c_str());
  // The message box waits for the operator; runs without one (tests, screenshots) only print.
  if (std::getenv("CORVANE_SCREENSHOT") || std::getenv("CORVANE_QUIET")) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Corvane", kInitFailedText, nullptr);
}

bool ScreenSizeKnown(const std::function<bool(float)>& usable) {
  SqliteBase& db = GetConfigDb();
  if (!db.IsOpen()) return true;
  bool found = false;
  const float size = db.GetConfigFloat(ConfigKey::kScreenSize, &found);
  // A damaged size (negative, absurdly large) is asked for again like a missing one.
  if (!found || std::fabs(size) <= 1e-6f || !IsUsableScreenSize(size)) return false;
  if (usable && !usable(size)) {
    std::fprintf(stderr, "corvane: the stored screen size of %.1f inches puts the window out of reach; asking again\n",
                 double(size));
    return false;
  }
  return true;
}

void DeleteOldExecutable() {
  const std::string old = ProgramFolder() + kOldExecutableName;
  if (FileExists(old)) DeleteTree(old);
}

void RestartProgram() {
  const std::string path = ProgramFolder() + kExecutableName;
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), argv);  // returns only on failure, which is ignored
}

struct VideoHold {
  bool held = Platform::AcquireVideo(nullptr);
  ~VideoHold() {
    if (held) Platform::ReleaseVideo();
  }
};

}  // namespace

CCorvaneApp* GetApp() { return AppPointer(); }

bool CCorvaneApp::InitInstance() {
  restartAfterUpdate = false;
  if (!InitEngine(kApplicationName)) {
    initFailed_ = true;
    ReportStartFailure("");
    return false;
  }
  if (QuitRequested()) return false;
  // The video subsystem stays up from the first screen query to the end of the main window, instead
  // of starting and stopping for each query (each start connects to the display again).
  VideoHold video;
  if (!ScreenSizeKnown(screenSizeUsable) && askScreenSize && !askScreenSize()) return false;
  GetAppConfig().Load();
  GetAppConfig().ApplyAisEnabled();
  {
    CCorvaneDlg dialog;
    std::string error;
    if (!dialog.Create(&error)) {
      windowFailed_ = true;
      std::fprintf(stderr, "corvane: cannot open the main window: %s\n", error.c_str());
    } else {
      dialog.RunModal(afterPump);
    }
  }
  DeleteOldExecutable();
  return !windowFailed_;
}

int CCorvaneApp::ExitInstance() {
  ReleaseMeasureCanvas();
  ShutdownEngine();
  if (restartAfterUpdate) RestartProgram();
  return initFailed_ || windowFailed_ ? 1 : 0;
}

int CCorvaneApp::Run() {
  AppPointer() = this;
  InitInstance();
  const int status = ExitInstance();
  AppPointer() = nullptr;
  return status;
}

}  // namespace Vantir
