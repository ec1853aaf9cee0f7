// Drawing on the main window's chart with the mouse, as the operator does it: a double click ends a
// new monitored area, a query region or a user-mark line, and it arrives as press, release, press,
// release and the double click itself, so its place must count once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/task_manager.h"
#include "marks/mark_edit_state.h"
#include "marks/user_mark_store.h"
#include "nlohmann/json.hpp"
#include "dialogs/region_area.h"
#include "dialogs/region_statistics.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "render/overlays/assist_data.h"
#include "render/frame/chart.h"
#include "services/area_layers.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "services/region_query_state.h"
#include "tests/dialogs/program_window_fixture.h"
#include "ui/widgets/switch_group.h"

namespace Vantir::ProgramTest {
namespace {

constexpr const char* kAddPath = "/features/add";

class ProgramDrawingTest : public ProgramWindowTest {
 protected:
  void TearDown() override {
    SelectedAreaIndex() = -1;
    GetAssistData().Reset();
    MarkEditState::Instance().Reset();
    UI::RegionDrawing() = false;
    UI::CustomAreaMode() = false;
    OP::SetRegionQuery(OP::RegionQuery{});
    ProgramWindowTest::TearDown();
  }

  // The pointer goes to the place and the window is painted (the edited-object layer takes the
  // pointer's chart position from the paint), then a press and release.
  void ChartClick(const PointF& p) {
    Root().OnMove(p.x, p.y);
    Paint();
    Root().OnDown(p.x, p.y);
    Root().OnUp(p.x, p.y);
    Tick(600);
  }
  void ChartDoubleClick(const PointF& p) {
    Root().OnMove(p.x, p.y);
    Paint();
    for (int i = 0; i < 2; ++i) {
      Root().OnDown(p.x, p.y);
      Root().OnUp(p.x, p.y);
      Tick(50);
    }
    Tick(600);
  }
  void ClickAll(const std::vector<PointF>& points) {
    for (const PointF& p : points) ChartClick(p);
  }
  // The rows of the monitored-area list (group headings included).
  int32_t AreaRows() {
    auto* list = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
    return list ? list->List()->Model().Count() : -1;
  }
  // The chart's next complete frame, painted into the window's picture.
  void PaintNextFrame() {
    MainChart().Invalidate(false);
    ASSERT_TRUE(TickUntil([] { return !MainChart().IsDirty(); }));
    Paint();
  }
};

// Two monitored areas: the one of OneAreaDocument and a new "未命名" one.
std::string TwoAreaDocument() {
  return R"({"type":"FeatureCollection","all":true,"version":4,"features":[{"type":"Feature","properties":)"
         R"({"VANTIR_ID":11,"VANTIR_NAM":"锚地","VANTIR_GUP":"东港","VANTIR_LAST":"2026-12-01 08:00:00"},)"
         R"("geometry":{"type":"Polygon","coordinates":[[[122.5,31.2],[122.6,31.2],[122.6,31.3],[122.5,31.3],)"
         R"([122.5,31.2]]]}},{"type":"Feature","properties":)"
         R"({"VANTIR_ID":12,"VANTIR_NAM":"未命名","VANTIR_GUP":"","VANTIR_LAST":"2026-12-01 09:00:00"},)"
         R"("geometry":{"type":"Polygon","coordinates":[[[122.46,31.22],[122.48,31.22],[122.48,31.24],)"
         R"([122.46,31.22]]]}}]})";
}

// The outer ring of the polygon of the one add request sent so far, as longitude, latitude pairs.
std::vector<PointD> SentRing(const std::vector<Test::FixtureRequest>& requests) {
  std::vector<PointD> ring;
  if (requests.size() != 1) {
    ADD_FAILURE() << requests.size() << " add requests";
    return ring;
  }
  const nlohmann::json body = nlohmann::json::parse(requests[0].body, nullptr, false);
  const nlohmann::json& coordinates = body["features"][0]["geometry"]["coordinates"][0];
  for (const auto& p : coordinates) ring.push_back(PointD{p[0].get<double>(), p[1].get<double>()});
  return ring;
}

TEST_F(ProgramDrawingTest, NewMonitoredAreaIsSentWithEveryVertexOnceAndTooSmallAnAreaIsRefused) {
  services.SetBody(kAddPath, R"({"result":true})");
  ClickEntry("添加监控");
  ASSERT_TRUE(GetAssistData().drawing);

  // A bare double click cannot bound an area: the operator is told and the drawing stays open.
  ChartDoubleClick(ScreenPoint(122.46, 31.22));
  EXPECT_EQ(ShownToast(), kTooFewAreaPointsText);
  EXPECT_FALSE(GetAssistData().finished);
  EXPECT_TRUE(services.Requests(kAddPath).empty());

  // It goes on from that point: two more clicks and a double click make four corners.
  ClickAll({ScreenPoint(122.48, 31.22), ScreenPoint(122.48, 31.24)});
  ChartDoubleClick(ScreenPoint(122.46, 31.24));
  EXPECT_TRUE(GetAssistData().finished);
  ASSERT_TRUE(TickUntil([&] { return !services.Requests(kAddPath).empty(); }));
  const std::vector<PointD> ring = SentRing(services.Requests(kAddPath));
  const std::vector<PointD> corners{{122.46, 31.22}, {122.48, 31.22}, {122.48, 31.24}, {122.46, 31.24}};
  ASSERT_EQ(ring.size(), corners.size() + 1) << "four corners and the closing point";
  for (size_t i = 0; i < ring.size(); ++i) {
    EXPECT_NEAR(ring[i].x, corners[i % corners.size()].x, 1e-3) << i;
    EXPECT_NEAR(ring[i].y, corners[i % corners.size()].y, 1e-3) << i;
  }
}

// Sending the drawn area says nothing; only asking for a new one while it waits is answered.
TEST_F(ProgramDrawingTest, DrawingANewAreaIsExplainedAndItsEndSentSilently) {
  services.SetBody("/features/get", OneAreaDocument());
  services.SetBody(kAddPath, R"({"result":true})");
  // The poll's clock stands still: the areas are read again only when the program asks for it.
  // A read the start-up sent must be back first, or it would set the poll's time on its return.
  ASSERT_TRUE(TickUntil([] { return !TaskManager::Instance().HasPending(kFeaturesRequest, false, 0); }));
  const size_t readsAtStart = services.Requests("/features/get").size();
  int64_t now = NowSeconds() + kFeaturesInterval + 1;
  ServerDataPoll::Instance().SetClock([&now] { return now; });
  // The poll reads at once. That read must be back too before the next is held: the start-up's
  // read may already have listed the area, and a read still on its way when the hold begins would,
  // on its return, set the poll's time past the next poll.
  ASSERT_TRUE(TickUntil([&] {
    return services.Requests("/features/get").size() > readsAtStart &&
           !TaskManager::Instance().HasPending(kFeaturesRequest, false, 0);
  }));
  ASSERT_EQ(AreaRows(), 2);

  // The next poll's read is held by the server while the new area is drawn and sent.
  services.SetFault("/features/get", Vantir::Test::ServiceFault::Stall);
  now += kFeaturesInterval + 1;
  ASSERT_TRUE(TickUntil([&] { return services.StalledCount("/features/get") == 1; }));
  const size_t readsBefore = services.Requests("/features/get").size();

  ClickEntry("添加监控");
  EXPECT_EQ(ShownToast(), "单击海图添加节点,双击结束,Esc取消") << "how to draw";
  ClickAll({ScreenPoint(122.46, 31.22), ScreenPoint(122.48, 31.22)});
  // The operator takes longer than the hint stays.
  ASSERT_TRUE(TickUntil([&] { return ShownToast().empty(); }));
  ChartDoubleClick(ScreenPoint(122.48, 31.24));
  ASSERT_TRUE(GetAssistData().finished);
  EXPECT_EQ(ShownToast(), "") << "a sent area is not answered with a message";
  ASSERT_TRUE(TickUntil([&] {
    return !services.Requests(kAddPath).empty() && !TaskManager::Instance().HasPending(kAddFeatureRequest, false, 0);
  }));
  EXPECT_EQ(ShownToast(), "");
  // Until the area is listed, a new drawing cannot start: 添加监控 says why.
  ClickEntry("添加监控");
  EXPECT_EQ(ShownToast(), kDrawingSentText);
  EXPECT_TRUE(GetAssistData().finished);

  // The held read left before the area was added; the one after it lists the area.
  services.SetBody("/features/get", TwoAreaDocument());
  services.SetFault("/features/get", Vantir::Test::ServiceFault::None);
  services.ReleaseStalls();
  EXPECT_TRUE(TickUntil([&] { return services.Requests("/features/get").size() >= readsBefore + 1; }));
  EXPECT_TRUE(TickUntil([&] { return AreaRows() == 4; })) << "the new area is listed without waiting for a poll";
  EXPECT_FALSE(GetAssistData().drawing) << "the listed area replaces the drawing";
}

TEST_F(ProgramDrawingTest, ShipsStayAboveTheSelectedMonitoredArea) {
  services.SetBody("/features/get", OneAreaDocument());
  ASSERT_TRUE(TickUntil([&] { return AreaRows() == 2; }));
  const PointF ship = PutShip(413000001, 122.55, 31.25);
  const PointF water = ScreenPoint(122.52, 31.28);
  PaintNextFrame();
  const Color waterAlone = PixelAt(int(water.x), int(water.y));
  // The ship's outline: the pixel around the ship that stands out most from the water. Its fill
  // is see-through, its outline is not.
  const auto distance = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  int ox = int(ship.x), oy = int(ship.y);
  for (int y = int(ship.y) - 15; y <= int(ship.y) + 15; ++y)
    for (int x = int(ship.x) - 15; x <= int(ship.x) + 15; ++x)
      if (distance(PixelAt(x, y), waterAlone) > distance(PixelAt(ox, oy), waterAlone)) {
        ox = x;
        oy = y;
      }
  const Color outline = PixelAt(ox, oy);
  ASSERT_GT(distance(outline, waterAlone), 60) << "no ship drawn";

  // A click on the area's water selects it: the area is shaded, the ship's outline is not.
  Click(water.x, water.y);
  ASSERT_EQ(SelectedAreaIndex().load(), 1);
  PaintNextFrame();
  Picture("program_selected_area_under_ship");
  // Its fill is the area grey laid over the water at about a third, so what lies under it shows.
  const Color shaded = PixelAt(int(water.x), int(water.y));
  const auto under = [](int water, int grey) { return water + (grey - water) * kAreaFill.a / 255.0; };
  EXPECT_NEAR(shaded.r, under(waterAlone.r, kAreaFill.r), 3) << "the selected area's fill";
  EXPECT_NEAR(shaded.g, under(waterAlone.g, kAreaFill.g), 3);
  EXPECT_NEAR(shaded.b, under(waterAlone.b, kAreaFill.b), 3);
  EXPECT_LE(distance(PixelAt(ox, oy), outline), 6) << "the area is drawn over the ship";
}

TEST_F(ProgramDrawingTest, QueryRegionCountsDifferentVertices) {
  ClickEntry("区域统计");
  auto* panel = ShelfBlock(UI::kRegionStatisticsBlock);
  ASSERT_NE(panel, nullptr);
  auto* area = dynamic_cast<UI::SwitchGroup*>(panel->Pack().FindView(UI::kStaAreaSwitchId));
  ASSERT_TRUE(area && area->Switch);
  const PointF o = panel->Pack().offset;
  const RectF f = area->Switch->Frame();
  Click(RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y});
  ASSERT_TRUE(UI::CustomAreaMode());

  // One click and a double click elsewhere: two different vertices, no region.
  ClickView(panel, UI::kStaDrawRegionId);
  ASSERT_TRUE(UI::RegionDrawing());
  ChartClick(ScreenPoint(122.46, 31.22));
  ChartDoubleClick(ScreenPoint(122.48, 31.24));
  EXPECT_EQ(ShownToast(), kTooFewAreaPointsText);
  EXPECT_TRUE(OP::GetRegionQuery().polygon.empty());
  EXPECT_FALSE(UI::RegionDrawing());

  // Two clicks and a double click: a triangle of three vertices.
  ClickView(panel, UI::kStaDrawRegionId);
  ClickAll({ScreenPoint(122.46, 31.22), ScreenPoint(122.48, 31.22)});
  ChartDoubleClick(ScreenPoint(122.48, 31.24));
  EXPECT_EQ(OP::GetRegionQuery().polygon.size(), 3u);
  EXPECT_FALSE(UI::RegionDrawing());
}

TEST_F(ProgramDrawingTest, UserMarkLineEndedByADoubleClickKeepsItsLastVertexOnce) {
  UserMark mark;
  mark.kind = kMarkLine;
  mark.markName = "航线";
  mark.markType = kMarkTypeFree;
  const std::string style = "默认线";
  const int32_t id = UserMarkStore::Instance().Add(mark, &style);
  ASSERT_GT(id, 0);
  // As the add-plot form leaves it: a new line taking its vertices one click at a time.
  MarkEditState& state = MarkEditState::Instance();
  state.editing = true;
  state.editedMarkId = id;
  state.addMode = MarkEditState::kAddAppend;
  state.kind = kMarkLine;
  state.vertices.clear();

  ClickAll({ScreenPoint(122.46, 31.22), ScreenPoint(122.48, 31.22)});
  ChartDoubleClick(ScreenPoint(122.48, 31.24));
  EXPECT_FALSE(state.editing) << "the double click ends the editing";
  const UserMark* saved = UserMarkStore::Instance().FindById(id);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->vertices.size(), 3u);
}

}  // namespace
}  // namespace Vantir::ProgramTest
