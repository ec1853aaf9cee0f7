// Starting and stopping the demo services process of a test.
#include "tests/support/demo_services_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>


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
  pollfd p{fds[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos) {
    if (poll(&p, 1, kReportTimeoutMs) <= 0) break;
    char buf[256];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (line.find('\n') == std::string::npos) {
    Stop();
    *error = "the demo services did not report";
    return false;
  }
  report_ = line.substr(0, line.find('\n'));
  return true;
}

void DemoServicesProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace Vantir::Test
