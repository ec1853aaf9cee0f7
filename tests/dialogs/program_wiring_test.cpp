// Parts that only the running program joins together, seen through its main window: the plot list's
// selection framed on the chart, the monitored-area list kept current while another panel holds
// the side shelf, the main window's end, and the static-data lookup of a ship clicked on the chart.
#include <gtest/gtest.h>

#include "app/app_facade.h"
#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/user_mark_store.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "render/assist_data.h"
#include "render/display_units.h"
#include "services/server_poll.h"
#include "tests/dialogs/program_window_fixture.h"
#include "ui/ui_list.h"

namespace Vantir::ProgramTest {
namespace {

constexpr double kLon = 122.5, kLat = 31.25;

// Whether `a` is clearly darker than `b` (a thin black line drawn over a light background).
bool Darker(const Color& a, const Color& b) { return int(a.r) + a.g + a.b + 120 < int(b.r) + b.g + b.b; }

TEST_F(ProgramWindowTest, PlotSelectedInThePlotListIsFramedOnTheChart) {
  const int32_t id = AddPointPlot(kLon + 0.01, kLat);
  ASSERT_GT(id, 0);
  ClickEntry("标绘");
  auto* panel = dynamic_cast<UI::BkObjectList*>(ShelfBlock(UI::BkObjectList::kTypeId));
  ASSERT_NE(panel, nullptr);
  Paint();
  // Row 0 is the header of the free plots; row 1 the plot. Its click selects it and centres it.
  ClickListRow(panel->GetList(), 1);
  ASSERT_EQ(panel->GetList()->Model().SelectedIds(), (std::set<int32_t>{id}));

  // The frame: a thin dark line 3 mm outside the point on every side, over the lighter chart.
  const PointF at = ScreenPoint(kLon + 0.01, kLat);
  const float margin = 3.0f / GetPixelSizeMm();
  const PointF sides[] = {{at.x - margin, at.y}, {at.x + margin, at.y}, {at.x, at.y - margin}, {at.x, at.y + margin}};
  auto framed = [&](const PointF& side) {
    const Color background = PixelAt(int(at.x + (side.x - at.x) * 2), int(at.y + (side.y - at.y) * 2));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Darker(PixelAt(int(side.x) + dx, int(side.y) + dy), background)) return true;
    return false;
  };
  Paint();
  Picture("program_plot_framed");
  for (const PointF& side : sides) EXPECT_TRUE(framed(side)) << "no frame at " << side.x << ", " << side.y;

  // Nothing selected, nothing framed.
  panel->GetList()->Model().SelectedIds().clear();
  Paint();
  for (const PointF& side : sides) EXPECT_FALSE(framed(side)) << "a frame at " << side.x << ", " << side.y;
}

TEST_F(ProgramWindowTest, AreaListIsKeptCurrentWhileAnotherPanelHoldsTheShelf) {
  ClickEntry("标绘");
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::BkObjectList::kTypeId}));

  // The areas reach the shared list that the chart's area layer and the region tools read.
  services.SetBody("/features/get", OneAreaDocument());
  ASSERT_TRUE(TickUntil([] { return OP::JsonFeatures::Instance().Count() >= 2; }));

  // An area drawn on the chart that the rule engine refuses is told and taken off the chart.
  services.SetBody("/features/add", "{}", 500);
  ClickEntry("添加监控");
  for (const auto& [lon, lat] : {std::pair{122.46, 31.22}, {122.48, 31.22}, {122.48, 31.24}}) {
    const PointF p = ScreenPoint(lon, lat);
    Click(p.x, p.y);
  }
  const PointF last = ScreenPoint(122.46, 31.24);
  DoubleClick(last.x, last.y);
  ASSERT_TRUE(TickUntil([&] { return ShownToast() == UI::kAddAreaFailedText; }));
  EXPECT_FALSE(GetAssistData().drawing);
  EXPECT_TRUE(GetAssistData().points.empty());

  // Back in the shelf, the list shows what arrived meanwhile.
  ClosePanel(ShelfBlock(UI::BkObjectList::kTypeId));
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  EXPECT_EQ(areaList->List()->Model().Count(), 2);
}

TEST_F(ProgramWindowTest, ClosingTheWindowFreesTheAreaListHeldOffTheShelf) {
  ClickEntry("标绘");
  ASSERT_NE(RememberedInfoBlock(), nullptr);
  dialog.reset();
  EXPECT_EQ(RememberedInfoBlock(), nullptr);
  // The freed list no longer receives the server data.
  NotifyServerData(kFeaturesRequest, true);
}

TEST_F(ProgramWindowTest, ShipOfNoKnownNameClickedOnTheChartIsLookedUp) {
  constexpr uint32_t kMmsi = 413000077;
  services.SetBody("/query", R"([[0, 413000077, 0, 0, 0, 0, "HAI XUN 7", "BVXY", 0]])");
  const PointF at = PutShip(kMmsi, kLon + 0.02, kLat);
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipStore::Instance().FindShip(kMmsi)->name[0] = '\0';
  }
  Paint();
  Click(at.x, at.y);
  ASSERT_NE(FormOf<UI::ShipInfoForm>(kShipInfoFormId), nullptr);
  EXPECT_TRUE(TickUntil([] { return ShipNameById(int32_t(kMmsi)) == "HAI XUN 7"; }));
}

}  // namespace
}  // namespace Vantir::ProgramTest
