// Starting and stopping the virtual X server of the window tests.
#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/session_bus.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace Vantir::UiTest {

namespace {
// Only a guard against a server that never answers; a working Xvfb reports within a second.
constexpr int kReadyTimeoutMs = 60'000;
}  // namespace

bool XvfbDisplay::Start(std::string* error, int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  // The server writes its display number to the pipe once it accepts connections.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  fcntl(fds[1], F_SETFD, 0);  // the server inherits the writing end under its own number
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                                "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    *error = "Xvfb could not be started (is the xvfb package installed?)";
    return false;
  }
  pid_ = pid;
  std::string number;
  const bool reported = Test::ReadReportLine(fds[0], kReadyTimeoutMs, &number);
  close(fds[0]);
  if (!reported) {
    Stop();
    *error = "Xvfb did not report a display";
    return false;
  }
  display_ = ":" + number;
  if (const char* old = std::getenv("DISPLAY")) {
    hadDisplay_ = true;
    previousDisplay_ = old;
  }
  setenv("DISPLAY", display_.c_str(), 1);
  // The virtual display comes with no session bus: without this, the first video start of a test
  // would have libdbus fork a bus launcher from the test's threads, and under the sanitizers that
  // fork could hang before its exec.
  Platform::KeepSessionBusFromLaunching();
  return true;
}

void XvfbDisplay::Stop() {
  if (pid_ <= 0) return;
  Test::StopChild(&pid_, "the virtual X server");
  if (hadDisplay_) {
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  hadDisplay_ = false;
}

XvfbDisplay* XvfbSuite::server_ = nullptr;
std::string XvfbSuite::serverError_;

void XvfbSuite::SetUpTestSuite() {
  server_ = new XvfbDisplay;
  serverError_.clear();
  if (!server_->Start(&serverError_)) {
    delete server_;
    server_ = nullptr;
  }
}

void XvfbSuite::TearDownTestSuite() {
  delete server_;
  server_ = nullptr;
}

void XvfbSuite::SetUp() { ASSERT_NE(server_, nullptr) << serverError_; }

}  // namespace Vantir::UiTest
