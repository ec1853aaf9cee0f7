// Reading a child's ready line and stopping the child.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/hang_report.h"

extern char** environ;

namespace Vantir::Test {
namespace {
constexpr std::chrono::seconds kStopGrace{30};
}  // namespace

pid_t SpawnWithOutput(const std::vector<std::string>& args, int* output) {
  if (args.empty()) return -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  *output = fds[0];
  return pid;
}

bool ReadReportLine(int fd, int timeoutMs, std::string* line) {
  std::string text;
  pollfd p{fd, POLLIN, 0};
  while (text.find('\n') == std::string::npos) {
    if (poll(&p, 1, timeoutMs) <= 0) break;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  const size_t end = text.find('\n');
  if (end == std::string::npos) return false;
  *line = text.substr(0, end);
  return true;
}

void StopChild(int* pid, const char* name) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  // A child ends within a second of SIGTERM; one that does not is hanging, and waiting for it
  // would hang the test until its runner ends it, with nothing said of where.
  const auto until = std::chrono::steady_clock::now() + kStopGrace;
  while (waitpid(*pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      ReportProcess(*pid, name);
      kill(*pid, SIGKILL);
      waitpid(*pid, &status, 0);
      ADD_FAILURE() << name << " (process " << *pid << ") did not end within " << kStopGrace.count()
                    << " s of SIGTERM and was killed; its threads are on stderr";
      break;
    }
    usleep(10'000);
  }
  *pid = -1;
}

}  // namespace Vantir::Test
