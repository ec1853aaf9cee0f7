// Focused areas: the stored list byte for byte, its reading (round trip, damaged input), the one-write
// save, and the focused-areas form in a root window: collapsed while empty, shown on a change,
// picking a row jumps the chart and shows the delete sign, deleting removes by name and stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "panels/focused_area_store.h"
#include "panels/focused_areas.h"
#include "render/frame/chart.h"
#include "services/engine_geodesy.h"
#include "tests/panels/panels_fixture.h"

namespace Vantir::PanelTest {
namespace {

using OP::AreaItem;

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += char(v);
  return s;
}

// A configuration store in a temporary folder for the life of the test.
class ConfigStore {
 public:
  ConfigStore() {
    dir_ = std::filesystem::temp_directory_path() / ("corvane_panels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    EXPECT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
  }
  ~ConfigStore() {
    GetConfigDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string StoredList() {
    std::vector<uint8_t> bytes;
    bool found = false;
    GetConfigDb().GetConfigBlob(ConfigKey::kFocusedArea, bytes, &found);
    EXPECT_TRUE(found);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  std::filesystem::path dir_;
};

const std::vector<AreaItem> kTwoAreas = {{"港口", 121.5, 31.25, 50000.0, 4500}, {"A", -70.0, 0.0, 1e6, 35999}};

TEST(FocusedAreaStore, PacksTheListAsArraysOfFiveInTheirShortestForms) {
  const std::string expected =
      Bytes({0x92, 0x95, 0xa6, 0xe6, 0xb8, 0xaf, 0xe5, 0x8f, 0xa3}) +
      Bytes({0xcb, 0x40, 0x5e, 0x60, 0, 0, 0, 0, 0, 0xcb, 0x40, 0x3f, 0x40, 0, 0, 0, 0, 0}) +
      Bytes({0xcb, 0x40, 0xe8, 0x6a, 0, 0, 0, 0, 0, 0xcd, 0x11, 0x94}) + Bytes({0x95, 0xa1, 'A'}) +
      Bytes({0xcb, 0xc0, 0x51, 0x80, 0, 0, 0, 0, 0, 0xcb, 0, 0, 0, 0, 0, 0, 0, 0}) +
      Bytes({0xcb, 0x41, 0x2e, 0x84, 0x80, 0, 0, 0, 0, 0xcd, 0x8c, 0x9f});
  EXPECT_EQ(PackFocusedAreas(kTwoAreas), expected);
  EXPECT_EQ(PackFocusedAreas({}), Bytes({0x90}));
  EXPECT_EQ(PackFocusedAreas({{"x", 0, 0, 0, 0}}).back(), char(0x00));    // rotation 0: positive fixint
  EXPECT_EQ(PackFocusedAreas({{"x", 0, 0, 0, -5}}).back(), char(0xfb));   // negative fixint
}

TEST(FocusedAreaStore, ReadsBackWhatItWroteAndRefusesDamage) {
  const std::string good = PackFocusedAreas(kTwoAreas);
  std::vector<AreaItem> read;
  ASSERT_TRUE(UnpackFocusedAreas(reinterpret_cast<const uint8_t*>(good.data()), good.size(), &read));
  EXPECT_EQ(read, kTwoAreas);

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case damaged[] = {
      {"empty", ""},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"bytes left over", good + Bytes({0x00})},
      {"a count the bytes cannot back", Bytes({0xdd, 0x7f, 0xff, 0xff, 0xff, 0x95})},
      {"four fields", Bytes({0x91, 0x94, 0xa1, 'x', 0x00, 0x00, 0x00})},
      {"name not a text", Bytes({0x91, 0x95, 0x01, 0x00, 0x00, 0x00, 0x00})},
      {"rotation not an integer", Bytes({0x91, 0x95, 0xa1, 'x', 0x00, 0x00, 0x00, 0xa1, 'y'})},
      {"not an array", Bytes({0xa1, 'x'})},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.what);
    read = kTwoAreas;
    EXPECT_FALSE(UnpackFocusedAreas(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &read));
    EXPECT_TRUE(read.empty());
  }
}

// A stored list of about 100 KB of the smallest areas (an empty name, four one-byte numbers) holds
// a few bytes per byte read, not the doubling room of a list grown area by area.
TEST(FocusedAreaStore, AListHoldsAFewBytesPerByteRead) {
  constexpr uint16_t kAreas = (1u << 14) + 1;  // one more than a power of two
  std::string bytes = Bytes({0xdc, kAreas >> 8, kAreas & 0xff});
  for (uint16_t i = 0; i < kAreas; ++i) bytes += Bytes({0x95, 0xa0, 0x00, 0x00, 0x00, 0x00});
  std::vector<AreaItem> read;
  ASSERT_TRUE(UnpackFocusedAreas(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &read));
  ASSERT_EQ(read.size(), kAreas);
  EXPECT_LE(double(read.capacity() * sizeof(AreaItem)) / double(bytes.size()), 12.0);
}

TEST(FocusedAreaStore, SaveWritesTheWholeListOnceAndFailsWithTheStoreClosed) {
  FocusedAreas() = kTwoAreas;
  EXPECT_FALSE(SaveFocusedAreas());  // no store open
  {
    ConfigStore store;
    ASSERT_TRUE(SaveFocusedAreas());
    EXPECT_EQ(store.StoredList(), PackFocusedAreas(kTwoAreas));
    FocusedAreas().clear();
    ASSERT_TRUE(SaveFocusedAreas());
    EXPECT_EQ(store.StoredList(), Bytes({0x90}));
  }
  FocusedAreas().clear();
}

class FocusedAreaFormTest : public PanelWindowTest {
 protected:
  void SetUp() override {
    FocusedAreas().clear();
    FocusedAreasChanged() = nullptr;
    MainChart().SetSize(800, 600);
    // The application title bar the form hangs from.
    auto* title = new uiView(312);
    UiTest::PlaceAt(title, RectF{500, 0, 800, 40});
    window.Root()->AddChild(title);
    form = new UI::FocusedArea;
    form->Build();
    window.AddView(form);
    window.Layout();
    form->Reload();
    window.Layout();
    Tick();
  }
  void TearDown() override { FocusedAreas().clear(); }

  RectF RowRect(int32_t i) {
    UI::FocusedAreaList* list = form->List();
    const RectF f = list->Frame();
    const PointF o = list->GetPack()->offset;
    const float top = o.y + f.top + list->ItemOffset(i);
    return RectF{o.x + f.left, top, o.x + f.right, top + 50};
  }
  PointF DeleteSign() { return PointF{form->Frame().left + 25, form->Frame().top + 25}; }

  UI::FocusedArea* form = nullptr;
};

TEST_F(FocusedAreaFormTest, CollapsedWhileEmptyAndShownBesideTheTitleBarOnAChange) {
  EXPECT_EQ(form->visibility, uiView::kCollapsed);
  FocusedAreas() = kTwoAreas;
  ASSERT_TRUE(FocusedAreasChanged());
  FocusedAreasChanged()();
  window.Layout();
  EXPECT_EQ(form->visibility, uiView::kShown);
  EXPECT_EQ(form->List()->GetItemCount(), 2);
  // Right edge 5 mm left of the title bar, top 5 mm below it; 50 x 60 mm.
  EXPECT_NEAR(form->Frame().right, 475, 0.01);
  EXPECT_NEAR(form->Frame().top, 65, 0.01);
  EXPECT_NEAR(form->Frame().Width(), 250, 0.01);
  EXPECT_NEAR(form->Frame().Height(), 300, 0.01);
  EXPECT_NEAR(form->List()->ContentLength(), 100, 0.01);  // 10 mm rows
}

TEST_F(FocusedAreaFormTest, PickingJumpsTheChartAndDeletingRemovesByNameAndStores) {
  ConfigStore store;
  FocusedAreas() = {{"港口", 121.5, 31.25, 50000.0, 4500}, {"外海", 123.0, 30.0, 200000.0, 0}};
  FocusedAreasChanged()();
  window.Layout();
  Tick();

  // The delete sign does nothing before a pick.
  Click(DeleteSign().x, DeleteSign().y);
  EXPECT_EQ(FocusedAreas().size(), 2u);

  for (int row : {1, 0}) {
    SCOPED_TRACE(row);
    const AreaItem& area = FocusedAreas()[size_t(row)];
    const RectF r = RowRect(row);
    Click(r.left + 20, (r.top + r.bottom) / 2);
    EXPECT_EQ(form->List()->Model().selectedRow, row);
    EXPECT_TRUE(form->AreaPicked());
    const Viewport& v = MainChart().SyncViewport();
    double x = 0, y = 0;
    EngineMercator().Forward(area.lon, area.lat, &x, &y);
    EXPECT_NEAR(v.GetCenter(false).x, x, 1);
    EXPECT_NEAR(v.GetCenter(false).y, y, 1);
    EXPECT_EQ(v.GetRotation(), area.rotation);
    EXPECT_NEAR(v.ScaleDenominatorAt(x, y, EngineMercator(), 0.2f) / area.scale, 1.0, 1e-3);
  }
  const Color sign = PixelAt(DeleteSign().x, DeleteSign().y);
  EXPECT_GT(sign.r + sign.g + sign.b, 600);  // the white minus sign
  Picture("focused_areas");

  Click(DeleteSign().x, DeleteSign().y);
  ASSERT_EQ(FocusedAreas().size(), 1u);
  EXPECT_EQ(FocusedAreas()[0].name, "外海");
  EXPECT_FALSE(form->AreaPicked());
  EXPECT_EQ(form->List()->Model().selectedRow, -1);
  EXPECT_EQ(store.StoredList(), PackFocusedAreas(FocusedAreas()));
  Click(DeleteSign().x, DeleteSign().y);  // nothing picked again
  EXPECT_EQ(FocusedAreas().size(), 1u);

  const RectF r = RowRect(0);
  Click(r.left + 20, (r.top + r.bottom) / 2);
  Click(DeleteSign().x, DeleteSign().y);
  EXPECT_TRUE(FocusedAreas().empty());
  EXPECT_EQ(form->visibility, uiView::kCollapsed);
  EXPECT_EQ(store.StoredList(), Bytes({0x90}));
}

}  // namespace
}  // namespace Vantir::PanelTest
