// The program's main window on the demo world's services, run in this process as the demo services
// process runs them and applied as the start-up applies the demo's endpoint document: while the
// AIS server is gone the status bar says so, and when it is back on its port the ships move again;
// the history tools find data on their first use with the period they offer by default.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <ctime>
#include <algorithm>
#include <map>
#include <tuple>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ais/ship_upkeep.h"
#include "app/app_facade.h"
#include "app/status_captions.h"
#include "dialogs/region_area.h"
#include "dialogs/region_playback.h"
#include "dialogs/region_statistics.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_shelf.h"
#include "dialogs/window_chrome.h"
#include "net/net_cli.h"
#include "net/net_clock.h"
#include "net/service_config.h"
#include "panels/ship_playback.h"
#include "panels/time_panel.h"
#include "services/region_replay.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_world.h"

namespace Vantir::ProgramTest {
namespace {

constexpr uint32_t kSeed = 20261212;

int32_t WorldFeedState() {
  std::vector<int32_t> status;
  GetFeedStatus(true, &status);
  return status.empty() ? -1 : status[0];
}

// The moving ships of the target store and their positions.
std::map<uint32_t, std::pair<int32_t, int32_t>> MovingShips() {
  std::map<uint32_t, std::pair<int32_t, int32_t>> positions;
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  for (const auto& ship : ShipStore::Instance().Ships())
    if (ship->sog > 500 && ship->sog <= 52576) positions[ship->mmsi] = {ship->lon, ship->lat};
  return positions;
}

int MovedSince(const std::map<uint32_t, std::pair<int32_t, int32_t>>& before) {
  int moved = 0;
  for (const auto& [mmsi, position] : MovingShips()) {
    const auto it = before.find(mmsi);
    if (it != before.end() && it->second != position) ++moved;
  }
  return moved;
}

class DemoWorldWindowTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    // The history the demo services process serves: from yesterday 15:00 on.
    const int64_t now = int64_t(std::time(nullptr));
    demo = std::make_unique<Demo::DemoServices>(kSeed, now, Demo::HoursSinceYesterdayAfternoon(now));
    std::string error;
    ASSERT_TRUE(demo->Start(&error)) << error;
    ProgramWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // What the start-up does with the demo world's endpoint document: every service endpoint, and
    // the AIS server client registered at the document's address.
    OnServiceConfigDownloaded(demo->EndpointDocumentText(), Demo::kDemoWorkspace, 200);
    GetAppConfig().aisHost = GetServiceEndpoints().aisHost;
    GetAppConfig().aisPort = GetServiceEndpoints().aisPort;
    GetAppConfig().ApplyAisEnabled();
    // The chart on the harbour and its approaches.
    double x = 0, y = 0;
    GetMercator().Forward(Demo::kHarbourLon + 0.03, Demo::kHarbourLat, &x, &y);
    MainChart().CenterOn(x, y, false);
    MainChart().SetScaleDenominator(40000);
    // The replays step on a clock the test moves, so that they go on however loaded the machine is.
    RegionReplay::Instance().SetStepClock([this] { return replayMs.load(); });
    Tick();
    Paint();
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    RegionReplay::Instance().StopReplay();
    RegionReplay::Instance().SetStepClock(nullptr);
    SetNetClockForTesting(nullptr);
    demo.reset();
  }

  // Ticks, letting the replay take one step per tick, until `done` holds.
  bool ReplayUntil(const std::function<bool()>& done) {
    return TickUntilWith(
        [this] {
          replayMs += 1000;
          RegionReplay::Instance().ClockAdvanced();
        },
        done);
  }

  UI::ToolbarItem* FeedStatusItem() {
    auto* bar = dynamic_cast<UI::ToolbarShelf*>(Root().FindView(kStatusBarId));
    return bar ? bar->ItemAt(int32_t(StatusItem::kFeedStatus)) : nullptr;
  }
  // Light pixels of the feed status entry: its text, drawn in white on the bar.
  int FeedStatusTextPixels() {
    UI::ToolbarItem* item = FeedStatusItem();
    if (!item) return -1;
    const RectF r = item->View()->Frame();
    const PointF o = item->Pack().offset;
    const RectF f{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    int light = 0;
    for (int y = int(f.top); y < int(f.bottom); ++y)
      for (int x = int(f.left); x < int(f.right); ++x) {
        const Color c = PixelAt(x, y);
        light += c.r > 200 && c.g > 200 && c.b > 200;
      }
    return light;
  }
  // Ticks, painting the window, until the feed status entry shows `text` ("" for blank).
  bool StatusShows(const std::string& text) {
    return TickUntil([&] {
      Paint();
      UI::ToolbarItem* item = FeedStatusItem();
      return item && (text.empty() ? FeedStatusTextPixels() == 0 : item->Caption() == text && FeedStatusTextPixels() > 20);
    });
  }

  // Selects the monitored area `id` of the demo's rule engine in the area list.
  void SelectArea(int32_t id) {
    auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
    ASSERT_NE(areaList, nullptr);
    ASSERT_TRUE(TickUntil([&] { return areaList->List()->Model().Count() >= 6; })) << "the demo's areas";
    const std::set<int32_t> wanted{id};
    for (int32_t row = 0; row < areaList->List()->Model().Count(); ++row) {
      Click(AreaRowRect(areaList, row));
      if (areaList->List()->Model().SelectedIds() == wanted) return;
    }
    FAIL() << "no row of area " << id;
  }

  std::unique_ptr<Demo::DemoServices> demo;
  std::atomic<int64_t> replayMs{0};
};

TEST_F(DemoWorldWindowTest, StatusBarSaysWhileTheAisServerIsGoneAndTheShipsMoveAgainWhenItIsBack) {
  ASSERT_TRUE(TickUntil([] { return WorldFeedState() == NetCliState::Active && MovingShips().size() >= 10; }));
  ASSERT_TRUE(StatusShows("")) << "connected: the feed status is blank, not " << FeedStatusItem()->Caption();

  const uint16_t port = demo->aisPort();
  demo->ais().Stop();
  ASSERT_TRUE(StatusShows(kFeedNotConnectedText)) << "feed state " << WorldFeedState();
  Picture("program_feed_lost");

  // Back on the same port. The client tries again 5 s after its last attempt: the network clock is
  // moved past that instead of the test waiting for it.
  ASSERT_TRUE(demo->ais().Start(port));
  SetNetClockForTesting([] { return int64_t(std::time(nullptr)) + 6; });
  const auto before = MovingShips();
  ASSERT_TRUE(TickUntil([&] { return WorldFeedState() == NetCliState::Active && MovedSince(before) >= 10; }))
      << "feed state " << WorldFeedState() << ", " << MovedSince(before) << " ships moved";
  EXPECT_TRUE(StatusShows(""));
  Picture("program_feed_back");
}

// The history of the demo covers the start of the default period at any hour of the day, so that
// the first query of each history tool finds ships.
TEST(DemoWorldHistory, CoversTheDefaultPeriodAtAnyHour) {
  for (int hour : {0, 7, 8, 11, 12, 14, 15, 18, 23}) {
    SCOPED_TRACE(hour);
    const Time now = Time::FromDateTime(2026, 12, 12, hour, 30, 0, -1);
    UI::TimePanel start, end;
    ASSERT_TRUE(UI::SetDefaultPeriod(start, end, now));
    const int64_t historyStart = now.seconds - int64_t(Demo::HoursSinceYesterdayAfternoon(now.seconds)) * 3600;
    EXPECT_GE(start.GetTime().seconds, historyStart);
    EXPECT_LT(start.GetTime().seconds, now.seconds);
  }
}

TEST_F(DemoWorldWindowTest, HistoryToolsFindDataOnTheirFirstUseWithTheDefaultPeriod) {
  // A ship of the fairway picked on the chart: the track playback replays it.
  ASSERT_TRUE(TickUntil([] { return WorldFeedState() == NetCliState::Active && MovingShips().size() >= 10; }));
  int32_t mmsi = -1;
  demo->ais().WithTraffic([&](Demo::DemoTraffic& traffic) {
    for (const Demo::DemoShip& ship : traffic.Ships())
      if (ship.behaviour == Demo::Behaviour::kRoute && ship.route == 0) mmsi = ship.mmsi;
  });
  FocusShip(mmsi);
  ClickEntry("历史回放");
  auto* playback = dynamic_cast<UI::BkShipPlayback*>(ShelfBlock(UI::kShipPlaybackBlock));
  ASSERT_NE(playback, nullptr);
  ClickView(playback, UI::BkShipPlayback::kPlayId);
  // Playing: the track was there (an empty one says so in a form and plays nothing).
  ASSERT_TRUE(TickUntil([&] { return playback->IsPlaying(); })) << ShownToast();
  Paint();
  Picture("program_demo_track_playback");
  ClosePanel(playback);
  ASSERT_TRUE(TickUntil([] { return WorldFeedState() == NetCliState::Active; })) << "the live feed is resumed";

  // The anchorage, where ships lie at any hour, for the region replay.
  SelectArea(2);
  ClickEntry("区域回放");
  auto* replay = dynamic_cast<UI::BkRegionPlayback*>(ShelfBlock(UI::kRegionPlaybackBlock));
  ASSERT_NE(replay, nullptr);
  const int64_t from = static_cast<UI::TimePanel*>(replay->Pack().FindView(UI::kRpStartTimeId))->GetTime().seconds;
  ClickView(replay, UI::kRpPlayId);
  // Ships of the period's first minute stand in the target store.
  ASSERT_TRUE(ReplayUntil([&] {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    for (const auto& ship : ShipStore::Instance().Ships())
      if (ship->pos_time >= from && ship->pos_time < from + 60) return true;
    return false;
  })) << ShownToast();
  Paint();
  Picture("program_demo_region_replay");
  ClosePanel(replay);
  ASSERT_TRUE(TickUntil([] { return RegionReplay::Instance().IsReplayStopped(); }));

  // Ships that came into the fairway, for the region statistics.
  SelectArea(1);
  ClickEntry("区域统计");
  auto* statistics = dynamic_cast<UI::BkRegionSta*>(ShelfBlock(UI::kRegionStatisticsBlock));
  ASSERT_NE(statistics, nullptr);
  ClickView(statistics, UI::kStaQueryId);
  ASSERT_TRUE(TickUntil([&] { return statistics->IsQuerying(); }));
  ASSERT_TRUE(TickUntil([&] { return !statistics->IsQuerying(); }));
  size_t ships = 0;
  for (const SStatResult& page : statistics->Pages()) ships += page.items.size();
  EXPECT_GT(ships, 0u) << "ships came into the fairway in the period";
  Paint();
  Picture("program_demo_region_statistics");
}

// The ships of the target store whose position lies inside the polygon (longitude, latitude pairs).
std::map<uint32_t, std::pair<int32_t, int32_t>> ShipsInside(const std::vector<double>& polygon) {
  std::map<uint32_t, std::pair<int32_t, int32_t>> inside;
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  for (const auto& ship : ShipStore::Instance().Ships())
    if (Demo::InsidePolygon(polygon, ship->lon / 1e6, ship->lat / 1e6)) inside[ship->mmsi] = {ship->lon, ship->lat};
  return inside;
}

// The anchorage replayed over the default period: its ships are drawn in the area once the replay
// has begun, and the upkeep, which ages ships by the replay clock every 200 ms, keeps every one of
// them, pass after pass; a minute of history later the area still shows its ships.
TEST_F(DemoWorldWindowTest, RegionReplayKeepsItsShipsDrawnInTheArea) {
  SelectArea(2);
  std::vector<double> polygon;
  ASSERT_EQ(UI::SelectedAreaVertices(&polygon), UI::AreaChoice::kOk);
  ClickEntry("区域回放");
  auto* replay = dynamic_cast<UI::BkRegionPlayback*>(ShelfBlock(UI::kRegionPlaybackBlock));
  ASSERT_NE(replay, nullptr);
  ClickView(replay, UI::kRpPlayId);
  RegionReplay& engine = RegionReplay::Instance();
  // Ships in the area with their static data (names) applied: the records that once made them old.
  const auto named = [&] {
    const auto inside = ShipsInside(polygon);
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    for (const auto& [mmsi, position] : inside)
      if (ShipStore::Instance().FindShip(mmsi)->GetName().empty()) return false;
    return inside.size() >= 3;
  };
  ASSERT_TRUE(ReplayUntil(named)) << ShownToast();
  const int64_t begun = engine.CurrentSecond();

  for (const std::string when : {"begun", "a_minute_later"}) {
    SCOPED_TRACE(when);
    const auto before = ShipsInside(polygon);
    const uint64_t passes = ShipUpkeep::Instance().Passes();
    ASSERT_TRUE(TickUntil([&] { return ShipUpkeep::Instance().Passes() >= passes + 3; }));
    {
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      for (const auto& [mmsi, position] : before)
        EXPECT_NE(ShipStore::Instance().FindShip(mmsi), nullptr) << "ship " << mmsi << " was dropped";
    }

    // Drawn: pixels at each ship's place (its symbol is some ten pixels across) stand out from the
    // area's water, the one colour most of the area's pixels have (a grey ship on the selected
    // area's grey differs from it by a little more than 30).
    MainChart().Invalidate(false);
    ASSERT_TRUE(TickUntil([] { return !MainChart().IsDirty(); }));
    Paint();
    const auto shown = ShipsInside(polygon);
    std::vector<double> screenPolygon;
    float x0 = kScreenWidth, y0 = kScreenHeight, x1 = 0, y1 = 0;
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
      const PointF p = ScreenPoint(polygon[i], polygon[i + 1]);
      screenPolygon.insert(screenPolygon.end(), {double(p.x), double(p.y)});
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    std::map<std::tuple<int, int, int>, int> histogram;
    for (int y = std::max(0, int(y0)); y < std::min(kScreenHeight, int(y1)); y += 2)
      for (int x = std::max(0, int(x0)); x < std::min(kScreenWidth, int(x1)); x += 2)
        if (Demo::InsidePolygon(screenPolygon, x, y)) {
          const Color c = PixelAt(x, y);
          ++histogram[{c.r, c.g, c.b}];
        }
    ASSERT_FALSE(histogram.empty()) << "the area is on the screen";
    const auto water = std::max_element(histogram.begin(), histogram.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    int drawn = 0;
    const auto standsOut = [&](int x, int y) {
      const Color c = PixelAt(x, y);
      return std::abs(c.r - std::get<0>(water)) + std::abs(c.g - std::get<1>(water)) +
                 std::abs(c.b - std::get<2>(water)) > 15;
    };
    for (const auto& [mmsi, position] : shown) {
      const PointF at = ScreenPoint(position.first / 1e6, position.second / 1e6);
      bool seen = false;
      for (int dy = -3; dy <= 3 && !seen; ++dy)
        for (int dx = -3; dx <= 3 && !seen; ++dx) seen = standsOut(int(at.x) + dx, int(at.y) + dy);
      drawn += seen;
    }
    EXPECT_GE(shown.size(), 3u);
    EXPECT_EQ(drawn, int(shown.size())) << "ships drawn in the area";
    Picture("program_region_replay_" + when);

    ASSERT_TRUE(ReplayUntil([&] { return engine.CurrentSecond() >= begun + 60; }));
  }
  ClosePanel(replay);
  ASSERT_TRUE(TickUntil([&] { return engine.IsReplayStopped(); }));
}

}  // namespace
}  // namespace Vantir::ProgramTest
