// The settings rows in a shelf: the gap band left unpainted, fills and the mark bar in the row
// area, texts sized from the row area and cut at their rectangles, the chevron moving the value
// and the switch row's label, nothing drawn for an empty frame, double clicks swallowed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "tests/support/colours.h"
#include "ui/forms/settings_rows.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir::UiTest {
namespace {

using UI::StNormalItem;
using UI::StSwitchItem;

using TestSupport::kWhite;
constexpr Color kBack{20, 40, 60, 255};
constexpr Color kMark{230, 30, 30, 255};
constexpr Color kHover{0, 160, 0, 255};
constexpr Color kLight{250, 250, 250, 255};

// Shelf at x 100..500 (400 px = 80 mm at 0.2 mm a pixel), top 50.
class SettingsRowsTest : public WindowTest {
 protected:
  ~SettingsRowsTest() override { window.RemoveView(0, true); }

  uiShelf* AddShelf() {
    shelf = Add<uiShelf>(RectF{100, 50, 500, 550});
    return shelf;
  }
  void Show() {
    window.Layout();
    shelf->Reload();
    window.Layout();
    Tick();
  }
  void Paint(CanvasImage& img) { window.Paint(&img.canvas); }
  // How many pixels in the rectangle are lighter than 200 in all channels (text of the rows).
  static int LightPixels(CanvasImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Color c = img.At(x, y);
        n += c.r > 150 && c.g > 150 && c.b > 150;
      }
    }
    return n;
  }
  // Leftmost column in [x0, x1) with light pixels in rows y0..y1; -1 when none.
  static int FirstLightColumn(CanvasImage& img, int x0, int x1, int y0, int y1, bool fromRight = false) {
    for (int i = 0; i < x1 - x0; ++i) {
      const int x = fromRight ? x1 - 1 - i : x0 + i;
      if (LightPixels(img, x, y0, x + 1, y1) > 0) return x;
    }
    return -1;
  }
  void Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name));
  }

  uiShelf* shelf = nullptr;
};

TEST_F(SettingsRowsTest, HeightIsTheRowAreaPlusTheGapWithEightMillimetresByDefault) {
  StNormalItem normal;
  StSwitchItem withSwitch;
  EXPECT_FLOAT_EQ(normal.Height(), 40);  // 8 mm
  EXPECT_FLOAT_EQ(withSwitch.Height(), 40);
  normal.Gap = 3;
  EXPECT_FLOAT_EQ(normal.Height(), 43);
  normal.RowHeight = 55;
  EXPECT_FLOAT_EQ(normal.Height(), 58);
  normal.RowHeight = -1;
  EXPECT_FLOAT_EQ(normal.Height(), 43);
  EXPECT_EQ(normal.TypeId(), 0);
  EXPECT_FLOAT_EQ(normal.Width(), 0);  // in no shelf
  EXPECT_EQ(withSwitch.Switch->Id(), StSwitchItem::kSwitchId);
}

TEST_F(SettingsRowsTest, GapStaysUnpaintedAndEverythingElseIsPlacedInTheRowAreaBelowIt) {
  AddShelf();
  auto* row = new StNormalItem;
  row->Gap = 20;
  row->RowHeight = 60;
  row->BackColor = kBack;
  row->MarkColor = kMark;
  row->LabelText = "WWWW";
  row->LabelColor = kLight;
  row->ValueText = "MMMM";
  row->ValueColor = kLight;
  ASSERT_TRUE(shelf->GetModel()->Append(row));
  Show();
  EXPECT_FLOAT_EQ(row->Width(), 400);

  CanvasImage img(800, 600);
  Paint(img);
  EXPECT_EQ(img.At(300, 60), kWhite);          // the gap band (50..70)
  EXPECT_EQ(img.At(300, 72), kBack);           // the row area (70..130)
  EXPECT_EQ(img.At(102, 100), kMark);          // the 1 mm bar: 100..105
  EXPECT_EQ(img.At(106, 100), kBack);
  EXPECT_EQ(img.At(300, 135), kWhite);         // below the row
  // The label starts 2 mm + 1 mm past the bar (x 115) and is centred in the row area, its glyphs
  // sized from the 60 px row area: far taller than the 20 px gap would allow.
  const int labelLeft = FirstLightColumn(img, 100, 300, 70, 130);
  EXPECT_GE(labelLeft, 115);
  EXPECT_LE(labelLeft, 120);
  int top = -1, bottom = -1;
  for (int y = 71; y < 130; ++y) {  // the white gap above counts as light too
    if (LightPixels(img, 115, y, 300, y + 1) > 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  EXPECT_GT(top, 75);
  EXPECT_GT(bottom - top, 14);  // caps of a 30 px font
  EXPECT_NEAR((top + bottom) / 2.0, 100, 6);
  // The value ends 2 mm inside the right edge (x 490).
  const int valueRight = FirstLightColumn(img, 300, 500, 70, 130, true);
  EXPECT_LE(valueRight, 490);
  EXPECT_GE(valueRight, 484);
  Picture("settings_row_gap");
}

TEST_F(SettingsRowsTest, HoverFillFollowsThePointerOverAClickableRow) {
  AddShelf();
  auto* row = new StNormalItem;
  row->BackColor = kBack;
  row->HoverColor = kHover;
  int clicks = 0;
  row->Pack().Root()->onClick = [&clicks](uiView*, float, float) { ++clicks; };
  ASSERT_TRUE(shelf->GetModel()->Append(row));
  Show();
  {
    CanvasImage img(800, 600);
    Paint(img);
    EXPECT_EQ(img.At(300, 70), kBack);
  }
  window.OnMove(300, 70);
  Tick();
  {
    CanvasImage img(800, 600);
    Paint(img);
    EXPECT_EQ(img.At(300, 70), kHover);
  }
  Click(300, 70);
  Tick(600);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SettingsRowsTest, TextsAreCutAtTheirRectanglesAndEmptyTextsDrawNothing) {
  AddShelf();
  auto* longValue = new StNormalItem;
  longValue->BackColor = kBack;
  longValue->ValueText = std::string(60, 'M');
  longValue->ValueColor = kLight;
  auto* longLabel = new StNormalItem;
  longLabel->BackColor = kBack;
  longLabel->LabelText = std::string(60, 'M');
  longLabel->LabelColor = kLight;
  auto* empty = new StNormalItem;
  empty->BackColor = kBack;
  for (StNormalItem* r : {longValue, longLabel, empty}) ASSERT_TRUE(shelf->GetModel()->Append(r));
  Show();
  CanvasImage img(800, 600);
  Paint(img);
  // Row 0 (y 50..90): the value stays in the right half, right-aligned; nothing in the left half.
  EXPECT_EQ(LightPixels(img, 100, 52, 300, 88), 0);
  EXPECT_GT(LightPixels(img, 300, 52, 490, 88), 100);
  EXPECT_EQ(LightPixels(img, 491, 52, 500, 88), 0);
  // Row 1 (y 90..130): the label stays in the left half.
  EXPECT_GT(LightPixels(img, 110, 92, 300, 128), 100);
  EXPECT_EQ(LightPixels(img, 301, 92, 500, 128), 0);
  // Row 2: no text at all.
  EXPECT_EQ(LightPixels(img, 100, 132, 500, 168), 0);
}

TEST_F(SettingsRowsTest, ChevronMovesTheValueTwoMillimetresLeftAndTheSwitchSitsAtTheRightEnd) {
  AddShelf();
  auto* plain = new StNormalItem;
  auto* chevron = new StNormalItem;
  chevron->ShowChevron = true;
  for (StNormalItem* r : {plain, chevron}) {
    r->ValueText = std::string(60, 'M');
    r->ValueColor = kLight;
    r->BackColor = kBack;
    ASSERT_TRUE(shelf->GetModel()->Append(r));
  }
  auto* withSwitch = new StSwitchItem;
  withSwitch->LabelText = "开关";
  withSwitch->BackColor = kBack;
  withSwitch->ShowChevron = true;
  ASSERT_TRUE(shelf->GetModel()->Append(withSwitch));
  Show();
  // The switch keeps its 8 mm by 5 mm, its right edge 2 mm inside the row, centred on it.
  const RectF sw = withSwitch->Switch->Frame();
  EXPECT_NEAR(sw.right, 390, 0.5);
  EXPECT_NEAR(sw.Width(), 40, 0.5);
  EXPECT_NEAR(sw.Height(), 25, 0.5);
  EXPECT_NEAR((sw.top + sw.bottom) / 2, 20, 0.5);

  CanvasImage img(800, 600);
  Paint(img);
  const int plainRight = FirstLightColumn(img, 300, 500, 55, 85, true);
  const int chevronRight = FirstLightColumn(img, 300, 484, 95, 125, true);  // left of the glyph
  EXPECT_NEAR(plainRight - chevronRight, 10, 1.5);
  // The chevron is centred 2 mm from the right edge (x 490); the plain row has none there.
  EXPECT_GT(LightPixels(img, 491, 100, 495, 120), 0);
  EXPECT_EQ(LightPixels(img, 491, 55, 500, 85), 0);
  Picture("settings_rows_chevron");
}

TEST_F(SettingsRowsTest, RowWithAnEmptyFrameDrawsNothing) {
  AddShelf();
  auto* row = new StNormalItem;
  row->BackColor = kBack;
  row->MarkColor = kMark;
  row->LabelText = "标签";
  row->ShowChevron = true;
  ASSERT_TRUE(shelf->GetModel()->Append(row));
  Show();
  CanvasImage img(800, 600);
  row->Pack().Root()->SetFrame(RectF{0, 0, 400, 0});
  row->Pack().Draw(&img.canvas);
  row->Pack().Root()->SetFrame(RectF{0, 0, 0, 40});
  row->Pack().Draw(&img.canvas);
  for (int y = 0; y < 60; y += 3) {
    for (int x = 0; x < 420; x += 3) ASSERT_EQ(img.At(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(SettingsRowsTest, DoubleClicksOnARowOrItsSwitchGoNowhereElse) {
  int behind = 0;
  auto* under = Add(RectF{0, 0, 800, 600});
  under->onDoubleClick = [&behind](uiView*, float, float) { ++behind; };
  AddShelf();
  auto* normal = new StNormalItem;
  auto* withSwitch = new StSwitchItem;
  int toggles = 0;
  withSwitch->Switch->onClick = [&toggles](uiView*, float, float) { ++toggles; };
  ASSERT_TRUE(shelf->GetModel()->Append(normal));
  ASSERT_TRUE(shelf->GetModel()->Append(withSwitch));
  Show();
  const RectF sw = withSwitch->Switch->Frame();
  const float swX = 100 + (sw.left + sw.right) / 2, swY = 90 + (sw.top + sw.bottom) / 2;
  for (PointF p : {PointF{200, 70}, PointF{200, 110}, PointF{swX, swY}}) {
    Click(p.x, p.y);
    Tick(100);
    Click(p.x, p.y);
    Tick(600);
  }
  EXPECT_EQ(behind, 0);
  // The sanity check of the fixture: a double click beside the shelf does arrive.
  Click(700, 300);
  Tick(100);
  Click(700, 300);
  Tick(600);
  EXPECT_EQ(behind, 1);
  EXPECT_GE(toggles, 1);  // the first click of the pair is still the switch's
}

}  // namespace
}  // namespace Vantir::UiTest
