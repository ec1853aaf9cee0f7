// Battery level from a power-supply folder built by the test: supplies of other types, damaged
// and out-of-range capacities, and no battery at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/power_status.h"

namespace Vantir::Platform {
namespace {

// Each test gets its own folder of fake power supplies, and BatteryLifePercentFrom is checked on
// what it reads there. Process id and test name make up the folder's name, so tests running side
// by side don't share files. Supply can be called again for the same name, which rewrites that
// supply in place.
class PowerStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("power-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Supply(const std::string& name, const std::string& type, const std::string& capacity) {
    std::filesystem::create_directories(dir_ / name);
    std::ofstream(dir_ / name / "type") << type;
    // An empty capacity writes nothing, so a capacity file from an earlier call would stay.
    if (!capacity.empty()) std::ofstream(dir_ / name / "capacity", std::ios::binary) << capacity;
  }
  std::filesystem::path dir_;
};

TEST_F(PowerStatusTest, FirstReadableBatteryGivesTheLevel) {
  Supply("AC", "Mains\n", "");
  Supply("BAT0", "Battery\n", "20\n");
  Supply("BAT1", "Battery\n", "90\n");
  EXPECT_EQ(BatteryLifePercentFrom(dir_.string()), 20);
}

TEST_F(PowerStatusTest, NoBatteryOrNothingReadableIsUnknown) {
  EXPECT_EQ(BatteryLifePercentFrom((dir_ / "missing").string()), kBatteryUnknown);
  Supply("AC", "Mains\n", "100\n");
  EXPECT_EQ(BatteryLifePercentFrom(dir_.string()), kBatteryUnknown);
  const std::string damagedCapacities[] = {"", "abc", "101", "-5", "1000", "5 5", std::string(4096, '9')};
  for (const std::string& damaged : damagedCapacities) {
    Supply("BAT0", "Battery\n", damaged);
    if (damaged.empty()) std::filesystem::remove(dir_ / "BAT0" / "capacity");
    EXPECT_EQ(BatteryLifePercentFrom(dir_.string()), kBatteryUnknown) << damaged;
  }
  // BAT0 still holds its 4096 nines, so the level has to come from BAT1. A type without a newline
  // and a charge of 0 must both be accepted.
  Supply("BAT1", "Battery", "0");
  EXPECT_EQ(BatteryLifePercentFrom(dir_.string()), 0);
}

}  // namespace
}  // namespace Vantir::Platform
