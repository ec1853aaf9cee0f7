// The program's region replay engine played against the demo history service: the replayed ships
// stand where the recording has them, move on with it second by second, and get their names from
// the static records.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "foundation/task_manager.h"
#include "net/service_config.h"
#include "services/region_replay.h"
#include "tests/services/services_test_env.h"
#include "tools/demoservices/demo_services.h"

namespace Vantir::Demo {
namespace {

// The test moves the engine's clock by hand, one step at a time, so each replayed second can be
// compared with the recording's own sample of that second.
TEST(DemoRegionReplay, ReplayedShipsFollowTheRecording) {
  const int64_t start = int64_t(std::time(nullptr));
  DemoServices services(5, start, 1);
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  ServiceEndpoints& ends = GetServiceEndpoints();
  ends.historyHost = "127.0.0.1";
  ends.historyPort = services.webPort();
  ShipStore::Instance().Clear();

  // The anchorage, from twenty minutes ago.
  DemoShip anchored;
  double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
  services.ais().WithTraffic([&](DemoTraffic& traffic) {
    traffic.PlaneToDegrees(2700, -3400, &lon0, &lat0);
    traffic.PlaneToDegrees(4300, -1800, &lon1, &lat1);
    for (const DemoShip& s : traffic.Ships())
      if (s.behaviour == Behaviour::kAnchored) anchored = s;
  });
  // The services hold one hour of past, so the replayed period, start - 1200 to start - 1080, lies
  // wholly inside the recording.
  const int64_t from = start - 1200;
  const auto recorded = [&](int64_t second) {
    const std::vector<HistoryPoint> p = services.history().Track(anchored.mmsi, double(second), double(second));
    return p.empty() ? HistoryPoint{} : p[0];
  };
  // The ship is read under the store's mutex and its values are copied out, so nothing refers to
  // the record once the lock is gone.
  const auto replayed = [&](HistoryPoint* out, std::string* name) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const ShipRecord* s = ShipStore::Instance().FindShip(uint32_t(anchored.mmsi));
    if (!s) return false;
    out->lon = s->lon;
    out->lat = s->lat;
    if (name) *name = s->GetName();
    return true;
  };

  auto engine = std::make_unique<RegionReplay>();
  std::atomic<int64_t> clockMs{0};
  std::mutex mutex;
  std::vector<int64_t> seconds;
  engine->SetStepClock([&] { return clockMs.load(); });
  engine->SetSecondCallback([&](int64_t s) {
    std::lock_guard<std::mutex> lock(mutex);
    seconds.push_back(s);
  });
  const auto count = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return seconds.size();
  };
  engine->SetReplayPeriod(double(from), double(from + 120), ReplayArea{lon0, lat0, lon1, lat1});
  engine->StartReplay();
  // The first second is shown without any clock step, so the positions compared next belong to
  // `from` itself.
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return count() >= 1; }));
  HistoryPoint at;
  ASSERT_TRUE(replayed(&at, nullptr));
  EXPECT_EQ(at.lon, recorded(from).lon);
  EXPECT_EQ(at.lat, recorded(from).lat);

  // A minute on: the ship stands at the recording's sample of that second and has its name.
  constexpr int kLater = 60;
  // The first callback stood for `from`, so these 59 steps lead to from + 59. The sixtieth is made
  // apart, after the static record has arrived, so that the ship can have its name by then.
  for (int i = 0; i < kLater - 1; ++i) {
    // The count is taken before the clock moves; taken afterwards, it could already include the
    // awaited callback and the wait would run out.
    const size_t n = count();
    clockMs += engine->StepMilliseconds();
    engine->ClockAdvanced();
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return count() > n; }));
  }
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine->HasStatic(std::to_string(anchored.mmsi)); }));
  const size_t n = count();
  clockMs += engine->StepMilliseconds();
  engine->ClockAdvanced();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return count() > n; }));
  std::string name;
  ASSERT_TRUE(replayed(&at, &name));
  const HistoryPoint next = recorded(from + kLater);
  // Had the ship not moved, the two position checks below would also pass for a replay stuck at
  // its first second.
  EXPECT_TRUE(next.lon != recorded(from).lon || next.lat != recorded(from).lat) << "a ship at anchor swings";
  EXPECT_EQ(at.lon, next.lon);
  EXPECT_EQ(at.lat, next.lat);
  EXPECT_EQ(name, anchored.name);

  // The engine goes last: tasks still running could report to it, and its callbacks refer to this
  // test's locals.
  engine->StopReplay();
  ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); });
  engine.reset();
  ShipStore::Instance().Clear();
  // The replay clock is shared by the process, so its running flag is cleared for the tests that
  // follow.
  TargetReplayClock().running.store(false);
}

}  // namespace
}  // namespace Vantir::Demo
