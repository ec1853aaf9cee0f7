// Starting and stopping the demo services process of a test.
#include "tests/support/demo_services_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/support/child_process.h"


extern char** environ;

namespace Vantir::Test {
namespace {
// Only a guard against a process that never reports; it reports within a second or two.
constexpr int kReportTimeoutMs = 60'000;
}  // namespace

bool DemoServicesProcess::Start(const std::string& program, const std::string& base, std::string* error) {
  const char* source = std::getenv("CORVANE_SOURCE_DIR");
  if (!source) {
    *error = "CORVANE_SOURCE_DIR is not set";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<std::string> args{program, "--base", base, "--charts", std::string(source) + "/resources/charts"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    *error = "cannot start " + program;
    return false;
  }
  pid_ = pid;
  // The report line comes once both services listen and the demo world is prepared.
  std::string line;
  const bool reported = ReadReportLine(fds[0], kReportTimeoutMs, &line);
  close(fds[0]);
  if (!reported) {
    Stop();
    *error = "the demo services did not report";
    return false;
  }
  report_ = line;
  return true;
}

void DemoServicesProcess::Stop() { StopChild(&pid_, "the demo services"); }

}  // namespace Vantir::Test
