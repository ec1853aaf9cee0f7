// The screen-size question run in a window of its own on a virtual X server, driven by the keys a
// user would press: Enter takes the preset "20" and stores it, Esc and closing the window cancel.
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_config.h"
#include "dialogs/screen_size_dialog.h"
#include "foundation/sqlite_base.h"
#include "platform/sdl_video.h"
#include "tests/support/xvfb_display.h"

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

}  // namespace
}  // namespace Vantir::UiTest
