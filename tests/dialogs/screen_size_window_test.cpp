// The screen-size question run in a window of its own on a virtual X server, driven by the keys a
// user would press: Enter takes the preset "20" and stores it, Esc and closing the window cancel.
// Left alone, the question's loop rests in a wait that only input or a wake ends, and a quit
// request still ends it from there.
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "app/app_config.h"
#include "app/quit_request.h"
#include "dialogs/screen_size_dialog.h"
#include "foundation/sqlite_base.h"
#include "platform/sdl_video.h"
#include "tests/support/wait_for.h"
#include "tests/support/xvfb_display.h"
#include "ui/host/host_window.h"

namespace Vantir::UiTest {
namespace {

class ScreenSizeWindowTest : public XvfbSuite {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (HasFatalFailure()) return;
    // Per test and process: ctest runs the tests of this suite side by side.
    path_ = ::testing::TempDir() + "screen_size_window_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            "_" + std::to_string(::getpid()) + ".db";
    std::filesystem::remove(path_);
    ASSERT_TRUE(GetConfigDb().OpenConfig(path_));
    // The events are queued before the dialog's window exists; its loop takes them in order.
    std::string error;
    ASSERT_TRUE(Platform::AcquireVideo(&error)) << error;
  }
  void TearDown() override {
    ClearQuitRequest();
    Platform::ReleaseVideo();
    GetConfigDb().Close();
    std::filesystem::remove(path_);
  }
  static void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  bool Stored(float* size) {
    bool found = false;
    *size = GetConfigDb().GetConfigFloat(ConfigKey::kScreenSize, &found);
    return found;
  }

  std::string path_;
};

TEST_F(ScreenSizeWindowTest, EnterTakesThePresetSize) {
  PushKey(SDLK_RETURN);
  EXPECT_TRUE(UI::AskScreenSize());
  float size = 0;
  ASSERT_TRUE(Stored(&size));
  EXPECT_FLOAT_EQ(size, 20);
}

TEST_F(ScreenSizeWindowTest, EscapeAndClosingTheWindowCancel) {
  PushKey(SDLK_ESCAPE);
  EXPECT_FALSE(UI::AskScreenSize());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_FALSE(UI::AskScreenSize());
  float size = 0;
  EXPECT_FALSE(Stored(&size));
}

TEST_F(ScreenSizeWindowTest, UnansweredQuestionRestsUntilInputAndAnswersOrQuitsFromThere) {
  struct Case {
    const char* name;
    void (*then)();  // what reaches the resting loop
    bool given;
  };
  InstallQuitSignals();  // a quit request wakes the UI thread
  const Case cases[] = {
      {"Enter", [] { PushKey(SDLK_RETURN); }, true},
      {"a quit request", [] { RequestQuit(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearQuitRequest();
    std::atomic<bool> rested{false};
    // The operator's hand: it acts once the loop rests, whenever that is.
    std::thread hand([&rested, &c] {
      rested = TestSupport::WaitFor([] { return CVantirWnd::SleepsUntilInput(); });
      c.then();
    });
    EXPECT_EQ(UI::AskScreenSize(), c.given);
    hand.join();
    EXPECT_TRUE(rested) << "the unanswered question's loop kept waking by itself";
  }
}

}  // namespace
}  // namespace Vantir::UiTest
