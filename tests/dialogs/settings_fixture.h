// Shared fixture of the settings tests: the dialog fixture's root window with a configuration store
// of its own (a fresh file per test, closed afterwards) and the application configuration at its
// defaults, and a reader of the toast the window shows. The store alone (TestConfigStore) serves
// the tests that type into forms through a host window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "tests/ui/dialog_fixture.h"
#include "tests/ui/toast_text.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UiTest {

// A configuration store of the test's own (a fresh file, closed and removed at the end) and the
// application configuration at its defaults, for as long as it lives.
class TestConfigStore {
 public:
  TestConfigStore() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = ::testing::TempDir() + "settings_" + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(::getpid()) + ".db";
    std::filesystem::remove(path_);
    EXPECT_TRUE(GetConfigDb().OpenConfig(path_));
    GetAppConfig() = AppConfig{};
  }
  ~TestConfigStore() {
    GetConfigDb().Close();
    std::filesystem::remove(path_);
    GetAppConfig() = AppConfig{};
  }
  TestConfigStore(const TestConfigStore&) = delete;
  TestConfigStore& operator=(const TestConfigStore&) = delete;

 private:
  std::string path_;
};

class SettingsTest : public DialogTest {
 protected:
  ~SettingsTest() override { window.RemoveView(0, true); }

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
  TestConfigStore store_;
};

}  // namespace Vantir::UiTest
