// The main toolbar in the chrome of a root window: its entries, the chart tools, the side panels
// it opens in the side shelf, and the monitored-area actions with their toasts and requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dialogs/toolbar_actions.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/service_config.h"
#include "net/tls_session.h"
#include "render/overlays/assist_data.h"
#include "render/overlays/ruler.h"
#include "services/json_features.h"
#include "tests/dialogs/chrome_fixture.h"
#include "tests/support/services_fixture.h"

namespace Vantir::UI::ChromeTest {
namespace {

using MainToolbarTest = ChromeWindowTest;

TEST_F(MainToolbarTest, EntriesTakeTheirLengthsInOrder) {
  uiShelfModel* model = toolbar->GetModel();
  ASSERT_EQ(model->Count(), 20);
  float total = 0;
  int separators = 0;
  for (int32_t i = 0; i < model->Count(); ++i) {
    total += toolbar->ItemAt(i)->Length();
    separators += toolbar->ItemAt(i)->Kind() == kSeparatorItem;
    EXPECT_EQ(toolbar->ItemAt(i)->TypeId(), -1);
  }
  EXPECT_FLOAT_EQ(total, 368);
  EXPECT_EQ(separators, 4);
  EXPECT_EQ(toolbar->ItemAt(0)->Caption(), "设置");
  EXPECT_EQ(toolbar->ItemAt(19)->Caption(), "标绘");
  EXPECT_EQ(toolbar->ItemAt(12)->IconId(), 153);
  // The toolbar runs from the window's left edge to the title bar, as tall as the bar.
  EXPECT_EQ(toolbar->Frame().right, title->Frame().left);
  EXPECT_EQ(toolbar->Frame().bottom, 40);
  // 368 mm do not fit in 240: the row scrolls.
  EXPECT_FLOAT_EQ(toolbar->ContentLength(), 1840);
  EXPECT_GT(toolbar->MaxOffset(), 0);
}

TEST_F(MainToolbarTest, DisplayCategoryCyclesWithItsCaptionAndIcon) {
  ToolbarItem* entry = toolbar->ItemAt(4);
  EXPECT_EQ(entry->Caption(), "标准");  // built from the current category, 2
  EXPECT_EQ(entry->IconId(), 142);
  struct Step {
    int32_t category;
    const char* caption;
    int32_t icon;
  };
  for (const Step& s : {Step{3, "全部", 140}, Step{1, "基本", 137}, Step{2, "标准", 142}, Step{3, "全部", 140}}) {
    ClickEntry(4);
    EXPECT_EQ(category, s.category);
    EXPECT_EQ(entry->Caption(), s.caption);
    EXPECT_EQ(entry->IconId(), s.icon);
  }
}

TEST_F(MainToolbarTest, RulerEntryLooksPressedExactlyWhileTheRulerIsOn) {
  SetRulerMode(false);
  UiTest::CanvasImage img(1600, 500);
  ToolbarItem* ruler = toolbar->ItemAt(Index("量尺"));
  ClickEntry("量尺");
  EXPECT_TRUE(IsRulerMode());
  window.Paint(&img.canvas);
  EXPECT_TRUE(ruler->Active());
  SetRulerMode(false);  // switched off elsewhere (the chart's own handlers)
  window.Paint(&img.canvas);
  EXPECT_FALSE(ruler->Active());
  ClickEntry("量尺");
  ClickEntry("量尺");
  EXPECT_FALSE(IsRulerMode());
}

TEST_F(MainToolbarTest, PanelsShowAloneAndTheAreaListIsSetAsideNotDeleted) {
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlock}));
  TestPanel* list = featureList;
  ClickEntry("设置");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kSettingsBlock}));
  EXPECT_EQ(RememberedInfoBlock(), list);
  uiBlock* first = shelf->GetModel()->BlockAt(0);
  ClickEntry("设置");  // replaced by a fresh one
  EXPECT_EQ(made["settings"], 2);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kSettingsBlock}));
  EXPECT_NE(shelf->GetModel()->BlockAt(0), first);
  for (const char* caption : {"船舶", "业务船舶", "关注船舶"}) {
    ClickEntry(caption);
    ClickEntry(caption);
    EXPECT_EQ(shelf->GetModel()->Count(), 1) << caption;
  }
  EXPECT_EQ(made["shipSearch"], 2);
  // The panel's close button hands the shelf back to the area list.
  ReshowInfoBlock(shelf);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlock}));
  EXPECT_EQ(shelf->GetModel()->BlockAt(0), list);
}

TEST_F(MainToolbarTest, PlaybackAndStatisticsPanelsOpenOnceAndShowAHiddenShelf) {
  struct Case {
    const char* caption;
    const char* panel;
    int32_t type;
  };
  for (const Case& c : {Case{"历史回放", "shipPlayback", kShipPlaybackBlock},
                        Case{"区域回放", "regionPlayback", kRegionPlaybackBlock},
                        Case{"区域统计", "regionStatistics", kRegionStatisticsBlock}}) {
    ClickEntry(c.caption);
    shelf->Hide(true);
    ClickEntry(c.caption);
    EXPECT_EQ(shelf->visibility, uiView::kShown) << c.caption;
    EXPECT_EQ(made[c.panel], 1) << c.caption;
    EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{c.type})) << c.caption;
  }
}

TEST_F(MainToolbarTest, FilterAndPlotListAreShownAgainInsteadOfOpenedTwice) {
  ClickEntry("船舶过滤");
  ClickEntry("船舶过滤");
  EXPECT_EQ(made["shipFilter"], 1);
  ClickEntry("标绘");
  ClickEntry("标绘");
  EXPECT_EQ(made["plotList"], 1);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kPlotListBlock}));
}

TEST_F(MainToolbarTest, AddAreaStartsDrawingUnlessAnAreaWaitsForTheServer) {
  AssistData& assist = GetAssistData();
  assist = AssistData();
  assist.points = {PointD{1, 2}};
  ClickEntry("添加监控");
  EXPECT_TRUE(assist.drawing);
  EXPECT_EQ(assist.tool, AssistData::kArea);
  EXPECT_TRUE(assist.points.empty());

  assist.finished = true;
  assist.points = {PointD{1, 2}, PointD{3, 4}, PointD{5, 6}};
  ClickEntry("添加监控");
  EXPECT_EQ(ToastText(), "物标已锁定,等待服务器返回");
  EXPECT_TRUE(assist.finished);
  EXPECT_EQ(assist.points.size(), 3u);
  assist = AssistData();
}

TEST_F(MainToolbarTest, RuleFormOpensForOneStoredAreaOnly) {
  auto area = std::make_shared<Feature>();
  area->id = 41;
  area->name = "锚地";
  OP::JsonFeatures::Instance().Clear();
  OP::JsonFeatures::Instance().Add(area);

  ClickEntry("监控设置");
  EXPECT_EQ(ToastText(), "请选择一个监控区域！");
  featureList->selected = {41, 42};
  ClickEntry("监控设置");
  EXPECT_TRUE(ruleFormAreas.empty());
  // An area still selected in the list but gone from the store opens no form.
  featureList->selected = {42};
  ClickEntry("监控设置");
  EXPECT_TRUE(ruleFormAreas.empty());
  // With another panel shown, the area list comes back first.
  featureList->selected = {41};
  ClickEntry("设置");
  ClickEntry("监控设置");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlock}));
  EXPECT_EQ(ruleFormAreas, (std::vector<int32_t>{41}));
  // A list without a model: nothing at all.
  listHasModel = false;
  window.HideToast();
  featureList->selected = {};
  ClickEntry("监控设置");
  EXPECT_EQ(ToastText(), "");
  OP::JsonFeatures::Instance().Clear();
}

TEST_F(MainToolbarTest, RegionSaverIsShownModelessAndBuiltAgainWhenOpen) {
  ClickEntry("关注区域");
  ASSERT_EQ(made["regionSaver"], 1);
  uiView* saver = window.FindView(kRegionSaverId);
  ASSERT_NE(saver, nullptr);
  EXPECT_TRUE(saver->properties.contains("VANTIR_MODALESS"));
  EXPECT_TRUE(saver->properties.contains("VANTIR_OUTCLICKTOCLOSE"));
  // Asked again while it is open (not through a click outside it, which closes it first).
  ToolbarAction::OpenRegionSaver(toolbar);
  EXPECT_EQ(made["regionSaver"], 1);
  EXPECT_EQ(builtSavers, (std::vector<uiView*>{saver, saver}));
  // The entry's own click closes the open form on the press and opens a fresh one.
  ClickEntry("关注区域");
  EXPECT_EQ(made["regionSaver"], 2);
  ASSERT_NE(window.FindView(kRegionSaverId), nullptr);
  EXPECT_EQ(builtSavers.size(), 3u);
}

TEST_F(MainToolbarTest, EntriesWithoutServicesAndClicksBetweenEntriesDoNothing) {
  int below = 0;
  window.Root()->onClick = [&](uiView*, float, float) { ++below; };
  Tick(1000);
  Click(275, 20);  // the first separator
  EXPECT_EQ(below, 0);
  SetToolbarServices({});
  for (int32_t i = 0; i < toolbar->GetModel()->Count(); ++i) ClickEntry(i);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlock}));
  EXPECT_EQ(below, 0);
  GetAssistData() = AssistData();
  SetRulerMode(false);
}

// The delete and refresh entries against a loopback rule-engine service.
class ToolbarServerTest : public MainToolbarTest {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("toolbar-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
    ASSERT_TRUE(services_.Start());
    services_.PointEndpoints();
  }
  void TearDown() override {
    WaitForTasks();
    services_.Stop();
    GetServiceEndpoints() = ServiceEndpoints();
    GetConfigDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Vantir::Test::ServicesFixture services_;
  std::filesystem::path dir_;
};

TEST_F(ToolbarServerTest, DeleteAsksFirstAndSendsOneRequestPerSelectedArea) {
  ClickEntry("删除");
  EXPECT_EQ(ToastText(), "请选择要删除的监控区域！");
  EXPECT_TRUE(confirmTitles.empty());

  featureList->selected = {7, 3, 5};
  ClickEntry("删除");
  ASSERT_EQ(confirmTitles, (std::vector<std::string>{"删除监控区域|确定要删除选中的区域吗?"}));
  pendingOk = nullptr;  // "取消": the form closes without running its accept action
  WaitForTasks();
  EXPECT_TRUE(services_.Requests("/features/del").empty());

  ClickEntry("删除");
  ASSERT_TRUE(pendingOk);
  pendingOk();
  WaitForTasks();
  EXPECT_EQ(services_.Requests("/features/del").size(), 3u);

  // While another panel is shown the delete entry does nothing.
  ClickEntry("设置");
  confirmTitles.clear();
  ClickEntry("删除");
  EXPECT_TRUE(confirmTitles.empty());
}

TEST_F(ToolbarServerTest, RefreshAsksForAreasRulesMatchesAndGroups) {
  ClickEntry("刷新");
  WaitForTasks();
  EXPECT_EQ(services_.Requests("/features/get").size(), 1u);
  EXPECT_EQ(services_.Requests("/rules/get").size(), 1u);
  EXPECT_EQ(services_.Requests("/ships/get").size(), 1u);
  EXPECT_EQ(services_.Requests(Vantir::Test::ServicesFixture::kGroupsPath).size(), 1u);
}

}  // namespace
}  // namespace Vantir::UI::ChromeTest
