// Shared set-up of the service tests: a configuration store in a temporary folder, the services
// fixture with the endpoints aimed at it, a recorder of server-data notifications, and a pump that
// runs the task manager's finishing steps until a condition holds.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "services/server_poll.h"
#include "tests/support/services_fixture.h"

namespace Vantir {

class ServicesTestEnv {
 public:
  ServicesTestEnv() {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane_services_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
  }

  ~ServicesTestEnv() {
    fixture.ReleaseStalls();
    PumpUntil([] { return TaskManager::Instance().IsIdle(); });
    fixture.Stop();
    SetServerDataCallback(nullptr);
    ServerDataPoll::Instance().SetClock(nullptr);
    ServerDataPoll::Instance().Reset();
    GetConfigDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool Start() {
    if (!GetConfigDb().OpenConfig((dir_ / "config.db").string())) return false;
    if (!fixture.Start()) return false;
    fixture.PointEndpoints();
    SetServerDataCallback([this](int32_t code, bool ok) { notifications.emplace_back(code, ok); });
    return true;
  }

  // Runs the finishing steps of finished tasks until `done` holds; false after a minute without it
  // (a safety net against a hang, not a timing assumption).
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      TaskManager::Instance().Tick();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int Count(int32_t code, bool ok) const {
    int n = 0;
    for (const auto& [c, o] : notifications) n += c == code && o == ok;
    return n;
  }

  const std::filesystem::path& dir() const { return dir_; }

  Test::ServicesFixture fixture;
  std::vector<std::pair<int32_t, bool>> notifications;

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
};

}  // namespace Vantir
