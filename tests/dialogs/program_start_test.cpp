// The program started through its application object, as main() starts it, on a configuration
// store whose screen size would put the main window out of reach (as a program that took any size
// left it): the start-up question is asked again, its answer is stored, and the window opens at
// that size with the way to the settings within reach; the toolbar's "设置", clicked through the
// host's event path, opens the panel. A workable stored size opens the window without a question.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/app_config.h"
#include "app/corvane_app.h"
#include "app/engine_lifecycle.h"
#include "app/map_view.h"
#include "app/quit_request.h"
#include "dialogs/settings_registration.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tests/ui/sdl_events.h"

namespace Vantir::ProgramTest {
namespace {

// The longest a step waits for the window: only a hung program gets there.
constexpr auto kStepLimit = std::chrono::seconds(60);

class ProgramStartTest : public ProgramWindowTest {
 protected:
  // The application object starts the engine and opens the window itself.
  void SetUp() override {
    setenv("CORVANE_QUIET", "1", 1);  // no message box waits for an operator
    PrepareStart();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    unsetenv("CORVANE_QUIET");
  }

  // Runs the program on the stored screen size `stored`. Its screen-size question, when asked,
  // finds Enter waiting (the preset "20"). Once the main window shows, "设置" on the toolbar is
  // clicked (the pointer there, the press, a drift of a pixel, the release, each an event of the
  // host's queue) and the program quits when the settings panel shows; everything clicked and the
  // row "屏幕尺寸" must be within reach.
  void RunProgram(const std::string& stored) {
    questions = 0;
    pixelMm = 0;
    step_ = kShown;
    PresetConfig({{ConfigKey::kScreenSize, stored}});
    CCorvaneApp app;
    UI::RegisterScreenSizeQuestion(app);
    app.askScreenSize = [this, ask = app.askScreenSize] {
      ++questions;
      SDL_Event enter{};
      enter.type = SDL_KEYDOWN;
      enter.key.state = SDL_PRESSED;
      enter.key.keysym.sym = SDLK_RETURN;
      EXPECT_EQ(SDL_PushEvent(&enter), 1);
      return ask();
    };
    stepStarted_ = std::chrono::steady_clock::now();
    app.afterPump = [this](CCorvaneDlg& dialog) { Step(dialog); };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(step_, kDone) << "the run ended before the settings panel showed";
  }
  // After a run: the engine freed and the program's parts registered afresh, as in a new process.
  void StartOver() {
    StopEngine();
    ResetMapView();
    ClearQuitRequest();
    ClearRegistries();
    RegisterProgramParts();
    GetAppConfig() = AppConfig{};
  }

  int questions = 0;
  float pixelMm = 0;  // the main window's pixel size when it showed

 private:
  enum StepName { kShown, kPanel, kDone };

  void Step(CCorvaneDlg& dialog) {
    if (step_ == kDone) return;
    if (std::chrono::steady_clock::now() - stepStarted_ > kStepLimit) {
      ADD_FAILURE() << "step " << step_ << " never completed";
      Finish();
      return;
    }
    CVantirWnd& host = dialog.HostWindow();
    if (step_ == kShown) {
      if (host.PresentedFrames() == 0) return;
      pixelMm = Root().GetUnitScale();
      const RectF entry = EntryRect("设置");
      ExpectWithinReach(entry, host.GetZoom(), "the toolbar's 设置");
      const int x = int((entry.left + entry.right) / 2 * host.GetZoom());
      const int y = int((entry.top + entry.bottom) / 2 * host.GetZoom());
      UiTest::PushMotion(host, x, y);
      UiTest::PushButton(host, true, x, y);
      UiTest::PushMotion(host, x + 1, y);
      UiTest::PushButton(host, false, x + 1, y);
      Next(kPanel);
      return;
    }
    // The rows are placed once the panel has been painted.
    UI::Settings* panel = SettingsPanel();
    if (!panel || host.NeedsPaint() || panel->Pack().Root()->Frame().Height() <= 0) return;
    ExpectWithinReach(SettingsRowRect(kScreenSizeRow), host.GetZoom(), "the row 屏幕尺寸");
    Finish();
  }
  void Next(StepName step) {
    step_ = step;
    stepStarted_ = std::chrono::steady_clock::now();
  }
  void Finish() {
    if (step_ == kPanel) step_ = kDone;
    RequestQuit();
  }

  static constexpr int32_t kScreenSizeRow = 2;
  StepName step_ = kShown;
  std::chrono::steady_clock::time_point stepStarted_;
};

TEST_F(ProgramStartTest, StoredSizeIsAskedForAgainWhenItPutsTheWindowOutOfReach) {
  struct Case {
    const char* stored;
    int questions;
    float opened;  // the size the window opens at
  };
  const Case cases[] = {
      {"2000", 1, 20},  // controls shrunk past a pointer: asked again, the preset taken
      {"2", 1, 20},     // frame grown past the screen
      {"24", 0, 24},    // workable: kept without a question
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    RunProgram(c.stored);
    EXPECT_EQ(questions, c.questions);
    SqliteBase db;
    ASSERT_TRUE(db.OpenConfig(ConfigPath()));
    EXPECT_FLOAT_EQ(db.GetConfigFloat(ConfigKey::kScreenSize), c.opened);
    db.Close();
    EXPECT_FLOAT_EQ(pixelMm, PixelSizeForScreenSize(c.opened));
    StartOver();
  }
}

}  // namespace
}  // namespace Vantir::ProgramTest
