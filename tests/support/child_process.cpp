// Reading a child's ready line and stopping the child.
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Vantir::Test {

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

void StopChild(int* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  waitpid(*pid, &status, 0);
  *pid = -1;
}

}  // namespace Vantir::Test
