// Parts that only the running program joins together, seen through its main window: the plot list's
// selection framed on the chart, the monitored-area list kept current while another panel holds
// the side shelf, the main window's end, the static-data lookup of a ship clicked on the chart, and
// chart data that arrives, changes or goes in the data folder while the window is open.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "ais/ship_colour_tables.h"
#include "app/app_facade.h"
#include "app/screenshot.h"
#include "foundation/clock.h"
#include "chartdata/chart_data_hooks.h"
#include "chartdata/correction_list.h"
#include "foundation/app_folder.h"
#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/user_mark_store.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "panels/rule_form.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/overlays/assist_data.h"
#include "shiplayers/ship_layer_frame.h"
#include "render/canvas/display_units.h"
#include "services/json_values.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "ui/forms/confirm_form.h"
#include "ui/widgets/switch_group.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/mark_store_writer.h"
#include "ui/lists/ui_list.h"

namespace Vantir::ProgramTest {
namespace {

constexpr double kWiringLon = 122.5, kWiringLat = 31.25;

// How far apart two colours are: the sum of the channels' differences.
int Apart(const Color& a, const Color& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Whether `a` is clearly darker than `b` (a thin black line drawn over a light background).
bool Darker(const Color& a, const Color& b) { return int(a.r) + a.g + a.b + 120 < int(b.r) + b.g + b.b; }

TEST_F(ProgramWindowTest, PlotSelectedInThePlotListIsFramedOnTheChart) {
  const int32_t id = AddPointPlot(kWiringLon + 0.01, kWiringLat);
  ASSERT_GT(id, 0);
  ClickEntry("标绘");
  auto* panel = dynamic_cast<UI::BkObjectList*>(ShelfBlock(UI::BkObjectList::kTypeId));
  ASSERT_NE(panel, nullptr);
  Paint();
  // Row 0 is the header of the free plots; row 1 the plot. Its click selects it and centres it.
  ClickListRow(panel->GetList(), 1);
  ASSERT_EQ(panel->GetList()->Model().SelectedIds(), (std::set<int32_t>{id}));

  // The frame: a thin dark line 3 mm outside the point on every side, over the lighter chart.
  const PointF at = ScreenPoint(kWiringLon + 0.01, kWiringLat);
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

// A rule saved in "监控设置" colours the ship it matches as soon as the reads the save calls for are
// back (the poll's own clock stands still here, so no periodic read helps), whichever panel holds
// the side shelf; deleting the area takes the colour away as soon as the rule engine confirms it.
// The rule engine of the fixture answers as a real one would: the saved rule is listed and matches
// the ship in its area until the area is deleted.
TEST_F(ProgramWindowTest, RuleColourFollowsTheSaveAndGoesWithTheDeletedArea) {
  constexpr uint32_t kMmsi = 413000005;
  services.SetBody("/features/get", OneAreaDocument());
  services.SetBody("/features/upd", R"({"result":true})");
  services.SetBody("/features/del", R"({"result":true})");
  services.SetBody("/rules/add", R"({"result":true})");
  const auto deleted = [this] { return !services.Requests("/features/del").empty(); };
  const auto savedRule = [this, deleted]() -> Json {
    const std::vector<Vantir::Test::FixtureRequest> adds = services.Requests("/rules/add");
    if (adds.empty() || deleted()) return Json();
    Json rule = Json::parse(adds.back().body, nullptr, false)["rules"][0];
    rule["id"] = 4;
    return rule;
  };
  services.SetHandler("/rules/get", [savedRule](const Vantir::Test::FixtureRequest&) {
    const Json rule = savedRule();
    Vantir::Test::FixtureReply reply;
    reply.body = Json{{"all", true}, {"version", rule.is_null() ? 1 : 2},
                      {"rules", rule.is_null() ? Json::array() : Json::array({rule})}}.dump();
    return reply;
  });
  services.SetHandler("/ships/get", [savedRule](const Vantir::Test::FixtureRequest&) {
    Vantir::Test::FixtureReply reply;
    reply.body = savedRule().is_null() ? "[]" : R"([{"id":4,"ships":[{"mmsi":413000005}]}])";
    return reply;
  });
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  ASSERT_TRUE(TickUntil([&] { return areaList->List()->Model().Count() >= 2; }));
  // The reads the start-up sent are back; from here on the poll's clock stands still.
  ASSERT_TRUE(HoldServerPoll({kFeaturesRequest, kRulesRequest, kRuleMatchesRequest}));
  PutShip(kMmsi, 122.55, 31.25);
  // Pixels around the ship drawn in `colour`: its fill (`colour` laid over the water at the fill's
  // alpha) or its outline, in the chart's next frame.
  const auto pixelsInColour = [&](const Color& colour) {
    MainChart().Invalidate(false);
    EXPECT_TRUE(TickUntil([] { return !MainChart().IsDirty(); }));
    Paint();
    const PointF ship = ScreenPoint(122.55, 31.25);  // where the chart shows it now
    const Color water = PixelAt(int(ship.x) + 40, int(ship.y));
    const auto over = [&](uint8_t top, uint8_t under) { return uint8_t((top * kFreshShipAlpha + under * (255 - kFreshShipAlpha)) / 255); };
    const Color fill{over(colour.r, water.r), over(colour.g, water.g), over(colour.b, water.b), 255};
    int count = 0;
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx) {
        const Color p = PixelAt(int(ship.x) + dx, int(ship.y) + dy);
        count += Apart(p, fill) < 40 || Apart(p, colour) < 40;
      }
    return count;
  };
  Color c;
  ASSERT_FALSE(LookupShipColour(int32_t(kMmsi), &c));

  // The area's rule form, opened from the chart: the length condition on, "确定"; the area list
  // then goes aside for the plot list.
  const PointF water = ScreenPoint(122.52, 31.28);
  DoubleClick(water.x, water.y);
  auto* form = FormOf<UI::RuleAttribute>(UI::kRuleFormId);
  ASSERT_NE(form, nullptr);
  const RectF lengthSwitch = [&] {
    const PointF o = form->Pack().offset;
    const RectF f = form->LengthSwitch()->Switch->Frame();
    return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
  }();
  Click(lengthSwitch);
  ASSERT_TRUE(form->LengthSwitch()->IsOn);
  ClickView(form, UI::RuleAttribute::kOkId);
  ClickEntry("标绘");
  ASSERT_TRUE(TickUntil([&] { return LookupShipColour(int32_t(kMmsi), &c); })) << "the rule's colour never came";
  const Json sent = Json::parse(services.Requests("/rules/add").back().body)["rules"][0]["color"];
  EXPECT_EQ(c, (Color{uint8_t(sent[0]), uint8_t(sent[1]), uint8_t(sent[2]), uint8_t(sent[3])}));
  EXPECT_GT(pixelsInColour(c), 10) << "the ship is drawn in its rule's colour";
  Picture("program_rule_colour_taken");

  // The area selected in the list and deleted; the list goes aside again at once.
  ClosePanel(ShelfBlock(UI::BkObjectList::kTypeId));
  ASSERT_EQ(ShelfBlock(UI::kFeatureListBlock), areaList);
  Click(AreaRowRect(areaList, 1));
  ClickEntry("删除");
  auto* confirm = FormOf<ConfirmForm>(ConfirmForm::kViewId);
  ASSERT_NE(confirm, nullptr);
  ClickView(confirm, ConfirmForm::kLeftButtonId);
  ClickEntry("标绘");
  const Color ruleColour = c;
  ASSERT_TRUE(TickUntil([&] { return !LookupShipColour(int32_t(kMmsi), &c); })) << "the colour stayed";
  EXPECT_EQ(pixelsInColour(ruleColour), 0) << "the ship is drawn without the rule's colour";
  ASSERT_TRUE(TickUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_FALSE(LookupShipColour(int32_t(kMmsi), &c)) << "the reads after the delete keep it gone";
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
  const PointF at = PutShip(kMmsi, kWiringLon + 0.02, kWiringLat);
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipStore::Instance().FindShip(kMmsi)->name[0] = '\0';
  }
  Paint();
  Click(at.x, at.y);
  ASSERT_NE(FormOf<UI::ShipInfoForm>(kShipInfoFormId), nullptr);
  EXPECT_TRUE(TickUntil([] { return ShipNameById(int32_t(kMmsi)) == "HAI XUN 7"; }));
}

// The palette's colour of a token.
Color PaletteColour(const char* token) {
  const PresentationLibrary* library = ProcessPresentationLibrary();
  const Palette* palette = library ? library->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId()) : nullptr;
  return palette ? palette->ColourByToken(token) : Color{};
}

TEST_F(ProgramWindowTest, ChartCopiedIntoTheDataFolderIsDrawnWithoutARestartAndGoesAgain) {
  // The demo harbour's island, in a window started without any chart.
  const PointD island = TestSupport::DemoHarbourPoint(-600, 0);
  MainChart().CenterOn(island.x, island.y, false);
  const PointF at{float(MainChart().SyncViewport().screenWidth) / 2, float(MainChart().SyncViewport().screenHeight) / 2};
  const Color land = PaletteColour("LANDA");
  // Land shows as a good part of the 200 x 200 pixels around the island's point, or not at all.
  auto shows = [&](bool wantLand) {
    if (!MainChartFrameComplete()) return false;
    Paint();
    int landPixels = 0;
    for (int y = -100; y < 100; y += 4)
      for (int x = -100; x < 100; x += 4) landPixels += PixelAt(int(at.x) + x, int(at.y) + y) == land;
    return wantLand ? landPixels >= 200 : landPixels == 0;
  };
  ASSERT_TRUE(TickUntil([&] { return shows(false); }));

  // The cells first, then their catalogue, as an installer copies them.
  const std::string data = GetDataFolder();
  const std::vector<std::string> files = {TestSupport::kDemoOverviewCell + std::string(".vtc"),
                                          TestSupport::kDemoApproachCell + std::string(".vtc"),
                                          TestSupport::kDemoHarbourCell + std::string(".vtc"), "cells.cat"};
  for (const std::string& file : files)
    std::filesystem::copy_file(TestSupport::DemoChartFolder() + file, data + file,
                               std::filesystem::copy_options::overwrite_existing);  // the empty catalogue
  ASSERT_TRUE(TickUntil([&] { return shows(true); }));
  Picture("program_chart_copied_in");

  // Taken away again, the chart goes.
  for (const std::string& file : files) std::filesystem::remove(data + file);
  EXPECT_TRUE(TickUntil([&] { return shows(false); }));
}

TEST_F(ProgramWindowTest, CorrectionListIsReadAgainWhenItChangesOrWasEmptied) {
  CorrectionList& corrections = CorrectionList::Instance();
  auto count = [&] {
    std::lock_guard<std::mutex> lock(corrections.Mutex());
    return corrections.Count();
  };
  ASSERT_EQ(count(), 0u);
  std::vector<TestSupport::MarkRowSql> rows(2);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].prim = "2";
    rows[i].name = "'实线'";
    rows[i].geom = TestSupport::VertexBlobSql({{int32_t(i), 0}, {int32_t(i), 100}});
  }
  // The watch announces the change on its own thread, where the list is emptied and read again;
  // a tick may read it first. The part below starts only once the announcement is handled (the
  // program's handler was connected first, so it has run when this one runs).
  std::atomic<bool> announced{false};
  const uint64_t connection =
      ChartDataNotifier::Instance().ConnectFilesChanged([&](const FileNameSet& names, bool changed) {
        if (changed && names.count("correct.lst")) announced = true;
      });
  // Written aside and moved into place whole, so that the list changes once.
  const std::string path = CorrectionList::FilePath();
  ASSERT_TRUE(TestSupport::WriteMarkStore(path + ".new", rows));
  std::filesystem::rename(path + ".new", path);
  const bool reread = TickUntil([&] { return announced.load() && count() == 2; });
  ChartDataNotifier::Instance().DisconnectFilesChanged(connection);
  ASSERT_TRUE(reread);

  // A list emptied by a change under way is read again by the next tick of the window.
  corrections.Clear();
  Tick();
  EXPECT_TRUE(corrections.IsLoaded());
  EXPECT_EQ(count(), 2u);
}

}  // namespace
}  // namespace Vantir::ProgramTest
