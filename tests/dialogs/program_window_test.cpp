// The program's main window with every part registered: each toolbar entry opens its panel or form,
// the panel lives through ticks and paints, and its own close button hands the side shelf back to
// the monitored-area list; panels that open one another do so in the real window; at every zoom
// the wheel reaches the last toolbar entry and settings row.
#include <gtest/gtest.h>

#include "app/quit_request.h"
#include "dialogs/about_form.h"
#include "dialogs/app_title.h"
#include "dialogs/program_parts.h"
#include "dialogs/settings_page.h"
#include "foundation/sqlite_base.h"
#include "tests/dialogs/program_window_fixture.h"

namespace Vantir::ProgramTest {
namespace {

// The side panels of the toolbar and the block types their panels report.
struct PanelEntry {
  const char* caption;
  int32_t type;
};
constexpr PanelEntry kPanelEntries[] = {
    {"设置", UI::kSettingsBlock},
    {"船舶", UI::kShipSearchBlock},
    {"历史回放", UI::kShipPlaybackBlock},
    {"区域回放", UI::kRegionPlaybackBlock},
    {"区域统计", UI::kRegionStatisticsBlock},
    {"业务船舶", 20},
    {"关注船舶", 12},
    {"船舶过滤", UI::kShipFilterBlock},
    {"标绘", UI::kPlotListBlock},
};

TEST_F(ProgramWindowTest, StartsWithTheChromeAndTheMonitoredAreaList) {
  ASSERT_NE(Toolbar(), nullptr);
  ASSERT_NE(Shelf(), nullptr);
  EXPECT_NE(Root().FindView(kTitleBarId), nullptr);
  EXPECT_NE(Root().FindView(kStatusBarId), nullptr);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
  EXPECT_EQ(Toolbar()->GetModel()->Count(), 20);
  Picture("program_window_start");
}

TEST_F(ProgramWindowTest, EveryToolbarPanelOpensLivesAndClosesBackToTheAreaList) {
  uiBlock* areaList = ShelfBlock(UI::kFeatureListBlock);
  ASSERT_NE(areaList, nullptr);
  for (const PanelEntry& e : kPanelEntries) {
    SCOPED_TRACE(e.caption);
    ClickEntry(e.caption);
    ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{e.type}));
    EXPECT_EQ(RememberedInfoBlock(), areaList);
    uiBlock* panel = ShelfBlock(e.type);
    for (int i = 0; i < 5; ++i) Tick(100);
    Paint();
    Picture(std::string("program_panel_") + std::to_string(e.type));
    ClosePanel(panel);
    EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
    EXPECT_EQ(ShelfBlock(UI::kFeatureListBlock), areaList);
    Paint();
  }
}

TEST_F(ProgramWindowTest, TitleBarSwitchesToAHalfSizeWindowAndBackAndTheChromeFollows) {
  auto clickTitleButton = [&](int32_t id) {
    uiView* button = Root().FindView(id);
    ASSERT_NE(button, nullptr);
    Click(button->Frame());
  };
  clickTitleButton(UI::AppTitle::kFullScreenId);
  ASSERT_TRUE(TickUntilWith([&] { dialog->HostWindow().PumpEvents(0); },
                            [&] { return Root().Root()->Frame().Width() == kScreenWidth / 2; }));
  EXPECT_FALSE(dialog->IsFullScreen());
  EXPECT_EQ(Shelf()->Frame().right, kScreenWidth / 2);
  EXPECT_EQ(Root().FindView(kStatusBarId)->Frame().bottom, kScreenHeight / 2);
  Paint();
  // The toolbar and the panels answer in the smaller window.
  ClickEntry("标绘");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kPlotListBlock}));
  ClosePanel(ShelfBlock(UI::kPlotListBlock));
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));

  clickTitleButton(UI::AppTitle::kFullScreenId);
  ASSERT_TRUE(TickUntilWith([&] { dialog->HostWindow().PumpEvents(0); },
                            [&] { return Root().Root()->Frame().Width() == kScreenWidth; }));
  EXPECT_TRUE(dialog->IsFullScreen());
  EXPECT_EQ(Shelf()->Frame().right, kScreenWidth);

  clickTitleButton(UI::AppTitle::kCloseId);
  EXPECT_TRUE(QuitRequested());
}

// At every zoom the scale setting offers, the wheel brings the toolbar to its last entry and the
// settings panel to its last row, and that row opens its form.
TEST_F(ProgramWindowTest, AtEveryZoomTheWheelReachesTheLastToolbarEntryAndSettingsRow) {
  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(ShelfBlock(UI::kSettingsBlock));
  ASSERT_NE(settings, nullptr);
  // Wheel steps over the list at a window point until it stops moving.
  auto wheelToEnd = [&](uiList* list, PointF at) {
    for (int i = 0; i < 200; ++i) {
      const float before = list->Offset();
      Root().OnWheel(at.x, at.y, -120);
      for (int t = 0; t < 10; ++t) Tick(100);
      if (list->Offset() == before) break;
    }
  };
  for (const float zoom : {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}) {
    SCOPED_TRACE(zoom);
    dialog->HostWindow().SetZoom(zoom);
    Tick();
    Paint();
    UI::ToolbarShelf* bar = Toolbar();
    const RectF bf = bar->Frame();
    bar->SetScrollOffset(0, true);
    wheelToEnd(bar, PointF{(bf.left + bf.right) / 2, (bf.top + bf.bottom) / 2});
    const int32_t last = bar->GetModel()->Count() - 1;
    ASSERT_EQ(bar->ItemAt(last)->Caption(), "标绘");
    EXPECT_LE(bar->ItemOffset(last) + bar->ItemAt(last)->Width() - bar->DisplayOffset(), bf.Width() + 0.5f);

    auto* page = dynamic_cast<uiShelf*>(settings->PageRoot->ChildAt(0));
    ASSERT_NE(page, nullptr);
    const PointF o = settings->Pack().offset;
    const RectF pf = page->Frame();
    const RectF pageRect{pf.left + o.x, pf.top + o.y, pf.right + o.x, pf.bottom + o.y};
    page->SetScrollOffset(0, true);
    wheelToEnd(page, PointF{(pageRect.left + pageRect.right) / 2, (pageRect.top + pageRect.bottom) / 2});
    Paint();
    uiBlock* about = page->GetModel()->BlockAt(page->GetModel()->Count() - 1);
    ASSERT_NE(about, nullptr);
    const RectF af = about->Pack().Root()->Frame();
    const PointF ao = about->Pack().offset;
    const RectF aboutRect{af.left + ao.x, af.top + ao.y, af.right + ao.x, af.bottom + ao.y};
    EXPECT_LE(aboutRect.bottom, pageRect.bottom + 0.5f) << "the last row is shown whole";
    Click(RectF{aboutRect.left, aboutRect.bottom - 2, aboutRect.right, aboutRect.bottom - 1});
    auto* form = FormOf<UI::AboutForm>(UI::kAboutFormId);
    ASSERT_NE(form, nullptr) << "the last row opens the about form";
    EXPECT_EQ(form->Mode, UI::AboutForm::kAbout);
    ASSERT_TRUE(Root().PopForm());
    Tick();
  }
}

class FirstStartTest : public ProgramWindowTest {
 protected:
  FirstStartTest() { agreementAccepted = false; }
};

TEST_F(FirstStartTest, AgreementCoversTheWindowUntilAcceptedAndIsStored) {
  auto* form = FormOf<UI::AboutForm>(UI::kAboutFormId);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Mode, UI::AboutForm::kAgreement);
  Paint();
  Picture("program_agreement");
  // The toolbar under the mask does not answer.
  ClickEntry("设置");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
  ClickView(form, UI::kAboutAgreeId);
  Tick();
  EXPECT_EQ(Root().FindView(UI::kAboutFormId), nullptr);
  bool found = false;
  EXPECT_TRUE(GetConfigDb().GetConfigBool("Agreement", &found));
  EXPECT_TRUE(found);
  EXPECT_FALSE(QuitRequested());
  ClickEntry("设置");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kSettingsBlock}));
}

TEST_F(FirstStartTest, RefusingTheAgreementEndsTheProgram) {
  auto* form = FormOf<UI::AboutForm>(UI::kAboutFormId);
  ASSERT_NE(form, nullptr);
  ClickView(form, UI::kAboutRefuseId);
  EXPECT_TRUE(QuitRequested());
  bool found = false;
  EXPECT_FALSE(GetConfigDb().GetConfigBool("Agreement", &found));
}

}  // namespace
}  // namespace Vantir::ProgramTest
