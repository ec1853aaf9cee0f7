// Shared fixture of the settings tests: the dialog fixture's root window with a configuration store
// of its own (a fresh file per test, closed afterwards) and the application configuration at its
// defaults, and a reader of the toast the window shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "tests/ui/dialog_fixture.h"
#include "tests/ui/toast_text.h"
#include "ui/ui_toast.h"

namespace Vantir::UiTest {

class SettingsTest : public DialogTest {
 protected:
  SettingsTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    storePath_ = ::testing::TempDir() + "settings_" + info->test_suite_name() + "_" + info->name() + "_" +
                 std::to_string(::getpid()) + ".db";
    std::filesystem::remove(storePath_);
    EXPECT_TRUE(GetConfigDb().OpenConfig(storePath_));
    GetAppConfig() = AppConfig{};
  }
  ~SettingsTest() override {
    window.RemoveView(0, true);
    GetConfigDb().Close();
    std::filesystem::remove(storePath_);
    GetAppConfig() = AppConfig{};
  }

  SqliteBase& Store() { return GetConfigDb(); }
  // The text of the toast shown after the next tick; empty when none is shown.
  std::string ToastText() {
    Tick();
    return UiTest::ShownToastText(window);
  }
  // Lets the shown toast run out.
  void ExpireToast() { Tick(3100); }
  // Makes every later write to the store fail while reads still answer (the table is gone).
  void BreakStore() { ASSERT_TRUE(Store().ExecuteOnce("DROP TABLE config")); }

 private:
  std::string storePath_;
};

}  // namespace Vantir::UiTest
