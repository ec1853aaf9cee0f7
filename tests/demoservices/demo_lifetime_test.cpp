// The demo services process started by hand, as an operator does from a script that returns: without
// --stop-with-parent the services keep serving once their starter has gone and stop when told to,
// with it they stop with their starter; either way their log says why they stopped. --help says so.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/demoservices/demo_http.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_for.h"
#include "tools/demoservices/demo_ports.h"

namespace Vantir::Demo {
namespace {

namespace fs = std::filesystem;
using Vantir::Test::ReadReportLine;
using Vantir::Test::SpawnWithOutput;

// Only a guard against a hung run: the services report within seconds and stop within a second.
constexpr int kLimitMs = 90'000;

// An operator's start by hand: the services in the background with their log in a file, and the
// script back once they have logged their first line (their report, or why they did not start).
// It prints the services' process id.
constexpr const char* kStarterScript =
    "log=$1; shift; \"$@\" >\"$log\" 2>&1 & echo $!; while [ ! -s \"$log\" ]; do sleep 0.05; done";

// Reaps a child of this process once it has ended: its wait status, or -1 when it did not end.
int WaitForEnd(pid_t pid) {
  int status = 0;
  if (!TestSupport::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kLimitMs)) return -1;
  return status;
}

bool ExitedCleanly(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string ServicesProgram() { return CORVANE_DEMO_SERVICES_PATH; }

class DemoLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The services outlive the script that starts them; as the reaper of its descendants' orphans,
    // this process can still wait for them and read how they ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    folder_ = fs::temp_directory_path() / ("corvane-demo-lifetime-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "world");
  }
  void TearDown() override {
    if (services_ > 0) {
      kill(services_, SIGKILL);
      waitpid(services_, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    fs::remove_all(folder_);
  }

  // Starts the services through the starter script and waits until the script has returned.
  void StartByHand(bool tied) {
    const char* source = std::getenv("CORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::vector<std::string> args{"/bin/sh", "-c", kStarterScript, "sh", LogPath(), ServicesProgram(),
                                  "--base", World(), "--charts", std::string(source) + "/resources/charts"};
    if (tied) args.push_back("--stop-with-parent");
    int output = -1;
    starter_ = SpawnWithOutput(args, &output);
    ASSERT_GT(starter_, 0);
    std::string line;
    const bool printed = ReadReportLine(output, kLimitMs, &line);
    close(output);
    ASSERT_TRUE(printed) << "the starter printed no process id";
    services_ = pid_t(std::atoi(line.c_str()));
    ASSERT_GT(services_, 0) << line;
    ASSERT_TRUE(ExitedCleanly(WaitForEnd(starter_))) << "the starter did not return; log: " << Log();
  }
  std::string World() const { return (folder_ / "world").string(); }
  std::string LogPath() const { return (folder_ / "services.log").string(); }
  std::string Log() const {
    std::ifstream in(LogPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Reaps the services once they have ended: their wait status, or -1.
  int ServicesEnd() {
    const int status = WaitForEnd(services_);
    if (status != -1) services_ = -1;
    return status;
  }

  fs::path folder_;
  pid_t starter_ = -1;
  pid_t services_ = -1;
};

TEST_F(DemoLifetimeTest, StartedByHandTheyKeepServingPastTheirStarterUntilTold) {
  ASSERT_NO_FATAL_FAILURE(StartByHand(false));
  ASSERT_NE(Log().find("AIS server on 127.0.0.1:"), std::string::npos) << Log();
  // The script that started them has returned and they still answer.
  DemoPorts ports;
  ASSERT_TRUE(ReadDemoPorts(World() + "/" + kDemoPortsFile, &ports));
  EXPECT_EQ(Exchange(ports.web, HttpGet, "/download/interfaces.json").status, 200);

  ASSERT_EQ(kill(services_, SIGTERM), 0);
  ASSERT_TRUE(ExitedCleanly(ServicesEnd())) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("corvane-demo-services: stopping: SIGTERM received from process " + std::to_string(::getpid())),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("corvane-demo-services: stopped"), std::string::npos) << log;
}

TEST_F(DemoLifetimeTest, TiedToTheirStarterTheyStopWithItAndSaySo) {
  ASSERT_NO_FATAL_FAILURE(StartByHand(true));
  ASSERT_NE(Log().find("AIS server on 127.0.0.1:"), std::string::npos) << Log();
  ASSERT_TRUE(ExitedCleanly(ServicesEnd())) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("corvane-demo-services: stopping: the process that started the services (process " +
                     std::to_string(starter_) + ") has ended"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("corvane-demo-services: stopped"), std::string::npos) << log;
}

TEST(DemoServicesHelp, TellsOfTheTieToTheStarterAndOfTheLog) {
  int output = -1;
  const pid_t pid = SpawnWithOutput({ServicesProgram(), "--help"}, &output);
  ASSERT_GT(pid, 0);
  std::string text;
  pollfd p{output, POLLIN, 0};
  char buffer[4096];
  ssize_t n = 0;
  while (poll(&p, 1, kLimitMs) > 0 && (n = read(output, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  close(output);
  EXPECT_TRUE(ExitedCleanly(WaitForEnd(pid)));
  EXPECT_NE(text.find("--stop-with-parent"), std::string::npos) << text;
  EXPECT_NE(text.find("write why they stop into their log"), std::string::npos) << text;
}

}  // namespace
}  // namespace Vantir::Demo
