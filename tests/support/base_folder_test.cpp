// The base folder of the tests that start the engine, and its clean-up.
#include "tests/support/base_folder_test.h"

#include <cstdlib>

#include "app/app_config.h"
#include "app/engine_lifecycle.h"
#include "app/map_view.h"
#include "app/quit_request.h"
#include "foundation/app_folder.h"
#include "foundation/sqlite_base.h"

namespace Vantir::AppTest {

// Gives each test a folder named after the process id and the test, points the environment at it
// before InitAppFolder runs, and resets the quit request and the configuration that would
// otherwise carry over from the previous test in the process.
void BaseFolderTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  base_ = std::filesystem::temp_directory_path() /
          ("corvane-app-" + std::to_string(getpid()) + "-" + info->name());
  std::filesystem::remove_all(base_);
  std::filesystem::create_directories(base_);
  setenv("CORVANE_BASE", base_.c_str(), 1);
  setenv("CORVANE_QUIET", "1", 1);
  InitAppFolder();
  ClearQuitRequest();
  GetAppConfig() = AppConfig{};
}

// The engine is taken down before the folder is deleted. The error_code overload keeps a failed
// removal from throwing.
void BaseFolderTest::TearDown() {
  ShutdownEngine();
  StopEngine();
  ResetMapView();
  ClearQuitRequest();
  std::error_code ec;
  std::filesystem::remove_all(base_, ec);
}

// A failed ASSERT_TRUE leaves only this function; the calling test goes on unless it checks for
// the failure.
void BaseFolderTest::PresetConfig(const std::initializer_list<std::pair<std::string, std::string>>& keys) {
  std::filesystem::create_directories(AppFolder());
  SqliteBase db;
  ASSERT_TRUE(db.OpenConfig(ConfigPath()));
  for (const auto& [key, value] : keys) ASSERT_TRUE(db.SetConfigText(key, value));
  db.Close();
}

}  // namespace Vantir::AppTest
