// The ship filter panel on a side shelf: where its groups come from, the switches and group buttons
// writing the style table, the stored "ShipFilter" blob byte for byte, the colour choosers (their
// first colour, stepping round the ring, colours of fewer than three bytes), and a store that is not
// open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "net/service_config.h"
#include "panels/color_list.h"
#include "panels/ship_filter_panel.h"
#include "panels/ship_filter_rows.h"
#include "tests/panels/panel_fixture.h"
#include "tests/services/services_test_env.h"
#include "ui/widgets/switch_view.h"
#include "ui/widgets/text_view.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UiTest {
namespace {

using UI::BkGroupItem;
using UI::BkShipSetting;
using UI::BkShipSettingItem;

ShipItem Type(std::string name, uint8_t code, std::string color, bool visible = true) {
  ShipItem item;
  item.name = std::move(name);
  item.code = code;
  item.color = std::move(color);
  item.visible = visible;
  return item;
}

// Three colour bytes (a literal would stop at the first zero byte).
std::string Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

class ShipFilterPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env.Start());
    savedTypes_ = GetServiceConfig().shipTypes;
    GetServiceConfig().shipTypes = {
        {"货船", {Type("Cargo", 70, Rgb(255, 0, 0), false), Type("Tanker", 200, Rgb(0, 128, 0))}},
        {"空", {}},
        {"其他", {Type("Fishing", 30, "\x01\x02"), Type("Tug", 52, "")}},
    };
    GetAppConfig().shipFilter.clear();
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyles().clear();
  }
  void TearDown() override {
    window.RemoveView(0, true);
    GetServiceConfig().shipTypes = savedTypes_;
    GetAppConfig().shipFilter.clear();
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyles().clear();
  }

  BkShipSetting* OpenPanel() {
    auto* panel = Open(new BkShipSetting);
    Tick();  // the choosers find their colours on their first tick in the window
    return panel;
  }
  static uiView* RowAt(BkShipSetting* panel, int32_t i) { return panel->List()->ItemViews(i).front(); }
  static BkShipSettingItem* TypeRow(BkShipSetting* panel, int32_t i) {
    return dynamic_cast<BkShipSettingItem*>(RowAt(panel, i));
  }
  static BkGroupItem* Header(BkShipSetting* panel, int32_t i) { return dynamic_cast<BkGroupItem*>(RowAt(panel, i)); }
  static ShipItem Style(uint8_t code) {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    return ShipTypeStyles().at(code);
  }
  static std::string Stored() {
    std::vector<uint8_t> bytes;
    GetConfigDb().GetConfigBlob("ShipFilter", bytes);
    return Hex(bytes);
  }
  // Scrolls the list so that row i shows and clicks the view of that row.
  void ClickIn(BkShipSetting* panel, int32_t row, uiView* v) {
    panel->List()->SetScrollOffset(panel->List()->ItemOffset(row), true);
    Tick();
    ClickOn(v);
  }

  ServicesTestEnv env;

 private:
  std::vector<ShipTypeGroup> savedTypes_;
};

// "货船" [Cargo ff0000 70], [Tanker 008000 200]; "空" []; "其他" [Fishing 0102 30], [Tug (none) 52];
// everything visible but Cargo, which is as given.
std::string ExpectedBlob(bool cargoVisible) {
  return std::string("93") +                                                  // three groups
         "92" "a6e8b4a7e888b9" "92" +                                          // "货船", two types
         "94" "a543617267 6f" "c403ff0000" "46" + (cargoVisible ? "c3" : "c2") +  // Cargo, code 70
         "94" "a654616e6b6572" "c403008000" "ccc8" "c3" +                        // Tanker, code 200
         "92" "a3e7a9ba" "90" +                                                // "空", no types
         "92" "a6e585b6e4bb96" "92" +                                          // "其他", two types
         "94" "a746697368696e67" "c4020102" "1e" "c3" +                        // Fishing: two bytes
         "94" "a3547567" "c400" "34" "c3";                                     // Tug
}

std::string NoSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

TEST_F(ShipFilterPanelTest, WithoutAStoredFilterTheServiceTypesAreListedVisibleAndWrittenToTheTable) {
  BkShipSetting* panel = OpenPanel();
  ASSERT_EQ(panel->List()->items.size(), 7u);
  const int32_t kinds[] = {UI::kGroupRowType, UI::kTypeRowType, UI::kTypeRowType, UI::kGroupRowType,
                           UI::kGroupRowType, UI::kTypeRowType, UI::kTypeRowType};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(RowAt(panel, i)->properties["type"], kinds[i]) << i;
  EXPECT_EQ(Header(panel, 3)->GroupName(), "空");
  EXPECT_TRUE(TypeRow(panel, 1)->GetItem().visible);
  EXPECT_TRUE(TypeRow(panel, 1)->Switch()->on);
  EXPECT_TRUE(Style(70).visible);
  EXPECT_EQ(Style(200).name, "Tanker");
  EXPECT_EQ(Style(52).name, "Tug");
  EXPECT_EQ(Stored(), "") << "opening the panel stores nothing";
  // Header slots are 8 mm, type slots 10 mm with the row 0.2 mm below the slot's top.
  EXPECT_NEAR(panel->List()->ItemOffset(2) - panel->List()->ItemOffset(1), 50, 0.01);
  EXPECT_NEAR(InWindow(RowAt(panel, 1)).top - InWindow(RowAt(panel, 0)).bottom, 1, 0.01);
  Picture("ship_filter");

  // Switching Cargo off: the table at once, and the whole list stored in one blob.
  ClickOn(TypeRow(panel, 1)->Switch());
  EXPECT_FALSE(TypeRow(panel, 1)->Switch()->on);
  EXPECT_FALSE(Style(70).visible);
  EXPECT_EQ(Stored(), NoSpaces(ExpectedBlob(false)));
  EXPECT_EQ(Hex(GetAppConfig().shipFilter), Stored());
  ClickOn(TypeRow(panel, 1)->Switch());
  EXPECT_EQ(Stored(), NoSpaces(ExpectedBlob(true)));
}

TEST_F(ShipFilterPanelTest, GroupButtonsInvertThenShowTheWholeGroup) {
  BkShipSetting* panel = OpenPanel();
  auto* button = Header(panel, 0)->Button();
  auto label = [&] { return std::get<std::string>(button->text); };
  EXPECT_EQ(label(), "反选");

  // Both visible: "反选" hides both, "全选" shows both again.
  ClickOn(button);
  EXPECT_EQ(label(), "全选");
  EXPECT_FALSE(Style(70).visible);
  EXPECT_FALSE(Style(200).visible);
  EXPECT_FALSE(TypeRow(panel, 2)->Switch()->on);
  EXPECT_TRUE(Style(30).visible) << "the next group is left alone";
  ClickOn(button);
  EXPECT_EQ(label(), "反选");
  EXPECT_TRUE(Style(70).visible && Style(200).visible);

  // One hidden, one visible: "反选" swaps them, then "全选" shows both.
  ClickOn(TypeRow(panel, 1)->Switch());
  ClickOn(button);
  EXPECT_TRUE(Style(70).visible);
  EXPECT_FALSE(Style(200).visible);
  ClickOn(button);
  EXPECT_TRUE(Style(70).visible && Style(200).visible);
  EXPECT_EQ(Stored(), NoSpaces(ExpectedBlob(true)));

  // The empty group's button changes nothing but its label (and stores the list).
  ClickIn(panel, 3, Header(panel, 3)->Button());
  EXPECT_TRUE(Style(70).visible && Style(30).visible);
}

TEST_F(ShipFilterPanelTest, ChoosersStartAtTheTypesColourAndStepRoundTheRing) {
  BkShipSetting* panel = OpenPanel();
  UI::ColorList* cargo = TypeRow(panel, 1)->Chooser();
  UI::ColorList* tanker = TypeRow(panel, 2)->Chooser();
  ASSERT_TRUE(TypeRow(panel, 1)->ChooserInitialised());
  EXPECT_EQ(cargo->Model().SelectedColor(), (Color{255, 0, 0, 255}));
  EXPECT_EQ(tanker->Model().SelectedColor(), (Color{0, 128, 0, 255}));
  EXPECT_EQ(tanker->CurrentIndex(), 7u);

  // A click steps to the next colour over half a second; the type takes its bytes at once.
  ClickOn(tanker);
  EXPECT_EQ(Style(200).color, Rgb(35, 111, 179));
  for (int i = 0; i < 60 && tanker->IsScrollAnimating(); ++i) Tick(10);
  EXPECT_EQ(tanker->Model().SelectedColor(), (Color{35, 111, 179, 255}));
  ClickOn(tanker);
  for (int i = 0; i < 60 && tanker->IsScrollAnimating(); ++i) Tick(10);
  ClickOn(tanker);
  for (int i = 0; i < 60 && tanker->IsScrollAnimating(); ++i) Tick(10);
  ClickOn(tanker);
  for (int i = 0; i < 60 && tanker->IsScrollAnimating(); ++i) Tick(10);
  EXPECT_EQ(tanker->Model().SelectedColor(), (Color{166, 202, 240, 255}));
  // After the last colour comes the first.
  ClickOn(tanker);
  EXPECT_EQ(Style(200).color, Rgb(255, 0, 0));
  for (int i = 0; i < 60 && tanker->IsScrollAnimating(); ++i) Tick(10);
  EXPECT_EQ(tanker->CurrentIndex(), 0u);
  EXPECT_EQ(tanker->Model().SelectedColor(), (Color{255, 0, 0, 255}));

  // Two colour bytes or none: the chooser selects nothing and stands on its first colour.
  for (int32_t row : {5, 6}) {
    SCOPED_TRACE(row);
    panel->List()->SetScrollOffset(panel->List()->ItemOffset(row), true);
    Tick();
    Tick();
    EXPECT_TRUE(TypeRow(panel, row)->ChooserInitialised());
    EXPECT_EQ(TypeRow(panel, row)->Chooser()->Model().SelectedIndex(), -1);
    EXPECT_EQ(TypeRow(panel, row)->Chooser()->CurrentIndex(), 0u);
  }
}

// Cargo ships drawn sea green on the chart show a sea-green swatch, not the chooser's first colour;
// the first click steps from it to that first colour.
TEST_F(ShipFilterPanelTest, ATypeColouredOutsideTheChooserShowsItsOwnColour) {
  GetServiceConfig().shipTypes = {
      {"货船", {Type("Cargo", 70, Rgb(0x2e, 0x8b, 0x57)), Type("Tanker", 80, Rgb(0, 0, 255))}}};
  BkShipSetting* panel = OpenPanel();
  BkShipSettingItem* cargo = TypeRow(panel, 1);
  BkShipSettingItem* tanker = TypeRow(panel, 2);
  ASSERT_TRUE(cargo->ChooserInitialised());
  ASSERT_TRUE(tanker->ChooserInitialised());
  const auto swatch = [this](BkShipSettingItem* row) {
    const RectF r = InWindow(row->Chooser());
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(int(r.left + r.Width() / 2), int(r.top + r.Height() / 2));
  };
  EXPECT_TRUE(cargo->OwnColourShown());
  EXPECT_EQ(swatch(cargo), (Color{0x2e, 0x8b, 0x57, 255}));
  EXPECT_FALSE(tanker->OwnColourShown());
  EXPECT_EQ(swatch(tanker), (Color{0, 0, 255, 255}));
  Picture("ship_filter_own_colours");

  ClickOn(cargo->Chooser());
  for (int i = 0; i < 60 && cargo->Chooser()->IsScrollAnimating(); ++i) Tick(10);
  EXPECT_FALSE(cargo->OwnColourShown());
  EXPECT_EQ(Style(70).color, Rgb(255, 0, 0));
  EXPECT_EQ(swatch(cargo), (Color{255, 0, 0, 255}));
  ClickOn(cargo->Chooser());
  for (int i = 0; i < 60 && cargo->Chooser()->IsScrollAnimating(); ++i) Tick(10);
  EXPECT_EQ(Style(70).color, Rgb(0, 255, 0));
}

TEST_F(ShipFilterPanelTest, AStoredFilterIsWhereThePanelAndTheProgramStart) {
  GetAppConfig().shipFilter = PackShipTypeGroups({{"仅此", {Type("Pilot", 50, Rgb(0, 0, 255), false)}}});
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyleAt(70) = Type("Cargo", 70, "");
  }
  ApplyStoredShipFilter();
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    EXPECT_EQ(ShipTypeStyles().size(), 1u) << "the stored filter replaces the whole table";
    EXPECT_FALSE(ShipTypeStyles().at(50).visible);
  }
  BkShipSetting* panel = OpenPanel();
  ASSERT_EQ(panel->List()->items.size(), 2u);
  EXPECT_EQ(TypeRow(panel, 1)->GetItem().name, "Pilot");
  EXPECT_FALSE(TypeRow(panel, 1)->Switch()->on);
  EXPECT_EQ(TypeRow(panel, 1)->Chooser()->Model().SelectedColor(), (Color{0, 0, 255, 255}));

  // A damaged stored filter is no filter: the table stays, the panel takes the service's types.
  window.RemoveView(0, true);
  GetAppConfig().shipFilter = {0x91, 0x92, 0xa1};
  ApplyStoredShipFilter();
  EXPECT_TRUE(Style(50).name == "Pilot");
  shelf = Add<uiShelf>(kShelfRect);
  window.Layout();
  EXPECT_EQ(OpenPanel()->List()->items.size(), 7u);
}

TEST_F(ShipFilterPanelTest, WithoutAStoreTheTableStillChangesButNothingIsKept) {
  BkShipSetting* panel = OpenPanel();
  ClickOn(TypeRow(panel, 1)->Switch());
  const std::vector<uint8_t> kept = GetAppConfig().shipFilter;
  GetConfigDb().Close();
  ClickOn(TypeRow(panel, 2)->Switch());
  EXPECT_FALSE(Style(200).visible);
  EXPECT_EQ(GetAppConfig().shipFilter, kept);
  EXPECT_FALSE(UI::SaveShipFilter(*panel));
}

}  // namespace
}  // namespace Vantir::UiTest
