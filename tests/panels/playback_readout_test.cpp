// The playback ship readout: the exact texts of the dimensions, name, heading and rate of turn,
// course and speed for available and unavailable values, and the block drawn from a real own-ship
// record.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ais/own_ship.h"
#include "panels/playback_readout.h"
#include "render/canvas/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {
namespace {

using UI::ParallelView;

// [age, lon, lat, sog, cog, hdg, rot, source]
std::vector<int32_t> Gps(int32_t sog, int32_t cog, int32_t hdg, int32_t rot, int32_t source = 1, int32_t age = 3) {
  return {age, 121500000, 31200000, sog, cog, hdg, rot, source};
}

TEST(PlaybackReadoutTest, DimensionsInMetresAndTheirPieces) {
  EXPECT_EQ(UI::FormatDimensions(1805, 302, 10500), "180.5 x 30.2 / 10.5");
  EXPECT_EQ(UI::FormatDimensions(0, 0, 0), "0.0 x 0.0 / 0.0");
  EXPECT_EQ(UI::DimensionPieces("180.5 x 30.2 / 10.5"),
            (std::vector<std::string>{"180.5", " x", " 30.2", " /", " 10.5"}));
  EXPECT_EQ(UI::DimensionPieces("180.5"), std::vector<std::string>{"180.5"});
  EXPECT_EQ(UI::ShipNameText(""), "---");
  EXPECT_EQ(UI::ShipNameText("东方之星"), "东方之星");
}

TEST(PlaybackReadoutTest, HeadingAndRateOfTurn) {
  struct Case {
    std::vector<int32_t> gps;
    const char *title, *value, *unit, *rotTitle, *rotValue;
  };
  const Case cases[] = {
      {Gps(0, 0, 0, 0), "HDG(AIS)", "00.0", "°", "ROT(AIS)", "0.0"},
      {Gps(0, 0, 500, 0), "HDG(AIS)", "05.0", "°", "ROT(AIS)", "0.0"},
      {Gps(0, 0, 12340, 300, 2), "HDG(GPS)", "123.4", "°", "ROT(AIS)", "180.0"},
      {Gps(0, 0, 35900, -300, 7), "HDG(---)", "359.0", "°", "ROT(AIS)", "-180.0"},
      {Gps(0, 0, 35901, 6500, 0), "HDG(---)", "---", "", "ROT(AIS)", "3900.0"},
      {Gps(0, 0, 51100, 6501), "HDG(AIS)", "---", "", "ROT(AIS)", "-.-"},
      {Gps(0, 0, 100, -6501, 1, -1), "HDG(AIS)", "01.0", "°", "ROT(---)", "-.-"},  // no valid position
      {{}, "HDG(---)", "---", "", "ROT(---)", "-.-"},                             // no record at all
  };
  for (const Case& c : cases) {
    ParallelView v(0);
    v.left.unit = "stale";
    UI::FillHeadingTurn(c.gps, v);
    EXPECT_EQ(v.left.title, c.title);
    EXPECT_EQ(v.left.value, c.value) << c.title;
    EXPECT_EQ(v.left.unit, c.unit) << c.value;
    EXPECT_EQ(v.right.title, c.rotTitle);
    EXPECT_EQ(v.right.value, c.rotValue) << c.rotTitle;
    EXPECT_TRUE(v.right.arrow);  // the sign shows as a turn arrow
    EXPECT_EQ(ParallelView::SignedValueText(v.right.value, nullptr), c.rotValue);
  }
}

TEST(PlaybackReadoutTest, CourseAndSpeed) {
  struct Case {
    int32_t sog, cog;
    const char *course, *speed;
  };
  const Case cases[] = {
      {5144, 0, "00.0", "10.0"},       // 10 knots
      {0, 35900, "359.0", "0.0"},
      {52576, 9050, "90.5", "102.2"},  // the fastest speed there is
      {52577, 35901, "---", "---"},
      {65535, 36000, "---", "---"},
  };
  for (const Case& c : cases) {
    ParallelView v(1);
    UI::FillCourseSpeed(Gps(c.sog, c.cog, 0, 0), v);
    EXPECT_EQ(v.left.title, "COG");
    EXPECT_EQ(v.left.value, c.course) << c.cog;
    EXPECT_EQ(v.left.unit, "°");
    EXPECT_EQ(v.left.unitPlacement, ParallelView::kUnitTop);
    EXPECT_EQ(v.right.title, "SOG");
    EXPECT_EQ(v.right.value, c.speed) << c.sog;
    EXPECT_EQ(v.right.unit, "节");
    EXPECT_EQ(v.right.unitPlacement, ParallelView::kUnitBottom);
    EXPECT_FALSE(v.right.arrow);
  }
}

// The block as the panel lays it out, 300 px wide, drawn from the own-ship record.
class PlaybackReadoutDrawTest : public WindowTest {
 protected:
  PlaybackReadoutDrawTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
  }
  ~PlaybackReadoutDrawTest() override {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.Reset();
    own.last_name = "---";
    own.source = OwnShip::kSourceNone;
  }
};

TEST_F(PlaybackReadoutDrawTest, TheBlockShowsTheOwnShipRecord) {
  auto* separator = Add<UI::TextView>(RectF{5, 0, 295, 5});
  auto* name = Add<UI::TextView>(RectF{0, 15, 300, 45});
  auto* dims = Add<UI::TextView>(RectF{5, 45, 295, 85});
  auto* hdg = Add<ParallelView>(RectF{5, 85, 295, 185}, nullptr, 220);
  auto* cog = Add<ParallelView>(RectF{5, 185, 295, 285}, nullptr, 221);
  UI::InstallSeparatorDraw(separator);
  UI::InstallShipNameDraw(name);
  UI::InstallDimensionsDraw(dims);
  UI::InstallHeadingTurnDraw(hdg);
  UI::InstallCourseSpeedDraw(cog);
  ASSERT_EQ(window.Layout(), 0);

  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_EQ(name->Text, "---");  // an empty record has no name
  EXPECT_EQ(name->TextColor, UiPalette::white);
  EXPECT_TRUE(dims->Text.empty());  // the dimensions are drawn piece by piece, not as the label's text
  EXPECT_EQ(hdg->right.title, "ROT(---)");  // no valid position
  EXPECT_EQ(cog->right.value, "0.0");
  // The separator is a grey line along the bottom edge of its view (the half inside the view's
  // clip shows), and nothing above it.
  const Color line = img.At(150, 4);
  EXPECT_LT(line.r, 250);
  EXPECT_EQ(line.r, line.b);
  EXPECT_EQ(img.At(150, 1), (Color{255, 255, 255, 255}));

  {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.source = OwnShip::kSourceAis;
    ShipRecord& r = own.record;
    std::snprintf(r.name, sizeof r.name, "%s", "COSCO TAIHU");
    r.length = 1805;
    r.width = 302;
    r.draught = 10500;
    r.lon = 121500000;
    r.lat = 31200000;
    r.hdg = 9000;
    r.cog = 9150;
    r.sog = 5144;
    r.rot = -300;
  }
  CanvasImage again(800, 600);
  window.Paint(&again.canvas);
  EXPECT_EQ(name->Text, "COSCO TAIHU");
  EXPECT_EQ(hdg->left.value, "90.0");
  EXPECT_EQ(hdg->right.value, "-180.0");
  EXPECT_EQ(cog->left.value, "91.5");
  EXPECT_EQ(cog->right.value, "10.0");

  EXPECT_TRUE(UiTest::WritePicture(window, "playback_readout", 400, 300, Color{75, 73, 59, 255}));
}

}  // namespace
}  // namespace Vantir::UiTest
