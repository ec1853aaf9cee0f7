// The save-focused-area form in a root window: its views, refusing an empty or a used name (case
// and blanks count), saving the current view (centre, scale at the centre, rotation) in one write
// with the change announced and the form closed, and telling the operator when it is not stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "panels/focused_area_store.h"
#include "panels/region_saver.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/engine_geodesy.h"
#include "tests/panels/panels_fixture.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/text_view.h"

namespace Vantir::PanelTest {
namespace {

using UI::RegionSaver;

class RegionSaverTest : public PanelWindowTest {
 protected:
  void SetUp() override {
    FocusedAreas().clear();
    changes = 0;
    FocusedAreasChanged() = [this] { ++changes; };
    dir = std::filesystem::temp_directory_path() / ("corvane_saver_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Chart& chart = MainChart();
    chart.SetSize(800, 600);
    double x = 0, y = 0;
    EngineMercator().Forward(121.5, 31.25, &x, &y);
    chart.SetRotation(0);
    chart.CenterOn(x, y, false);
    chart.SetScaleDenominator(50000);
    chart.SetRotation(4500);
  }
  void TearDown() override {
    FocusedAreasChanged() = nullptr;
    FocusedAreas().clear();
    GetConfigDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  RegionSaver* Open() {
    auto* saver = new RegionSaver;
    window.ShowModeless(saver, true);
    saver->Build();
    window.Layout();
    Tick();
    return saver;
  }
  PointF CentreOf(uiView* v) {
    const PointF o = v->GetPack()->offset;
    return PointF{o.x + (v->Frame().left + v->Frame().right) / 2, o.y + (v->Frame().top + v->Frame().bottom) / 2};
  }
  // Types the name and presses "确定"; true when the form closed.
  bool SaveAs(const std::string& name) {
    RegionSaver* saver = static_cast<RegionSaver*>(window.FindView(UI::kRegionSaverViewId));
    if (!saver) saver = Open();
    saver->NameEdit->SetText(name);
    const PointF ok = CentreOf(saver->OkButton);
    Click(ok.x, ok.y);
    Tick();
    return window.FindView(UI::kRegionSaverViewId) == nullptr;
  }
  std::string StoredList() {
    std::vector<uint8_t> bytes;
    GetConfigDb().GetConfigBlob(ConfigKey::kFocusedArea, bytes);
    return std::string(bytes.begin(), bytes.end());
  }

  int changes = 0;
  std::filesystem::path dir;
};

TEST_F(RegionSaverTest, ViewsSitInTheCentredFormAndBuildAgainKeepsTheName) {
  RegionSaver* saver = Open();
  EXPECT_NEAR(saver->Frame().Width(), 300, 0.01);  // 60 x 24 mm
  EXPECT_NEAR(saver->Frame().Height(), 120, 0.01);
  EXPECT_NEAR((saver->Frame().left + saver->Frame().right) / 2, 400, 0.01);
  EXPECT_NEAR((saver->Frame().top + saver->Frame().bottom) / 2, 300, 0.01);
  EXPECT_NEAR(saver->NameLabel->Frame().left, 20, 0.01);
  EXPECT_NEAR(saver->NameEdit->Frame().left, saver->NameLabel->Frame().right + 20, 0.01);
  EXPECT_NEAR(saver->NameEdit->Frame().right, 280, 0.01);
  EXPECT_NEAR(saver->OkButton->Frame().right, saver->CancelButton->Frame().left, 0.01);
  EXPECT_NEAR(saver->OkButton->Frame().bottom, 120, 0.01);

  saver->NameEdit->SetText("半截");
  uiEditView* edit = saver->NameEdit;
  saver->Build();
  EXPECT_EQ(saver->NameEdit, edit);
  EXPECT_EQ(saver->NameEdit->Text(), "半截");
  Picture("region_saver");

  const PointF cancel = CentreOf(saver->CancelButton);
  Click(cancel.x, cancel.y);
  EXPECT_EQ(window.FindView(UI::kRegionSaverViewId), nullptr);
  EXPECT_TRUE(FocusedAreas().empty());
}

TEST_F(RegionSaverTest, SavesTheCurrentViewInOneWriteAnnouncesAndCloses) {
  ASSERT_TRUE(GetConfigDb().OpenConfig((dir / "config.db").string()));
  ASSERT_TRUE(SaveAs("港口"));
  ASSERT_EQ(FocusedAreas().size(), 1u);
  const OP::AreaItem& area = FocusedAreas()[0];
  EXPECT_EQ(area.name, "港口");
  EXPECT_EQ(area.rotation, 4500);
  EXPECT_NEAR(area.scale, 50000, 0.5);
  const PointD centre = MainChart().SyncViewport().GetCenter(false);
  double lon = 0, lat = 0;
  EngineMercator().Inverse(centre.x, centre.y, &lon, &lat);
  EXPECT_DOUBLE_EQ(area.lon, lon);
  EXPECT_DOUBLE_EQ(area.lat, lat);
  EXPECT_NEAR(area.lon, 121.5, 1e-4);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(StoredList(), PackFocusedAreas(FocusedAreas()));
  EXPECT_EQ(ShownToast(), "");

  // Names differing in letter case, or made of blanks, are new names.
  ASSERT_TRUE(SaveAs("Dock"));
  ASSERT_TRUE(SaveAs("dock"));
  ASSERT_TRUE(SaveAs("  "));
  ASSERT_EQ(FocusedAreas().size(), 4u);
  EXPECT_EQ(FocusedAreas()[3].name, "  ");
  EXPECT_EQ(StoredList(), PackFocusedAreas(FocusedAreas()));
}

TEST_F(RegionSaverTest, EmptyAndUsedNamesAreRefusedAndTheFormStays) {
  FocusedAreas().push_back({"港口", 1, 2, 3, 4});
  struct Case {
    const char* name;
    const char* toast;
  };
  for (const Case c : {Case{"", UI::kNameEmptyText}, Case{"港口", UI::kNameTakenText}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(SaveAs(c.name));
    EXPECT_EQ(ShownToast(), c.toast);
    EXPECT_EQ(FocusedAreas().size(), 1u);
    Tick(3100);
  }
  EXPECT_EQ(changes, 0);
}

TEST_F(RegionSaverTest, AnAreaThatCannotBeStoredIsSaidAndStillListed) {
  // No configuration store: the area is kept for this run, the operator is told, the list shown.
  ASSERT_TRUE(SaveAs("港口"));
  EXPECT_EQ(ShownToast(), kFocusedAreasNotSavedText);
  EXPECT_EQ(FocusedAreas().size(), 1u);
  EXPECT_EQ(changes, 1);
  Tick(3100);
  EXPECT_FALSE(SaveAs("港口"));  // the same name, even unsaved, is taken
  EXPECT_EQ(ShownToast(), UI::kNameTakenText);
}

}  // namespace
}  // namespace Vantir::PanelTest
