// The history tools as the operator runs them on the demo world, each with the period it offers:
// region replay of a monitored area picked in the area list (区域回放, 播放) and of a region drawn
// on the chart (自定义区域 → 绘制区域), the region statistics (区域统计, 查询), and the track
// playback of a ship clicked on the chart, opened from the toolbar (历史回放) or from the ship's
// information form (历史轨迹).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "ais/ship_store.h"
#include "app/app_facade.h"
#include "app/root_parts.h"
#include "app/screenshot.h"
#include "dialogs/region_statistics.h"
#include "dialogs/stat_result_list.h"
#include "panels/ship_info_form.h"
#include "panels/ship_playback.h"
#include "dialogs/region_area.h"
#include "dialogs/region_playback.h"
#include "dialogs/toolbar_services.h"
#include "render/frame/chart.h"
#include "services/monitored_area.h"
#include "services/region_replay.h"
#include "tests/acceptance/operator_test.h"
#include "tests/acceptance/screen_probes.h"
#include "tools/demoservices/demo_traffic.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/switch_group.h"
#include "ui/core/ui_form.h"

namespace Vantir::Acceptance {
namespace {

using Demo::kHarbourLat;
using Demo::kHarbourLon;

class HistoryPaths : public OperatorTest {
 protected:
  void SetUp() override {
    OperatorTest::SetUp();
    if (HasFatalFailure()) return;
    // The harbour and the fairway with its live ships.
    ShowChartAt(kHarbourLon + 0.04, kHarbourLat, 25000);
  }
  void TearDown() override {
    if (auto* form = dynamic_cast<uiForm*>(FormView(kShipInfoFormId))) {
      ClickView(form->Pack().FindView(UI::kFormTitleCloseId), "the information form's close button");
      EXPECT_TRUE(PumpUntil([] { return !FormView(kShipInfoFormId); }, "the information form closed"));
    }
    if (uiBlock* panel = ShelfBlock(UI::kRegionPlaybackBlock)) {
      auto* custom = dynamic_cast<UI::SwitchGroup*>(panel->Pack().FindView(UI::kRpAreaSwitchId));
      if (custom && UI::CustomAreaMode()) ClickView(custom->Switch, "the 自定义区域 switch");
    }
    OperatorTest::TearDown();
    EXPECT_TRUE(PumpUntil([] { return RegionReplay::Instance().IsReplayStopped(); }, "the replay stopped"));
  }

  // A moving ship in the chart's view with no other ship within 40 pixels, clicked on the chart:
  // it is focused and its information form opens. Its MMSI.
  static uint32_t ClickLoneMovingShip() {
    uint32_t mmsi = 0;
    PointF at;
    EXPECT_TRUE(PumpUntil(
        [&] {
          const std::vector<ShipOnScreen> ships = ShipsWithin(RectF{100, 100, 1500, 950});
          for (const ShipOnScreen& s : ships) {
            if (!Moving(s.mmsi)) continue;
            bool alone = true;
            for (const ShipOnScreen& o : ships)
              alone = alone && (o.mmsi == s.mmsi || std::hypot(o.at.x - s.at.x, o.at.y - s.at.y) > 40);
            if (alone) {
              mmsi = s.mmsi;
              at = s.at;
              return true;
            }
          }
          return false;
        },
        "a lone moving ship in view"));
    if (!mmsi) return 0;
    Session().Click(at);
    EXPECT_TRUE(PumpUntil([&] { return GetFocusedShip() == int32_t(mmsi) && FormView(kShipInfoFormId); },
                          "the clicked ship focused and its information form"));
    return mmsi;
  }
  static bool Moving(uint32_t mmsi) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const ShipRecord* ship = ShipStore::Instance().FindShip(mmsi);
    return ship && ship->sog > 1500 && ship->sog < 52577;
  }

  // Plays the ship's track in the playback panel and checks that it is the ship's, and drawn: the
  // chart changes along the track when its line is switched off.
  void PlayTrackOf(uint32_t mmsi) {
    auto* panel = dynamic_cast<UI::BkShipPlayback*>(AwaitPanel(UI::kShipPlaybackBlockType, "the playback panel"));
    ASSERT_NE(panel, nullptr);
    ClickView(panel->Pack().FindView(UI::BkShipPlayback::kPlayId), "播放");
    ASSERT_TRUE(PumpUntil([&] { return panel->IsPlaying(); }, "the track playing"));
    EXPECT_EQ(panel->ShipMmsi(), int32_t(mmsi));
    EXPECT_EQ(RegionReplay::Instance().FollowedShipId(), int32_t(mmsi));
    ASSERT_GE(panel->Track().size(), 10u);
    ASSERT_TRUE(PumpUntil([] { return MainChartFrameComplete(); }, "the chart fitted to the track"));
    // Points of the track at least 30 pixels apart on the screen where the chart shows through
    // (not under the side shelf or the information form): the line passes through each.
    const RectF chart{0, 40, WindowRect(Shelf()).left, 1040};
    const uiView* info = FormView(kShipInfoFormId);
    const RectF form = info ? WindowRect(info) : RectF{};
    std::vector<PointF> middles;
    for (const HistoryPoint& p : panel->Track()) {
      const PointF at = ScreenPointOf(p.lon / 1e6, p.lat / 1e6);
      if (!Inside(chart, at) || (info && Inside(form, at))) continue;
      if (middles.empty() || std::hypot(at.x - middles.back().x, at.y - middles.back().y) > 30) middles.push_back(at);
    }
    ASSERT_GE(middles.size(), 5u) << "the fitted track is too short on the screen";
    const ScreenImage shown = Session().GrabAll();
    auto* line = dynamic_cast<UI::SwitchGroup*>(panel->Pack().FindView(UI::BkShipPlayback::kTrackLineId));
    ASSERT_NE(line, nullptr);
    ClickView(line->Switch, "显示轨迹线");
    ASSERT_TRUE(PumpUntil([&] { return !panel->ShowTrack(); }, "the track line off"));
    size_t gone = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
          const ScreenImage hidden = Session().GrabAll();
          gone = 0;
          for (const PointF& m : middles) gone += ChangedNear(hidden, shown, m, 1) ? 1 : 0;
          return gone * 10 >= middles.size() * 8;
        },
        "the track's line taken off the chart"))
        << gone << " of " << middles.size() << " points of the track changed";
    ClickView(panel->Pack().FindView(UI::BkShipPlayback::kStopId), "停止");
    ASSERT_TRUE(PumpUntil([&] { return !panel->IsPlaying() && RegionReplay::Instance().IsReplayStopped(); },
                          "the playback stopped"));
  }

  UI::BkRegionPlayback* OpenPanel() {
    ClickEntry("区域回放");
    return dynamic_cast<UI::BkRegionPlayback*>(AwaitPanel(UI::kRegionPlaybackBlock, "the region replay panel"));
  }

  // The replayed ships in the target store within `area` on the screen: those whose last position
  // lies in the replayed period.
  std::map<uint32_t, PointF> ReplayedShips(const RectF& area, const UI::BkRegionPlayback& panel) {
    std::map<uint32_t, PointF> ships;
    for (const ShipOnScreen& s : ShipsWithin(area))
      if (s.time >= int64_t(panel.StartTime()) && s.time <= int64_t(panel.EndTime())) ships[s.mmsi] = s.at;
    return ships;
  }
};

TEST_F(HistoryPaths, ReplayOfTheAnchorageDrawsItsShipsThereAndKeepsThem) {
  ClickAreaRow("一号锚地");
  UI::BkRegionPlayback* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ClickView(panel->Pack().FindView(UI::kRpPlayId), "播放");
  ASSERT_TRUE(PumpUntil([&] { return panel->IsPlaying(); }, "the replay playing"));

  std::shared_ptr<Feature> area = AreaNamed("一号锚地");
  ASSERT_NE(area, nullptr);
  const RectF bounds = ScreenBoundsOf(*area);
  // Ships of the period stand in the area, and the frame shows them where the store has them.
  std::map<uint32_t, PointF> first;
  ASSERT_TRUE(PumpUntil(
      [&] {
        first = ReplayedShips(bounds, *panel);
        if (first.size() < 5) return false;
        const ScreenImage image = Session().Grab(ToRectI(bounds));
        return DrawnShare(image, first) >= 0.8;
      },
      "replayed ships drawn in 一号锚地"))
      << first.size() << " replayed ships in the area";

  // The upkeep runs five times a replay second: after five replay seconds the same ships are still
  // there, and still drawn, at every pass of the loop in between.
  const int64_t shownAt = RegionReplay::Instance().CurrentSecond();
  size_t fewest = first.size();
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::map<uint32_t, PointF> now = ReplayedShips(bounds, *panel);
        size_t kept = 0;
        for (const auto& [mmsi, at] : first) kept += now.count(mmsi);
        fewest = std::min(fewest, kept);
        return RegionReplay::Instance().CurrentSecond() >= shownAt + 5;
      },
      "five replay seconds"));
  EXPECT_GE(fewest * 10, first.size() * 9) << "of " << first.size() << " replayed ships, only " << fewest
                                            << " stayed in the store throughout";
  // The frame follows the store as the render thread draws it: it is looked at until it has.
  std::map<uint32_t, PointF> last;
  EXPECT_TRUE(PumpUntil(
      [&] {
        last = ReplayedShips(bounds, *panel);
        return last.size() >= 5 && DrawnShare(Session().Grab(ToRectI(bounds)), last) >= 0.8;
      },
      "the replayed ships still drawn in 一号锚地"))
      << last.size() << " replayed ships in the area";
}

TEST_F(HistoryPaths, RegionDrawnOnTheChartHasTheClickedCornersAndIsReplayed) {
  UI::BkRegionPlayback* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  auto* custom = dynamic_cast<UI::SwitchGroup*>(panel->Pack().FindView(UI::kRpAreaSwitchId));
  ASSERT_NE(custom, nullptr);
  ClickView(custom->Switch, "the 自定义区域 switch");
  ASSERT_TRUE(PumpUntil([] { return UI::CustomAreaMode(); }, "the custom-area mode"));
  uiView* draw = panel->Pack().FindView(UI::kRpDrawRegionId);
  ClickView(draw, "绘制区域");
  ASSERT_TRUE(PumpUntil([] { return UI::RegionDrawing(); }, "the region being drawn"));
  const RectF button = WindowRect(draw);

  // Three clicks and a double click on open water: four corners.
  const std::vector<PointF> corners{{300, 300}, {800, 320}, {780, 700}, {320, 680}};
  for (size_t i = 0; i + 1 < corners.size(); ++i) Session().Click(corners[i]);
  Session().DoubleClick(int(corners.back().x), int(corners.back().y));
  ASSERT_TRUE(PumpUntil([] { return !UI::RegionDrawing(); }, "the region finished"));

  std::vector<PointF> drawn;
  for (const PointD& p : UI::QueryPolygon()) drawn.push_back(ScreenPointOf(p.x, p.y));
  EXPECT_TRUE(SameVertices(drawn, corners, 2.0f)) << "the region's corners are " << Describe(drawn) << ", not "
                                                  << Describe(corners);
  for (const PointF& p : drawn)
    EXPECT_FALSE(Inside(button, p)) << "a corner under the 绘制区域 button: " << Describe({p});

  // The replay takes the drawn region's bounds.
  ClickView(panel->Pack().FindView(UI::kRpPlayId), "播放");
  ASSERT_TRUE(PumpUntil([&] { return panel->IsPlaying(); }, "the replay playing"));
  const ReplayArea replayed = RegionReplay::Instance().Area();
  const PointF low = ScreenPointOf(replayed.minLon, replayed.minLat);
  const PointF high = ScreenPointOf(replayed.maxLon, replayed.maxLat);
  EXPECT_NEAR(low.x, 300, 2);
  EXPECT_NEAR(high.x, 800, 2);
  EXPECT_NEAR(high.y, 300, 2);
  EXPECT_NEAR(low.y, 700, 2);
}

TEST_F(HistoryPaths, StatisticsOfTheFairwayListTheShipsThatCameIn) {
  ClickAreaRow("进港航道");
  ClickEntry("区域统计");
  auto* panel = dynamic_cast<UI::BkRegionSta*>(AwaitPanel(UI::kRegionStatisticsBlock, "the statistics panel"));
  ASSERT_NE(panel, nullptr);
  ClickView(panel->Pack().FindView(UI::kStaQueryId), "查询");
  ASSERT_TRUE(PumpUntil([&] { return panel->IsQuerying(); }, "the query running"));
  ASSERT_TRUE(PumpUntil([&] { return !panel->IsQuerying(); }, "the query done"));
  size_t ships = 0;
  for (const SStatResult& page : panel->Pages()) ships += page.items.size();
  EXPECT_GT(ships, 0u) << "no ship came into the fairway in the period";
  // The rows show: a heading per ship type and a row per ship.
  UI::uiFocusList* rows = panel->ResultList();
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return rows->VisiblePacks().size() >= 2; }, "the result rows shown"));
  EXPECT_GE(rows->GetItemCount(), int32_t(std::min<size_t>(ships, 5)) + 1);
}

TEST_F(HistoryPaths, TrackPlaybackFromTheToolbarPlaysAndDrawsTheClickedShipsTrack) {
  const uint32_t mmsi = ClickLoneMovingShip();
  ASSERT_NE(mmsi, 0u);
  ClickEntry("历史回放");
  PlayTrackOf(mmsi);
}

TEST_F(HistoryPaths, TrackPlaybackFromTheInformationFormPlaysAndDrawsTheShipsTrack) {
  const uint32_t mmsi = ClickLoneMovingShip();
  ASSERT_NE(mmsi, 0u);
  auto* form = dynamic_cast<uiForm*>(FormView(kShipInfoFormId));
  ASSERT_NE(form, nullptr);
  ClickText(form->Pack(), "历史轨迹");
  PlayTrackOf(mmsi);
}

}  // namespace
}  // namespace Vantir::Acceptance
