// The paths that change the server data of the demo world, in a program start of their own: a
// monitored area drawn with 添加监控 and deleted with 删除, 刷新 reading at once what another client
// changed, the area list while the rule engine is away and once it is back, and a monitoring rule
// given a colour in 监控设置, its area then deleted with the area list closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ais/ship_colour_tables.h"
#include "ais/ship_store.h"
#include "foundation/task_manager.h"
#include "net/pilot_plan_feed.h"
#include "services/service_task.h"
#include "app/app_config.h"
#include "dialogs/toolbar_services.h"
#include "net/http_client.h"
#include "panels/color_list.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "panels/range_editor.h"
#include "panels/rule_form.h"
#include "panels/ship_search_panel.h"
#include "app/screenshot.h"
#include "render/overlays/assist_data.h"
#include "services/area_layers.h"
#include "services/json_features.h"
#include "services/monitored_area.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "tests/acceptance/operator_test.h"
#include "tests/acceptance/screen_probes.h"
#include "tools/demoservices/demo_services.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/core/ui_window.h"

namespace Vantir::Acceptance {
namespace {

class ServerDataPaths : public OperatorTest {
 protected:
  void TearDown() override {
    Session().Services().SetRuleEngineDown(false);
    ServerDataPoll::Instance().SetClock({});
    OperatorTest::TearDown();
  }
};

// What another client of the rule-engine service sends: a POST with a JSON body to the demo's web
// port. The reply's status, -1 when none came.
int PostAsAnotherClient(const std::string& path, const std::string& body) {
  RawHttp http;
  http.method = HttpPost;
  http.port = OperatorTest::Session().Services().webPort();
  http.path = path;
  http.headers["Host"] = "127.0.0.1:" + std::to_string(http.port);
  http.headers["Content-Type"] = "application/json";
  http.body.assign(body.begin(), body.end());
  http.Execute();
  return http.IsComplete() ? http.Status() : -1;
}

// The ids of the areas the program holds.
std::set<int32_t> AreaIds() {
  std::set<int32_t> ids;
  OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  for (int i = 0; i < store.Count(); ++i)
    if (std::shared_ptr<Feature> f = store.At(i); f && !f->isGroupHead) ids.insert(f->id);
  return ids;
}

// The area the program holds with an id not among `before`; null when there is none.
std::shared_ptr<Feature> NewArea(const std::set<int32_t>& before) {
  OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  for (int i = 0; i < store.Count(); ++i)
    if (std::shared_ptr<Feature> f = store.At(i); f && !f->isGroupHead && !before.count(f->id)) return f;
  return nullptr;
}

// The confirmation form's 确定, clicked once the form is shown.
void Confirm() {
  uiForm* confirm = nullptr;
  ASSERT_TRUE(OperatorTest::PumpUntil(
      [&] {
        for (const auto& [id, view] : OperatorTest::Session().Root().Registry())
          if (auto* f = dynamic_cast<uiForm*>(view); f && OperatorTest::ViewWithText(f->Pack(), "确定")) confirm = f;
        return confirm != nullptr;
      },
      "the confirmation"));
  OperatorTest::ClickText(confirm->Pack(), "确定");
}

TEST_F(ServerDataPaths, AreaDrawnWithItsEntryIsMonitoredWhereClickedAndDeletedWithItsEntry) {
  ShowChartAt(Demo::kHarbourLon - 0.02, Demo::kHarbourLat - 0.02, 25000);
  const std::set<int32_t> before = AreaIds();
  ClickEntry("添加监控");
  ASSERT_TRUE(PumpUntil([] { return GetAssistData().drawing; }, "the area being drawn"));
  const std::vector<PointF> clicked{{300, 300}, {700, 320}, {690, 650}, {310, 640}};
  for (size_t i = 0; i + 1 < clicked.size(); ++i) Session().Click(clicked[i]);
  Session().DoubleClick(int(clicked.back().x), int(clicked.back().y));

  // The service keeps it; the program lists it, its outline through the clicked corners. Sending it
  // is not answered with a message.
  std::shared_ptr<Feature> area;
  bool answered = false;
  ASSERT_TRUE(PumpUntil(
      [&] {
        answered = answered || ShownToast() == kDrawingSentText;
        return (area = NewArea(before)) != nullptr;
      },
      "the new area listed"));
  EXPECT_FALSE(answered) << "the sent area was answered with " << kDrawingSentText;
  auto corners = [&] {
    std::vector<PointF> vertices;
    for (int32_t i = 0; i < area->geometry.PointCount(); ++i) {
      int32_t x = 0, y = 0;
      area->geometry.GetX(i, &x);
      area->geometry.GetY(i, &y);
      vertices.push_back(ScreenPointOfMap(x / 100.0, y / 100.0));
    }
    if (vertices.size() > 1 && std::hypot(vertices.front().x - vertices.back().x, vertices.front().y - vertices.back().y) < 1)
      vertices.pop_back();  // the ring's closing point
    return vertices;
  };
  EXPECT_TRUE(SameVertices(corners(), clicked, 2)) << "the area's corners are " << Describe(corners());

  // Picked in the list, it is shown on the chart, outlined in grey; then deleted.
  ClickAreaRow(area->name);
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (!MainChartFrameComplete()) return false;
        const ScreenImage screen = Session().GrabAll();
        const std::vector<PointF> shown = corners();
        for (size_t i = 0; i < shown.size(); ++i) {
          const PointF a = shown[i], b = shown[(i + 1) % shown.size()];
          const PointF middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
          if (screen.Count(ToRectI(RectF{middle.x - 2, middle.y - 2, middle.x + 3, middle.y + 3}),
                           [](Color c) { return NearColour(c, kAreaOutline, 20); }) == 0)
            return false;
        }
        return true;
      },
      "the picked area outlined on the chart"));
  ClickEntry("删除");
  Confirm();
  ASSERT_TRUE(PumpUntil([&] { return AreaIds() == before; }, "the area deleted"));
}

TEST_F(ServerDataPaths, RefreshReadsTheAreasAnotherClientChangedAtOnce) {
  // The poll's own clock stands still: only 刷新 reads the areas.
  ASSERT_TRUE(PumpUntil([] { return !TaskManager::Instance().HasPending(kFeaturesRequest, false, 0); },
                        "no read of the areas on its way"));
  const int64_t frozen = ServerDataPoll::Instance().Now();
  ServerDataPoll::Instance().SetClock([frozen] { return frozen; });
  const std::set<int32_t> before = AreaIds();
  const std::string feature =
      R"({"features":[{"type":"Feature","properties":{"VANTIR_NAM":"外锚地","VANTIR_GUP":"锚地"},)"
      R"("geometry":{"type":"Polygon","coordinates":[[[124.40,28.95],[124.42,28.95],[124.42,28.97],)"
      R"([124.40,28.97],[124.40,28.95]]]}}]})";
  ASSERT_EQ(PostAsAnotherClient("/features/add", feature), 200);
  ClickEntry("刷新");
  ASSERT_TRUE(PumpUntil([] { return AreaNamed("外锚地") != nullptr; }, "the other client's area listed"));
  ASSERT_EQ(PostAsAnotherClient("/features/del", "[" + std::to_string(AreaNamed("外锚地")->id) + "]"), 200);
  ClickEntry("刷新");
  ASSERT_TRUE(PumpUntil([&] { return AreaIds() == before; }, "the area the other client deleted gone"));
}

// How many pixels of the area list on the screen are as bright as its texts and count boxes (the
// chart seen through the panel never is).
int BrightPixelsOfTheAreaList() {
  const RectI list = ToRectI(OperatorTest::WindowRect(OperatorTest::AreaList()->List()));
  return OperatorTest::Session().Grab(list).Count(list, [](Color c) { return c.r > 200 && c.g > 200 && c.b > 200; });
}

// The rule engine goes away for a while. The list shows nothing rather than the ship counts of
// before and says so at every read that fails; the first read once the service is back lists the
// areas again, the one the operator had picked still picked. The poll's clock is the test's: each
// read is asked for by moving it on.
TEST_F(ServerDataPaths, AreaListEmptiesWhileTheRuleEngineIsAwayAndFillsAgainWhenItIsBack) {
  ServerDataPoll& poll = ServerDataPoll::Instance();
  ASSERT_TRUE(PumpUntil([] { return !TaskManager::Instance().HasPending(kFeaturesRequest, false, 0); },
                        "no read of the areas on its way"));
  auto now = std::make_shared<int64_t>(poll.Now());
  poll.SetClock([now] { return *now; });
  const auto nextRead = [&] { *now += kFeaturesInterval + 1; };
  UI::GroupListModel& model = AreaList()->List()->Model();

  ClickAreaRow("一号锚地");
  const int32_t picked = AreaNamed("一号锚地")->id;
  const int32_t rows = model.Count();
  ASSERT_TRUE(PumpUntil([] { return BrightPixelsOfTheAreaList() > 0; }, "the areas on the screen"));

  Session().Services().SetRuleEngineDown(true);
  nextRead();
  ASSERT_TRUE(PumpUntil([&] { return model.Count() == 0 && ShownToast() == UI::kAreaListFailedText; },
                        "the list emptied and the failure told"));
  ASSERT_TRUE(PumpUntil([] { return BrightPixelsOfTheAreaList() == 0; }, "no area left on the screen"));
  EXPECT_EQ(SelectedAreaIndex().load(), -1) << "no area to pick while none is listed";
  // Told again at the next read that fails.
  ASSERT_TRUE(PumpUntil([] { return ShownToast().empty(); }, "the toast gone"));
  nextRead();
  ASSERT_TRUE(PumpUntil([] { return ShownToast() == UI::kAreaListFailedText; }, "the next failure told"));
  EXPECT_EQ(model.Count(), 0);

  Session().Services().SetRuleEngineDown(false);
  nextRead();
  ASSERT_TRUE(PumpUntil([&] { return model.Count() == rows; }, "the areas listed again"));
  EXPECT_EQ(model.SelectedIds(), std::set<int32_t>{picked});
  const int32_t row = SelectedAreaIndex().load();
  ASSERT_TRUE(row >= 0 && row < OP::JsonFeatures::Instance().Count());
  EXPECT_EQ(OP::JsonFeatures::Instance().At(row)->id, picked) << "the picked area picked again";
  EXPECT_TRUE(PumpUntil([] { return BrightPixelsOfTheAreaList() > 0; }, "the areas on the screen again"));
}

// Pixels within 4 px of the ship that are near the colour: the ship's fill drawn in it.
int PixelsInColour(const ScreenImage& image, PointF at, Color colour) {
  return image.Count(ToRectI(RectF{at.x - 4, at.y - 4, at.x + 5, at.y + 5}),
                     [&](Color c) { return NearColour(c, colour, 70); });
}

// The ships of the store lying in the demo's anchorage (a circle of 750 m), 50 m inside its edge.
std::vector<uint32_t> ShipsInTheAnchorage() {
  std::vector<std::pair<uint32_t, std::pair<double, double>>> positions;
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    for (const auto& ship : ShipStore::Instance().Ships())
      if (ship->HasPosition()) positions.push_back({ship->mmsi, {ship->lon / 1e6, ship->lat / 1e6}});
  }
  std::vector<uint32_t> inside;
  OperatorTest::Session().Services().ais().WithTraffic([&](Demo::DemoTraffic& traffic) {
    for (const auto& [mmsi, at] : positions) {
      double x = 0, y = 0;
      traffic.DegreesToPlane(at.first, at.second, &x, &y);
      if (std::hypot(x - 3500, y + 2600) < 700) inside.push_back(mmsi);
    }
  });
  return inside;
}

// The rule colour the program's table gives the ship; transparent black when none.
Color RuleColourOf(uint32_t mmsi) {
  std::lock_guard<std::mutex> lock(RuleColourMutex());
  const auto it = RuleColours().find(int32_t(mmsi));
  return it == RuleColours().end() ? Color{} : it->second;
}

// Whether the ship is painted in its rule colour: no ship group or pilot plan colours it.
bool PaintedByRule(uint32_t mmsi) {
  {
    std::lock_guard<std::mutex> lock(GroupColourMutex());
    if (GroupColours().count(int32_t(mmsi))) return false;
  }
  PilotPlanFeedState& feed = PilotPlanFeed();
  std::lock_guard<std::mutex> lock(feed.pilotPlanMutex);
  return !feed.currentPilotPlan.mmsis.count(int32_t(mmsi));
}

// The share of the ships in view, of those painted by their rule, that show the colour.
double ShareShownIn(const std::vector<uint32_t>& ships, Color colour) {
  const ScreenImage screen = OperatorTest::Session().GrabAll();
  int shown = 0, inView = 0;
  for (const OperatorTest::ShipOnScreen& s : OperatorTest::ShipsWithin(RectF{0, 30, 1600, 1050}))
    if (std::count(ships.begin(), ships.end(), s.mmsi) && PaintedByRule(s.mmsi)) {
      ++inView;
      shown += PixelsInColour(screen, s.at, colour) >= 3 ? 1 : 0;
    }
  return inView ? double(shown) / inView : -1;
}

// The save of a rule and the deletion of its area each call for the reads that bring their result:
// the poll's own clock stands still here, so that no periodic read brings it instead.
TEST_F(ServerDataPaths, RuleSavedWithAColourPaintsItsShipsAndTheirColourGoesWithTheArea) {
  ServerDataPoll& poll = ServerDataPoll::Instance();
  ASSERT_TRUE(PumpUntil(
      [] {
        for (int32_t kind : {kFeaturesRequest, kRulesRequest, kRuleMatchesRequest, kShipGroupsRequest})
          if (TaskManager::Instance().HasPending(kind, false, 0)) return false;
        return true;
      },
      "no read of the server data on its way"));
  const int64_t frozen = poll.Now();
  poll.SetClock([frozen] { return frozen; });

  ClickAreaRow("一号锚地");
  ClickEntry("监控设置");
  ASSERT_TRUE(PumpUntil([] { return FormView(UI::kRuleFormId) != nullptr; }, "the rule form"));
  auto* form = dynamic_cast<UI::RuleAttribute*>(FormView(UI::kRuleFormId));
  ASSERT_NE(form, nullptr);
  // The rule's length condition gives way to a speed condition of 0 to 100 knots, typed in: every
  // ship in the anchorage matches now, not only the long ones. Its colour: bright green, which neither the
  // chart, the ship types nor the demo's other rules use; each click on the swatch steps to the
  // next one.
  ASSERT_TRUE(form->LengthSwitch()->IsOn);
  ClickView(form->LengthSwitch()->Switch, "the length condition's switch");
  ClickView(form->SpeedSwitch()->Switch, "the speed condition's switch");
  ASSERT_TRUE(PumpUntil([&] { return !form->LengthSwitch()->IsOn && form->SpeedSwitch()->IsOn; }, "the conditions"));
  ClickView(form->SpeedRange()->MinEdit(), "the lowest speed");
  Session().Type("0");
  ClickView(form->SpeedRange()->MaxEdit(), "the highest speed");
  Session().Type("100");
  double lowest = -1, highest = -1;
  ASSERT_TRUE(PumpUntil(
      [&] {
        form->SpeedRange()->GetValues(lowest, highest);
        return lowest == 0 && highest == 100;
      },
      "the speed range typed"))
      << lowest << " to " << highest;
  const Color green{0, 255, 0, 255};
  UI::ColorList* chooser = form->ColorChooser();
  for (int i = 0; i < UI::ColorListModel::kColorCount && chooser->Model().SelectedColor() != green; ++i) {
    ClickView(chooser, "the colour swatch");
    ASSERT_TRUE(PumpUntil([&] { return !chooser->IsScrollAnimating(); }, "the swatch stepped"));
  }
  ASSERT_EQ(chooser->Model().SelectedColor(), green);
  ClickView(form->Pack().FindView(UI::RuleAttribute::kOkId), "确定");
  ASSERT_TRUE(PumpUntil([] { return FormView(UI::kRuleFormId) == nullptr; }, "the rule form closed"));

  // Every ship in the anchorage takes the colour, in the tables and on the chart.
  std::vector<uint32_t> anchored;
  ASSERT_TRUE(PumpUntil(
      [&] {
        anchored = ShipsInTheAnchorage();
        if (anchored.size() < 5) return false;
        for (uint32_t mmsi : anchored)
          if (RuleColourOf(mmsi) != green) return false;
        return ShareShownIn(anchored, green) >= 0.8;
      },
      "every ship in the anchorage drawn green"));

  // Deleted with 删除; the area list then gives the side shelf to the ship search.
  ClickEntry("删除");
  Confirm();
  ClickEntry("船舶");
  ASSERT_NE(AwaitPanel(UI::kShipSearchBlockType, "the ship search panel"), nullptr);
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (uint32_t mmsi : anchored)
          if (RuleColourOf(mmsi) == green) return false;
        return ShareShownIn(anchored, green) == 0;
      },
      "the deleted area's colour off its ships"));
}

}  // namespace
}  // namespace Vantir::Acceptance
