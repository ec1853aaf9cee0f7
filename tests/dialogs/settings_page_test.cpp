// The settings panel in a side shelf, driven by clicks on its rows: the rows and the values they
// show, the typed scales and screen size with their refusals, the switches writing their keys and
// applying their effects (a click on the switch doing what a click on the row does), the ship
// display page and the way back, the online map choice, the forms the rows open, and the panel's
// height and close button.
#include <gtest/gtest.h>

#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "dialogs/about_form.h"
#include "dialogs/refresh_settings_form.h"
#include "dialogs/rotate_form.h"
#include "dialogs/scale_factor_form.h"
#include "dialogs/settings_page.h"
#include "dialogs/settings_registration.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/trans_shelf.h"
#include "presentation/display_settings.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "tests/dialogs/settings_fixture.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/input_form.h"
#include "ui/forms/selection_form.h"
#include "ui/forms/settings_rows.h"
#include "ui/widgets/slider_view.h"
#include "ui/lists/ui_info_block.h"

namespace Vantir::UiTest {
namespace {

using UI::Settings;
using UI::StNormalItem;
using UI::StSwitchItem;

// The rows of the main page, by index.
enum MainRow { kSymbol, kFont, kScreen, kZoom, kRotation, kMouse, kAis, kShips, kVersion, kOnlineMap, kRefresh, kAbout };
enum ShipRow { kVector, kTrack, kHeading, kNames };

class SettingsPageTest : public SettingsTest {
 protected:
  SettingsPageTest() {
    SetPixelSizeMm(0.2f);
    shelf = Add<UI::TransShelf>(RectF{500, 0, 800, 600}, nullptr, 201);
    shelf->SetPanelHeight(600);
  }
  ~SettingsPageTest() override {
    DropInfoBlock();
    MainChart().SetRotation(0);
    UI::SetToolbarServices(savedServices_);
    ShipSettings& ships = ShipSettings::Instance();
    ships.headLine = ships.vecLine = ships.pastTrack = true;
    ships.SetLabelType(1);
  }

  Settings* Open() {
    settings = new Settings;
    EXPECT_TRUE(shelf->GetModel()->Append(settings));
    Settle();
    return settings;
  }
  void Settle() {
    window.Layout();
    shelf->Reload();
    Tick();
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);  // places every row's pack
  }
  uiShelf* Page() const { return static_cast<uiShelf*>(settings->PageRoot->ChildAt(0)); }
  uiBlock* Row(int index) const { return Page()->GetModel()->BlockAt(index); }
  StNormalItem* Normal(int index) const { return dynamic_cast<StNormalItem*>(Row(index)); }
  StSwitchItem* Switch(int index) const { return dynamic_cast<StSwitchItem*>(Row(index)); }
  UI::FormTitle* Title() const {
    return static_cast<UI::FormTitle*>(settings->Pack().FindView(UI::kFormTitleId));
  }
  // A click in the middle of the row's area (below its gap), in window coordinates.
  void ClickRow(int index) {
    uiBlock* row = Row(index);
    ASSERT_NE(row, nullptr);
    const RectF f = row->Pack().Root()->Frame();
    const PointF o = row->Pack().offset;  // pack offsets are window coordinates
    Click(o.x + f.left + 20, o.y + (f.bottom - 10));
    Tick(600);
    Settle();
  }
  void ClickSwitchOf(int index) {
    StSwitchItem* row = Switch(index);
    ASSERT_NE(row, nullptr);
    const PointF c = row->Switch->Frame().Center();
    Click(c.x + row->Pack().offset.x, c.y + row->Pack().offset.y);
    Tick(600);
    Settle();
  }
  // A click on a view of the panel's own pack (the title bar's buttons).
  void ClickPanelView(int32_t id) {
    uiView* v = settings->Pack().FindView(id);
    ASSERT_NE(v, nullptr);
    const PointF c = v->Frame().Center();
    Click(c.x + settings->Pack().offset.x, c.y + settings->Pack().offset.y);
    Tick(600);
  }
  // Types into the pushed input dialog and presses its "确定".
  void Enter(const std::string& text) {
    auto* form = static_cast<UI::InputForm*>(window.FindView(UI::InputForm::kViewId));
    ASSERT_NE(form, nullptr);
    form->SetText(text);
    ClickView(form, UI::InputForm::kOkId);
    Settle();
  }
  bool StoredBool(const char* key, bool* found) { return Store().GetConfigBool(key, found); }

  UI::TransShelf* shelf = nullptr;
  Settings* settings = nullptr;

 private:
  UI::ToolbarServices savedServices_ = UI::GetToolbarServices();
};

TEST_F(SettingsPageTest, MainPageShowsEveryRowWithTheCurrentValues) {
  AppConfig& c = GetAppConfig();
  c.symbolScale = 0.6f;
  c.fontScale = 1;
  c.screenSize = 24;
  c.scaleFactor = 1.5f;
  c.mouseTracking = true;
  c.aisEnabled = false;
  MainChart().SetRotation(35999);
  ASSERT_TRUE(Store().SetConfigText("WorkspaceName", "港区"));
  Open();
  EXPECT_EQ(settings->TypeId(), 3);
  EXPECT_EQ(Title()->Text, "设置");
  EXPECT_FALSE(Title()->ShowBack);
  const char* labels[] = {"符号比例", "文字比例", "屏幕尺寸", "缩放倍数", "地图旋转", "鼠标高亮",
                          "船位服务", "船舶设置", "版本更新", "在线地图", "刷新设置", "关于"};
  ASSERT_EQ(Page()->GetModel()->Count(), 12);
  for (int i = 0; i < 12; ++i) {
    auto* normal = Normal(i);
    auto* sw = Switch(i);
    EXPECT_EQ(normal ? normal->LabelText : sw->LabelText, labels[i]) << i;
  }
  EXPECT_EQ(Normal(kSymbol)->ValueText, "0.6");
  EXPECT_EQ(Normal(kFont)->ValueText, "1.0");
  EXPECT_EQ(Normal(kScreen)->ValueText, "24.0英寸");
  EXPECT_EQ(Normal(kZoom)->ValueText, "1.5倍");
  EXPECT_EQ(Normal(kRotation)->ValueText, "359°");
  EXPECT_EQ(Normal(kAbout)->ValueText, "港区");
  EXPECT_EQ(Normal(kShips)->ValueText, "");
  EXPECT_TRUE(Normal(kShips)->ShowChevron);
  EXPECT_TRUE(Switch(kMouse)->Switch->on);
  EXPECT_FALSE(Switch(kAis)->Switch->on);
  // Opening the page brought the stored rotation in line with the chart's.
  bool found = false;
  EXPECT_EQ(Store().GetConfigInt(ConfigKey::kMapRotate, &found), 35999);
  // Gaps: none above the first row, 2 mm above the AIS switch, 1.5 mm above the version row.
  EXPECT_FLOAT_EQ(Normal(kSymbol)->Height(), 40);
  EXPECT_FLOAT_EQ(Switch(kAis)->Height(), 50);
  EXPECT_FLOAT_EQ(Normal(kVersion)->Height(), 47.5f);
  Picture("settings_main_page");
}

TEST_F(SettingsPageTest, ScaleEntriesAreRoundedToOneDecimalAndRefusedOutsideTheRange) {
  struct Case {
    const char* text;
    const char* shown;  // null: refused
  };
  const Case cases[] = {{"5.04", "5.0"}, {"0.04", nullptr}, {"7", nullptr}, {"0.05", "0.1"}, {"-1", nullptr},
                        {"1.25e0", "1.2"}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = Normal(kSymbol)->ValueText;
    ClickRow(kSymbol);
    ASSERT_EQ(Depth(), 1);
    Enter(c.text);
    if (!c.shown) {
      EXPECT_EQ(Depth(), 1);  // the dialog stays with an empty box
      auto* form = static_cast<UI::InputForm*>(window.FindView(UI::InputForm::kViewId));
      EXPECT_FALSE(form->InputValid());
      EXPECT_EQ(Normal(kSymbol)->ValueText, before);
      window.PopForm();
      continue;
    }
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(Normal(kSymbol)->ValueText, c.shown);
    const float v = std::stof(c.shown);
    EXPECT_FLOAT_EQ(GetAppConfig().symbolScale, v);
    EXPECT_FLOAT_EQ(DisplaySettings::Instance().symbolScale, v);
    bool found = false;
    EXPECT_FLOAT_EQ(Store().GetConfigFloat(ConfigKey::kSymbolScale, &found), v);
  }
  // The font scale row goes through the same steps to its own key.
  ClickRow(kFont);
  Enter("2.26");
  EXPECT_EQ(Normal(kFont)->ValueText, "2.3");
  bool found = false;
  EXPECT_FLOAT_EQ(Store().GetConfigFloat(ConfigKey::kFontScale, &found), 2.3f);
}

TEST_F(SettingsPageTest, ScreenSizeChangesThePixelSizeEverywhereAndUnusableSizesAreRefused) {
  Open();
  for (const char* refused : {"0", "-24", "99999"}) {
    SCOPED_TRACE(refused);
    ClickRow(kScreen);
    Enter(refused);
    EXPECT_EQ(Depth(), 1);
    window.PopForm();
  }
  bool found = false;
  Store().GetConfigFloat(ConfigKey::kScreenSize, &found);
  EXPECT_FALSE(found);
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), 0.2f);

  ClickRow(kScreen);
  Enter("24");
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(Normal(kScreen)->ValueText, "24.0英寸");
  EXPECT_FLOAT_EQ(Store().GetConfigFloat(ConfigKey::kScreenSize, &found), 24);
  const float mm = GetAppConfig().mmPerPixel;
  EXPECT_GT(mm, 0);
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), mm);
  EXPECT_FLOAT_EQ(window.GetUnitScale(), mm);
}

TEST_F(SettingsPageTest, SwitchesWriteTheirKeysAndTheSwitchItselfDoesWhatTheRowDoes) {
  Open();
  ClickRow(kMouse);
  EXPECT_TRUE(GetAppConfig().mouseTracking);
  bool found = false;
  EXPECT_TRUE(StoredBool(ConfigKey::kMouseTracking, &found));
  EXPECT_TRUE(Switch(kMouse)->Switch->on);
  ClickSwitchOf(kMouse);
  EXPECT_FALSE(GetAppConfig().mouseTracking);
  EXPECT_FALSE(StoredBool(ConfigKey::kMouseTracking, &found));
  EXPECT_TRUE(found);
  EXPECT_FALSE(Switch(kMouse)->Switch->on);
}

TEST_F(SettingsPageTest, TurningTheAisServiceOffEmptiesTheShipsAndOnDoesNot) {
  ShipStore& store = ShipStore::Instance();
  auto addShip = [&store](uint32_t mmsi) {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(mmsi);
  };
  auto shipCount = [&store] {
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.Ships().size();
  };
  addShip(412000001);
  Open();
  ClickSwitchOf(kAis);
  EXPECT_FALSE(GetAppConfig().aisEnabled);
  bool found = false;
  EXPECT_FALSE(StoredBool(ConfigKey::kAisEnabled, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(shipCount(), 0u);
  addShip(412000002);
  ClickRow(kAis);
  EXPECT_TRUE(GetAppConfig().aisEnabled);
  EXPECT_TRUE(StoredBool(ConfigKey::kAisEnabled, &found));
  EXPECT_EQ(shipCount(), 1u);
  store.Clear();
}

TEST_F(SettingsPageTest, ShipDisplayPageWritesItsKeysAndBackShowsAFreshMainPage) {
  GetAppConfig().labelType = 2;  // stored as anything but 0: shown on
  Open();
  ClickRow(kShips);
  EXPECT_EQ(Title()->Text, "船舶设置");
  EXPECT_TRUE(Title()->ShowBack);
  ASSERT_EQ(Page()->Id(), UI::kSettingsShipPage);
  EXPECT_EQ(settings->PageRoot->PageStack, (std::vector<int32_t>{UI::kSettingsMainPage}));
  EXPECT_TRUE(Switch(kNames)->Switch->on);
  Picture("settings_ship_page");

  struct Case {
    int row;
    const char* key;
    bool AppConfig::*field;
    std::atomic<bool> ShipSettings::*shown;
  };
  for (const Case c : {Case{kVector, ConfigKey::kVecLine, &AppConfig::vecLine, &ShipSettings::vecLine},
                       Case{kTrack, ConfigKey::kPastTrack, &AppConfig::pastTrack, &ShipSettings::pastTrack},
                       Case{kHeading, ConfigKey::kHeadLine, &AppConfig::headLine, &ShipSettings::headLine}}) {
    SCOPED_TRACE(c.key);
    ClickRow(c.row);
    EXPECT_FALSE(GetAppConfig().*c.field);
    EXPECT_FALSE((ShipSettings::Instance().*c.shown).load());  // applied to the ship display
    bool found = false;
    EXPECT_FALSE(StoredBool(c.key, &found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(Switch(c.row)->Switch->on);
  }
  ClickRow(kNames);
  EXPECT_EQ(GetAppConfig().labelType, 0);
  EXPECT_EQ(ShipSettings::Instance().labelType.load(), 0);
  bool found = false;
  EXPECT_FALSE(StoredBool(ConfigKey::kLabelType, &found));
  EXPECT_TRUE(found);
  EXPECT_FALSE(Switch(kNames)->Switch->on);
  ClickRow(kNames);
  EXPECT_EQ(GetAppConfig().labelType, 1);
  EXPECT_TRUE(StoredBool(ConfigKey::kLabelType, &found));

  GetAppConfig().symbolScale = 2.5f;  // changed meanwhile: the main page is built afresh
  ClickPanelView(UI::kFormTitleBackId);
  Settle();
  EXPECT_EQ(Title()->Text, "设置");
  EXPECT_FALSE(Title()->ShowBack);
  EXPECT_EQ(Page()->Id(), UI::kSettingsMainPage);
  EXPECT_TRUE(settings->PageRoot->PageStack.empty());
  EXPECT_EQ(Normal(kSymbol)->ValueText, "2.5");
}

TEST_F(SettingsPageTest, OnlineMapChoiceIsAppliedAndStoredAtEveryPick) {
  Open();
  ClickRow(kOnlineMap);
  auto* form = static_cast<UI::SelectionForm*>(window.FindView(UI::SelectionForm::kViewId));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ListView()->Model().Selected, -1);  // nothing stored: nothing preselected
  form->ListView()->Model().Selected = 1;
  ASSERT_TRUE(form->ListView()->OnSelect);
  form->ListView()->OnSelect();
  bool found = false;
  EXPECT_EQ(Store().GetConfigInt(ConfigKey::kOnlineMap, &found), 1);
  window.CloseModeless(UI::SelectionForm::kViewId);

  ClickRow(kOnlineMap);
  form = static_cast<UI::SelectionForm*>(window.FindView(UI::SelectionForm::kViewId));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ListView()->Model().Selected, 1);
  form->ListView()->Model().Selected = 2;
  form->ListView()->OnSelect();
  EXPECT_EQ(Store().GetConfigInt(ConfigKey::kOnlineMap, &found), 2);
  window.CloseModeless(UI::SelectionForm::kViewId);
}

TEST_F(SettingsPageTest, RowsOpenTheirFormsAndClosingThemRefreshesTheValue) {
  Open();
  ClickRow(kRefresh);
  EXPECT_NE(window.FindView(UI::ServerForm::kViewId), nullptr);
  window.PopForm();
  ClickRow(kAbout);
  auto* about = dynamic_cast<UI::AboutForm*>(window.FindView(UI::kAboutFormId));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Mode, UI::AboutForm::kAbout);
  window.PopForm();
  ClickRow(kVersion);
  EXPECT_EQ(ToastText(), "检测新版本,请稍候");

  ClickRow(kZoom);
  auto* zoom = static_cast<UI::ScaleFactorForm*>(window.FindView(UI::ScaleFactorForm::kViewId));
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(zoom->Slider(), nullptr);
  GetAppConfig().scaleFactor = 2;  // as if the zoom had been applied
  ClickView(zoom, UI::kFormTitleCloseId);
  Settle();
  EXPECT_EQ(Normal(kZoom)->ValueText, "1.0倍");  // the close box does not refresh
  ClickRow(kZoom);
  zoom = static_cast<UI::ScaleFactorForm*>(window.FindView(UI::ScaleFactorForm::kViewId));
  ClickView(zoom, UI::ScaleFactorForm::kCloseId);
  Settle();
  EXPECT_EQ(Normal(kZoom)->ValueText, "2.0倍");

  ClickRow(kRotation);
  auto* rotate = static_cast<UI::RotateForm*>(window.FindView(UI::RotateForm::kViewId));
  ASSERT_NE(rotate, nullptr);
  MainChart().SetRotation(4550);
  ClickView(rotate, UI::RotateForm::kCloseId);
  Settle();
  EXPECT_EQ(Normal(kRotation)->ValueText, "45°");
}

// Ctrl+R, Ctrl+L and Ctrl+/ (and a pinch) turn the chart while the page is open: the row shows the
// angle the chart has now, not the one it had when it was built. The rotation form's slider keeps
// its own value while the form is open.
TEST_F(SettingsPageTest, RotationRowShowsTheChartsAngleAfterATurnElsewhere) {
  MainChart().SetRotation(9000);
  Open();
  EXPECT_EQ(Normal(kRotation)->ValueText, "90°");
  MainChart().SetRotation(0);  // what Ctrl+/ does
  Settle();
  EXPECT_EQ(Normal(kRotation)->ValueText, "0°");

  ClickRow(kRotation);
  auto* rotate = static_cast<UI::RotateForm*>(window.FindView(UI::RotateForm::kViewId));
  ASSERT_NE(rotate, nullptr);
  EXPECT_FLOAT_EQ(rotate->Slider()->GetValue(), 0);
  MainChart().SetRotation(35900);  // Ctrl+R
  Settle();
  EXPECT_FLOAT_EQ(rotate->Slider()->GetValue(), 0);
  // The close box leaves the row showing the chart's angle all the same.
  ClickView(rotate, UI::kFormTitleCloseId);
  Settle();
  EXPECT_EQ(Normal(kRotation)->ValueText, "359°");
}

TEST_F(SettingsPageTest, ToolbarOpensTheSettingsPanelOnceRegistered) {
  UI::RegisterSettings();
  const UI::PanelFactory& factory = UI::GetToolbarServices().settings;
  ASSERT_TRUE(factory);
  uiBlock* panel = factory();
  ASSERT_NE(dynamic_cast<Settings*>(panel), nullptr);
  EXPECT_EQ(panel->TypeId(), UI::kSettingsBlock);
  delete panel;
}

TEST_F(SettingsPageTest, HeightFollowsTheSideShelfAndTheCloseButtonPutsTheRememberedPanelBack) {
  Settings loose;
  EXPECT_FLOAT_EQ(loose.Height(), 500);  // 100 mm outside a shelf
  Open();
  EXPECT_FLOAT_EQ(settings->Height(), 600);
  shelf->SetPanelHeight(-1);
  EXPECT_FLOAT_EQ(settings->Height(), 0);
  shelf->SetPanelHeight(600);
  Settle();
  ClickPanelView(UI::kFormTitleCloseId);
  EXPECT_EQ(shelf->GetModel()->Count(), 0);  // no remembered panel to put back here
}

}  // namespace
}  // namespace Vantir::UiTest
