// Engine start-up and shut-down: folders, the configuration store, damaged and missing pieces,
// repeated runs, the endpoint wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/engine_lifecycle.h"
#include "chartdata/cell_catalog.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/service_config.h"
#include "presentation/presentation_library.h"
#include "tests/support/base_folder_test.h"
#include "tools/fixtures/loopback_listener.h"

namespace Vantir::AppTest {
namespace {

namespace fs = std::filesystem;

using EngineLifecycleTest = BaseFolderTest;

// Replaces the file with exactly these bytes. The stream closes when the function returns, so the
// engine finds the complete content; the parent folder must already exist, since a stream does not
// create one.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST_F(EngineLifecycleTest, StartsOnAnEmptyBaseFolderAndCreatesItsFolders) {
  ASSERT_TRUE(InitEngine(kApplicationName));
  EXPECT_TRUE(IsEngineStarted());
  EXPECT_TRUE(IsDataInitialised());
  EXPECT_TRUE(fs::is_directory(AppFolder() + "data"));
  EXPECT_TRUE(fs::is_directory(AppFolder() + "hisdb"));
  EXPECT_TRUE(fs::is_directory(AppFolder() + "userdb"));
  EXPECT_TRUE(fs::is_regular_file(ConfigPath()));
  EXPECT_TRUE(GetConfigDb().IsOpen());
  EXPECT_NE(ProcessPresentationLibrary(), nullptr);
  // Without a chart catalogue the chart is empty, not a failure.
  EXPECT_TRUE(CellCatalog::Instance().Entries().empty());
}

TEST_F(EngineLifecycleTest, SecondStartDoesNothingAndShutdownLeavesNothingRunning) {
  ASSERT_TRUE(InitEngine(kApplicationName));
  const PresentationLibrary* library = ProcessPresentationLibrary();
  // A repeated start reports success but must keep the same library object. Building a new one
  // would leave earlier holders of the pointer with a dead object, which is why the addresses are
  // compared.
  ASSERT_TRUE(InitEngine(kApplicationName));
  ASSERT_TRUE(StartEngine(kApplicationName, "", false));
  EXPECT_EQ(ProcessPresentationLibrary(), library);
  ShutdownEngine();
  EXPECT_FALSE(IsDataInitialised());
  EXPECT_FALSE(IsEngineStarted());
  EXPECT_FALSE(GetConfigDb().IsOpen());
  // From here on the pointer kept above no longer refers to a live library and must not be
  // followed.
  EXPECT_EQ(ProcessPresentationLibrary(), nullptr);
  EXPECT_TRUE(TaskManager::Instance().IsIdle());
  // A second shut-down is harmless.
  ShutdownEngine();
  StopEngine();
}

TEST_F(EngineLifecycleTest, RunsRepeatedlyInOneProcess) {
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(InitEngine(kApplicationName)) << "run " << run;
    // Each run writes its number and then shuts down. The fourth start reads back 2, so the value
    // has survived the closing and the reopening of the store.
    ASSERT_TRUE(GetConfigDb().SetConfigInt("Run", run));
    ShutdownEngine();
  }
  ASSERT_TRUE(InitEngine(kApplicationName));
  EXPECT_EQ(GetConfigDb().GetConfigInt("Run"), 2);
}

TEST_F(EngineLifecycleTest, PlainFilesInPlaceOfTheFoldersAreReplacedButABaseFileFails) {
  // A plain file sits where the application folder belongs, and the start has to replace it with a
  // folder.
  WriteFile(base_ / "Vantir.Corvane", "not a folder");
  ASSERT_TRUE(StartEngine(kApplicationName, "", false));
  EXPECT_TRUE(fs::is_directory(AppFolder()));
  StopEngine();

  // The folder from the first start is removed to free its name for the plain file of the second
  // case.
  fs::remove_all(AppFolder() + "data");
  WriteFile(AppFolder() + "data", "not a folder either");
  ASSERT_TRUE(StartEngine(kApplicationName, "", false));
  EXPECT_TRUE(fs::is_directory(AppFolder() + "data"));
  StopEngine();

  const fs::path file = base_ / "base-is-a-file";
  WriteFile(file, "x");
  // The base itself now names a plain file. Unlike the folders below it, the base is not replaced:
  // the start fails and leaves neither a started engine nor an open store behind.
  setenv("CORVANE_BASE", file.c_str(), 1);
  EXPECT_FALSE(StartEngine(kApplicationName, "", false));
  EXPECT_FALSE(IsEngineStarted());
  EXPECT_FALSE(GetConfigDb().IsOpen());
  EXPECT_FALSE(InitEngine(kApplicationName));
  ShutdownEngine();  // after a failed start: nothing to do
}

TEST_F(EngineLifecycleTest, EmptyApplicationNameFails) { EXPECT_FALSE(StartEngine("", "", false)); }

// A damaged store is kept under a name of its own: stores kept before, under every name the next
// two minutes could give it, are neither written over nor moved.
TEST_F(EngineLifecycleTest, DamagedConfigurationStoreIsKeptAsideAndANewOneOpens) {
  fs::create_directories(AppFolder());
  const std::string prefix = ".vantir.cfg.damaged-";
  std::map<std::string, std::string> earlier;  // file name -> bytes
  const long long now = static_cast<long long>(std::time(nullptr));
  // The names end in seconds since 1970. The range from one second before to 120 after covers 122
  // names, so a start within that time finds each plain name taken and has to choose another.
  for (long long second = now - 1; second <= now + 120; ++second) {
    const std::string name = prefix + std::to_string(second);
    earlier[name] = "kept before, " + name;
    WriteFile(AppFolder() + name, earlier[name]);
  }
  // These bytes lack the header with which an SQLite file begins, so the store cannot be opened as
  // a database.
  const std::string damaged(4096, '\x5a');
  WriteFile(ConfigPath(), damaged);
  ASSERT_TRUE(InitEngine(kApplicationName));
  EXPECT_TRUE(GetConfigDb().SetConfigText("Key", "value"));

  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(AppFolder())) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start of the name, so this passes
    // over everything that does not begin with the prefix.
    if (name.rfind(prefix, 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto before = earlier.find(name);
    if (before == earlier.end()) {
      // A name that was not written above can only come from this start, so its bytes are
      // collected as the store set aside.
      kept.push_back(bytes);
    } else {
      EXPECT_TRUE(bytes == before->second) << name << " was written over";
      // Each earlier store that is found is crossed off, so whatever remains in the map after the
      // loop has been moved or deleted.
      earlier.erase(before);
    }
  }
  EXPECT_TRUE(earlier.empty()) << earlier.size() << " stores kept before are gone";
  ASSERT_EQ(kept.size(), 1u);
  // The comparison is made inside EXPECT_TRUE, so a failure prints the message and not 4096 bytes.
  EXPECT_TRUE(kept[0] == damaged) << "the damaged store was not kept as it was";
}

TEST_F(EngineLifecycleTest, MissingDataFolderIsCreatedAndTheStoreKeepsItsKeys) {
  PresetConfig({{"ChartScale", "25000"}});
  // Only the data folder goes. The configuration store lies outside it, so the preset key has to
  // be there after the start.
  fs::remove_all(AppFolder() + "data");
  ASSERT_TRUE(InitEngine(kApplicationName));
  EXPECT_TRUE(fs::is_directory(AppFolder() + "data"));
  EXPECT_EQ(GetConfigDb().GetConfigText("ChartScale"), "25000");
}

TEST_F(EngineLifecycleTest, SilentEndpointHostDelaysStartUpNoLongerThanItsDeadline) {
  uint16_t port = 0;
  // The system completes connections for a listening socket even if nobody accepts them. The
  // client therefore connects and then waits for an answer, so only its own deadline can end the
  // wait.
  const int listener = Vantir::Test::ListenOnLoopback("127.0.0.1", 8, &port);  // accepts nothing, answers nothing
  ASSERT_GE(listener, 0);
  // The port is chosen when the listener opens, so the configuration can be written only after
  // that.
  PresetConfig({{"MakerWebHost", "127.0.0.1"}, {"MakerWebPort", std::to_string(port)}});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(InitEngine(kApplicationName));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(listener);
  // The 3 seconds on top of the deadline are for the rest of the start-up. InitEngine must also
  // succeed, as a silent host is no reason to fail.
  EXPECT_LT(seconds, kServiceConfigDeadlineSeconds + 3.0);
}

// The second argument allows a plain file in the way to be replaced. Without it the call fails and
// leaves the file as it was, and with it a folder takes the file's place. A missing parent is not
// created.
TEST_F(EngineLifecycleTest, EnsureDirectoryCases) {
  const std::string dir = (base_ / "d").string();
  EXPECT_TRUE(EnsureDirectory(dir, false));
  EXPECT_TRUE(EnsureDirectory(dir + "/", false));  // existing: unchanged
  const std::string file = (base_ / "f").string();
  WriteFile(file, "x");
  EXPECT_FALSE(EnsureDirectory(file, false));
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_TRUE(EnsureDirectory(file, true));
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_FALSE(EnsureDirectory("", true));
  EXPECT_FALSE(EnsureDirectory((base_ / "missing" / "child").string(), false));  // one level only
}

}  // namespace
}  // namespace Vantir::AppTest
