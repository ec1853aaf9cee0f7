// The self-update download against the fixture: a good executable replaces the program through a
// temporary file and asks for a restart; every failure keeps the running program and says so.
// Also the version comparison of the update check.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "services/download_task.h"
#include "tests/services/services_test_env.h"

namespace Vantir {
namespace {

namespace vt = ::Vantir::Test;

using vt::ServiceFault;

// A file that cannot be opened reads as an empty string, so comparing the result with "old
// program" also fails when the program has gone missing.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream closes when the function returns, so the bytes can be read back straight after the
// call.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A small file that starts like an executable for this system: the ELF header of this test program
// followed by filler.
const std::string& GoodExecutable() {
  // Built once, so the bytes served, hashed and compared are the same in each test.
  static const std::string bytes = [] {
    // 64 bytes is the size of a 64-bit ELF header. Taking it from the running test makes the
    // machine field match whatever system the test was built for.
    std::string head = ReadFile("/proc/self/exe").substr(0, 64);
    std::string out = head;
    // The letters repeat after z: i = 25 gives 'z' and i = 26 gives 'a' again, for 8064 bytes in
    // all with a full header.
    for (int i = 0; i < 8000; ++i) out += char('a' + i % 26);
    return out;
  }();
  return bytes;
}

// Reports the outcome to the test once the base class has finished. `onDone` must be set before
// the task is posted, because calling an empty std::function throws.
struct WatchedDownload : public OP::DownLoadTask {
  using OP::DownLoadTask::DownLoadTask;
  std::function<void(OP::UpdateOutcome)> onDone;
  void Finish() override {
    // The base step runs first, so its toasts, confirmations and outcome are in place when the
    // waiting test wakes.
    OP::DownLoadTask::Finish();
    onDone(Outcome());
  }
};

class DownloadTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env_.Start());
    folder_ = env_.dir() / "app";
    std::filesystem::create_directories(folder_);
    target_ = OP::UpdateTarget{(folder_ / "corvane").string(), (folder_ / "Oldcorvane").string()};
    WriteFile(target_.program, "old program");
    ui_.toast = [this](const std::string& t) { toasts_.push_back(t); };
    // Answers each question with yes at once, so a restart is counted within the same call that
    // asks for it.
    ui_.confirm = [this](const std::string& title, const std::string& message, std::function<void()> ok) {
      confirmations_.push_back(title + "/" + message);
      ok();
    };
    ui_.requestRestart = [this] { ++restarts_; };
  }

  // An empty `extraKey` adds nothing, which leaves a manifest without a checksum. The port comes
  // from the running fixture, so the environment must have started.
  nlohmann::json Manifest(const std::string& extraKey = "", const std::string& extraValue = "") {
    nlohmann::json m = {{"host", "127.0.0.1:" + std::to_string(env_.fixture.plainPort())}, {"path", "/download/corvane"}};
    if (!extraKey.empty()) m[extraKey] = extraValue;
    return m;
  }

  // Runs one download and returns its outcome, read in the task's finishing step.
  OP::UpdateOutcome Download(nlohmann::json manifest) {
    // Starts as a failure, so a download that never finishes cannot pass for a replaced program.
    OP::UpdateOutcome outcome = OP::UpdateOutcome::TransferFailed;
    bool done = false;
    auto* task = new WatchedDownload(ui_, std::move(manifest), target_);
    // The callback writes to locals of this function, so the task has to finish while the pump
    // below is still running.
    task->onDone = [&](OP::UpdateOutcome o) {
      outcome = o;
      done = true;
    };
    TaskManager::Instance().Post(task);
    EXPECT_TRUE(env_.PumpUntil([&] { return done; }));
    return outcome;
  }

  // The program folder holds only the program (and the old copy when `withOld`).
  void ExpectFolderClean(bool withOld) {
    // Counts entries of any kind without looking at names: a forgotten temporary file beside the
    // program and its old copy would give 3 instead of 2.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
      (void)e;
      ++files;
    }
    EXPECT_EQ(files, withOld ? 2u : 1u);
  }

  ServicesTestEnv env_;
  std::filesystem::path folder_;
  OP::UpdateTarget target_;
  OP::UpdateUi ui_;
  std::vector<std::string> toasts_;
  std::vector<std::string> confirmations_;
  int restarts_ = 0;
};

TEST_F(DownloadTaskTest, GoodExecutableReplacesTheProgram) {
  // An old copy already exists, so the update has to overwrite it; the check below expects the
  // previous program there, not this text.
  WriteFile(target_.old, "leftover from an earlier update");
  env_.fixture.SetBody("/download/corvane", GoodExecutable());
  EXPECT_EQ(Download(Manifest("sha256", OP::Sha256Hex(GoodExecutable()))), OP::UpdateOutcome::Replaced);
  EXPECT_EQ(ReadFile(target_.program), GoodExecutable());
  EXPECT_EQ(ReadFile(target_.old), "old program");
  struct stat st;
  ASSERT_EQ(::stat(target_.program.c_str(), &st), 0);
  // The program was first written as plain data without the execute bit, so the bit has to come
  // from the update.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_EQ(confirmations_, (std::vector<std::string>{std::string(OP::kDownloadDoneTitle) + "/" + OP::kRestartMessage}));
  EXPECT_EQ(restarts_, 1);
  EXPECT_TRUE(toasts_.empty());
  ExpectFolderClean(true);
  const auto requests = env_.fixture.Requests("/download/corvane");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
}

TEST_F(DownloadTaskTest, EveryFailureKeepsTheProgram) {
  struct Case {
    const char* name;
    nlohmann::json manifest;
    ServiceFault fault;
    std::string body;
    int status;
    OP::UpdateOutcome outcome;
  };
  std::string wrongMachine = GoodExecutable();
  // Byte 18 is the low byte of the ELF machine field on little-endian systems. On x86-64 it goes
  // from 62 to 63, while the magic at the start stays intact.
  wrongMachine[18] = char(wrongMachine[18] + 1);
  const Case cases[] = {
      {"no manifest", nullptr, ServiceFault::None, GoodExecutable(), 200, OP::UpdateOutcome::NoManifest},
      {"no path", nlohmann::json{{"host", "127.0.0.1"}}, ServiceFault::None, GoodExecutable(), 200, OP::UpdateOutcome::NoManifest},
      {"path not text", nlohmann::json{{"host", "127.0.0.1"}, {"path", 5}}, ServiceFault::None, GoodExecutable(), 200, OP::UpdateOutcome::NoManifest},
      {"reset", Manifest(), ServiceFault::Reset, GoodExecutable(), 200, OP::UpdateOutcome::TransferFailed},
      {"cut short", Manifest(), ServiceFault::ShortBody, GoodExecutable(), 200, OP::UpdateOutcome::TransferFailed},
      {"not found", Manifest(), ServiceFault::None, GoodExecutable(), 404, OP::UpdateOutcome::BadStatus},
      {"html page", Manifest(), ServiceFault::None, "<html>moved</html>", 200, OP::UpdateOutcome::NotExecutable},
      {"other machine", Manifest(), ServiceFault::None, wrongMachine, 200, OP::UpdateOutcome::NotExecutable},
      {"damaged", Manifest("sha256", OP::Sha256Hex(GoodExecutable())), ServiceFault::DamagedBody, GoodExecutable(), 200,
       OP::UpdateOutcome::ChecksumMismatch},
      {"empty", Manifest(), ServiceFault::None, "", 200, OP::UpdateOutcome::UpToDate},
  };
  // The program file is not rewritten between rows, so each row also relies on the earlier ones
  // having left it alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts_.clear();
    env_.fixture.SetBody("/download/corvane", c.body, c.status);
    // Set for each row, including None, so a fault from the row before does not carry over.
    env_.fixture.SetFault("/download/corvane", c.fault);
    EXPECT_EQ(Download(c.manifest), c.outcome);
    EXPECT_EQ(ReadFile(target_.program), "old program");
    ExpectFolderClean(false);
    ASSERT_EQ(toasts_.size(), 1u);
    // An empty body with status 200 means there is nothing newer; it keeps the program too but
    // gets its own text.
    EXPECT_EQ(toasts_[0], c.outcome == OP::UpdateOutcome::UpToDate ? OP::kUpToDateText : OP::kUpdateFailedText);
  }
  EXPECT_TRUE(confirmations_.empty());
}

TEST_F(DownloadTaskTest, FailedReplaceLeavesTheProgramInPlace) {
  env_.fixture.SetBody("/download/corvane", GoodExecutable());
  // The old copy's name is taken by a folder that is not empty: the program cannot be moved aside.
  std::filesystem::create_directories(std::filesystem::path(target_.old) / "x");
  EXPECT_EQ(Download(Manifest()), OP::UpdateOutcome::ReplaceFailed);
  EXPECT_EQ(ReadFile(target_.program), "old program");
  // The blocking folder is itself an entry of the program folder, so it goes before the count of
  // one.
  std::filesystem::remove_all(target_.old);
  ExpectFolderClean(false);

  // A folder that cannot be written: nothing is left behind.
  if (::geteuid() != 0) {
    ::chmod(folder_.c_str(), 0555);
    // Mode 0555 stops new files from being created in the folder. Root ignores the mode, hence the
    // check of the user; write permission returns before the folder is inspected.
    EXPECT_EQ(Download(Manifest()), OP::UpdateOutcome::ReplaceFailed);
    ::chmod(folder_.c_str(), 0755);
    EXPECT_EQ(ReadFile(target_.program), "old program");
    ExpectFolderClean(false);
  }
  // One toast per failed download: two normally, one when running as root because the second
  // download is skipped.
  EXPECT_EQ(toasts_.size(), ::geteuid() != 0 ? 2u : 1u);
}

TEST(UpdateVersion, OnlyNewerVersionsAreOffered) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  };
  // Parts compare as numbers, so 1.10.0 beats 1.9.9 because 10 > 9, and a missing part counts as
  // zero, so 1.2 equals 1.2.0. An empty text, an empty part or a letter on either side means no
  // update is offered.
  const Case cases[] = {
      {"1.10.0", "1.9.9", true}, {"1.9.9", "1.10.0", false}, {"2.0", "1.99.99", true}, {"1.2", "1.2.0", false},
      {"1.2.1", "1.2", true},    {"1.2.0", "1.2.0", false},  {"1.2.a", "1.0", false},   {"", "1.0", false},
      {"1..2", "1.0", false},    {"1.0", "garbage", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OP::IsNewerVersion(c.offered, c.running), c.newer) << c.offered << " " << c.running;
}

}  // namespace
}  // namespace Vantir
