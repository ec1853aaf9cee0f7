// The session bus address where none is configured: set to one that cannot launch a bus, left
// alone where the environment or the per-user socket names one; and SDL's video start on a
// display without a session bus then forks no launcher.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/sdl_video.h"
#include "platform/session_bus.h"
#include "tests/support/xvfb_display.h"

namespace Vantir::Platform {
namespace {

// An environment variable set or unset for a test, and put back after it.
class KeptVariable {
 public:
  explicit KeptVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~KeptVariable() {
    if (value_) {
      setenv(name_, value_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = std::filesystem::temp_directory_path() / ("bus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(runtime_, ec);
  }
  // A listening socket named "bus" in the runtime folder, as a session's bus leaves it.
  void MakeBusSocket() {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (runtime_ / "bus").string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }

  KeptVariable address_{"DBUS_SESSION_BUS_ADDRESS"};
  KeptVariable runtimeVariable_{"XDG_RUNTIME_DIR"};
  std::filesystem::path runtime_;
};

TEST_F(SessionBusTest, OnlyAnUnconfiguredBusIsPointedAtNone) {
  struct Case {
    const char* name;
    std::optional<std::string> address;
    bool runtimeFolder, busSocket, busFile;
    bool set;
  };
  const Case cases[] = {
      {"no address, no runtime folder", std::nullopt, false, false, false, true},
      {"an empty address (libdbus launches a bus for it too)", std::string(), false, false, false, true},
      {"no address, a runtime folder without a bus", std::nullopt, true, false, false, true},
      {"no address, a plain file where the socket would be", std::nullopt, true, false, true, true},
      {"no address, the per-user bus socket", std::nullopt, true, true, false, false},
      {"an address", std::string("unix:path=/run/user/1000/bus"), true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(runtime_ / "bus");
    if (c.busSocket) MakeBusSocket();
    if (c.busFile) std::ofstream((runtime_ / "bus").string()) << "not a socket";
    address_.Set(c.address);
    runtimeVariable_.Set(c.runtimeFolder ? std::optional<std::string>(runtime_.string()) : std::nullopt);
    EXPECT_EQ(KeepSessionBusFromLaunching(), c.set);
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.set) {
      ASSERT_NE(now, nullptr);
      EXPECT_STREQ(now, kNoSessionBus);
    } else {
      EXPECT_EQ(now == nullptr ? std::nullopt : std::optional<std::string>(now), c.address);
    }
  }
}

std::atomic<int> childrenEnded{0};

// The path that hung: the video start on a display with no session bus configured. With the bus
// pointed at none it starts no child process (libdbus forks its launcher before anything else).
TEST_F(SessionBusTest, TheVideoStartOnADisplayWithoutABusForksNothing) {
  UiTest::XvfbDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(&error)) << error;
  address_.Set(std::nullopt);
  runtimeVariable_.Set(std::nullopt);
  ASSERT_TRUE(KeepSessionBusFromLaunching());
  struct sigaction counting {}, before {};
  counting.sa_handler = [](int) { childrenEnded.fetch_add(1); };
  sigemptyset(&counting.sa_mask);
  sigaction(SIGCHLD, &counting, &before);
  childrenEnded = 0;
  const bool started = AcquireVideo(&error);
  if (started) ReleaseVideo();
  sigaction(SIGCHLD, &before, nullptr);
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(childrenEnded.load(), 0) << "the video start ran a child process";
}

}  // namespace
}  // namespace Vantir::Platform
