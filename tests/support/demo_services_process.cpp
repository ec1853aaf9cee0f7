// Starting and stopping the demo services process of a test.
#include "tests/support/demo_services_process.h"

#include <unistd.h>

#include <cstdlib>

#include "tests/support/child_process.h"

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
  // Tied to the test: a test process that dies leaves no services behind.
  int output = -1;
  const pid_t pid = SpawnWithOutput({program, "--base", base, "--charts", std::string(source) + "/resources/charts",
                                     "--stop-with-parent"},
                                    &output);
  if (pid < 0) {
    *error = "cannot start " + program;
    return false;
  }
  pid_ = pid;
  // The report line comes once both services listen and the demo world is prepared.
  std::string line;
  const bool reported = ReadReportLine(output, kReportTimeoutMs, &line);
  close(output);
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
