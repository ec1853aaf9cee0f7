// Shared set-up of the web map tests: an application folder and configuration store in a scratch
// folder, the loopback tile service, sources aimed at it, and a pump that runs the task manager's
// finishing steps until a condition holds. Sources registered through the environment are removed
// (with their disk caches) when it ends.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app_folder.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/socket_pool.h"
#include "services/web_map.h"
#include "services/web_map_manager.h"
#include "tests/support/web_tile_fixture.h"

namespace Vantir {

class WebMapTestEnv {
 public:
  WebMapTestEnv() {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane_webmap_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    setenv("CORVANE_BASE", dir_.string().c_str(), 1);
    InitAppFolder();
  }

  ~WebMapTestEnv() {
    fixture.ReleaseHeld();
    for (const std::string& name : registered_) WebMapManager::Instance().Remove(name, true);
    PumpUntil([] { return TaskManager::Instance().IsIdle(); });
    fixture.Stop();
    GetConfigDb().Close();
    WebMapManager::Instance().RedrawAfterFailures();  // lowers a retry flag left behind
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool Start() {
    // The connection pool (and with it the TLS library) is set up on this thread first: set up
    // first on a download worker, the library's state of that thread would outlive the library's
    // own clean-up at exit and be reported as a leak.
    SocketPool::Instance();
    std::filesystem::create_directories(dir_ / "Vantir.Corvane");
    return GetConfigDb().OpenConfig((dir_ / "config.db").string()) && fixture.Start();
  }

  // A PNG source on the fixture under `name` (no offset, levels 0..18, memory only by default).
  WebMapSource Source(const std::string& name, const std::string& ext = "png") const {
    WebMapSource source;
    source.name = name;
    source.host = "127.0.0.1";
    source.port = fixture.port();
    source.urlTemplate = "/" + name + "/%z/%x/%y." + ext;
    source.diskTiles = 0;
    return source;
  }

  std::shared_ptr<WebMap> Register(WebMapSource source, bool base = true) {
    if (!WebMapManager::Instance().Add(source, base)) return nullptr;
    registered_.push_back(source.name);
    return WebMapManager::Instance().Find(source.name);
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
  static bool PumpUntilIdle() {
    return PumpUntil([] { return TaskManager::Instance().IsIdle(); });
  }

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path TilesFolder() const { return dir_ / "Vantir.Corvane" / "tiles"; }

  Test::WebTileFixture fixture;

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::vector<std::string> registered_;
};

}  // namespace Vantir
