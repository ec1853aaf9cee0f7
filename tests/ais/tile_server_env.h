// A test environment with its own data folder, a configuration store pointing at a loopback
// tile server stand-in, and a way to run a task manager until every task has finished.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/app_folder.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/remote_settings.h"
#include "tools/fixtures/tile_server_fixture.h"

namespace Vantir::Test {

class TileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane_tile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Vantir.Corvane" / "data");
    ::setenv("CORVANE_BASE", dir_.string().c_str(), 1);
    InitAppFolder();
    ASSERT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
    ASSERT_TRUE(server_.Start());
    GetConfigDb().SetConfigText(kTileServerHostKey, "127.0.0.1");
    GetConfigDb().SetConfigInt(kTileServerPortKey, server_.port());
  }

  void TearDown() override {
    server_.Stop();
    GetConfigDb().Close();
    std::filesystem::remove_all(dir_);
  }

  // Ticks the manager until no task is queued or running and every finishing step has run.
  static void Drain(TaskManager& manager) {
    while (!manager.IsIdle()) {
      manager.Tick();
      std::this_thread::yield();
    }
    manager.Tick();
  }

  std::filesystem::path dir_;
  TileServerFixture server_;
};

}  // namespace Vantir::Test
