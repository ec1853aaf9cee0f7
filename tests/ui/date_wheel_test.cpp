// The date wheel column: month lengths and leap years, the neighbour rows and their wrapping for
// each kind, drags by whole rows (a third of a row rounds up), clicks on neighbour rows, the mouse
// wheel, normalising out-of-range values, the day kept within its month when the month changes,
// and code changes that call nothing; the selected value is drawn in the band.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/date_wheel.h"

namespace Vantir::UiTest {
namespace {

TEST(CalendarTest, MonthLengthsFollowTheGregorianLeapYears) {
  struct Case {
    int32_t year, month, days;
  };
  const Case cases[] = {{2026, 1, 31}, {2026, 2, 28}, {2024, 2, 29}, {2000, 2, 29}, {1900, 2, 28},
                        {2100, 2, 28}, {2026, 4, 30}, {2026, 6, 30}, {2026, 9, 30}, {2026, 11, 30},
                        {2026, 7, 31}, {2026, 8, 31}, {2026, 12, 31}, {2026, 0, 30}, {2026, 13, 30}};
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// A column 200 x 300 px at (100, 100): its band runs from y 230 to 270 (8 mm at 0.2 mm per px),
// the rows above it from 190 and 150, the rows below from 270 and 310.
class WheelTest : public WindowTest {
 protected:
  uiScrollView* AddWheel(int32_t kind, Time time) {
    auto* w = new uiScrollView(kind);
    PlaceAt(w, RectF{100, 100, 300, 400});
    EXPECT_TRUE(window.Root()->AddChild(w));
    EXPECT_EQ(window.Layout(), 0);
    w->SetTime(time);
    w->valueChanged = [this](int32_t v) { changes.push_back(v); };
    w->clicked = [this] { ++clicks; };
    Paint();
    return w;
  }
  void Paint() {
    image = std::make_unique<CanvasImage>(800, 600);
    window.Paint(&image->canvas);
  }
  // Starts the drag with a move past the 3 mm threshold, then moves by thirds to `dy`.
  void DragBy(float dy) {
    window.OnDown(200, 250);
    Tick();
    window.OnMove(200, 250 + (dy > 0 ? 16 : -16));
    for (int k = 1; k <= 3; ++k) {
      Tick();
      window.OnMove(200, 250 + dy * k / 3);
    }
    window.OnUp(200, 250 + dy);
    Tick(600);
  }
  static std::vector<int32_t> Neighbours(const uiScrollView* w) {
    return {w->NeighbourValue(-2), w->NeighbourValue(-1), w->GetValue(), w->NeighbourValue(1), w->NeighbourValue(2)};
  }

  std::unique_ptr<CanvasImage> image;
  std::vector<int32_t> changes;
  int clicks = 0;
};

Time At(int32_t y, int32_t mo, int32_t d, int32_t h = 12, int32_t mi = 0) { return Time::FromDateTime(y, mo, d, h, mi, 0, -1); }

TEST_F(WheelTest, NeighbourRowsWrapAtTheEndsOfEachField) {
  struct Case {
    int32_t kind;
    Time time;
    int32_t value;
    std::vector<int32_t> rows;  // two above, one above, the value, one below, two below
  };
  const Case cases[] = {
      {uiScrollView::kYear, At(2026, 5, 5), 2036, {2034, 2035, 2036, 2016, 2017}},
      {uiScrollView::kYear, At(2026, 5, 5), 2016, {2035, 2036, 2016, 2017, 2018}},
      {uiScrollView::kMonth, At(2026, 5, 5), 1, {11, 12, 1, 2, 3}},
      {uiScrollView::kMonth, At(2026, 5, 5), 12, {10, 11, 12, 1, 2}},
      {uiScrollView::kDay, At(2024, 2, 5), 29, {27, 28, 29, 1, 2}},
      {uiScrollView::kDay, At(2024, 2, 5), 1, {28, 29, 1, 2, 3}},
      {uiScrollView::kDay, At(2026, 2, 5), 1, {27, 28, 1, 2, 3}},
      {uiScrollView::kDay, At(2026, 4, 5), 30, {28, 29, 30, 1, 2}},
      {uiScrollView::kHour, At(2026, 5, 5), 0, {22, 23, 0, 1, 2}},
      {uiScrollView::kMinute, At(2026, 5, 5), 59, {57, 58, 59, 0, 1}},
  };
  for (const Case& c : cases) {
    uiScrollView w(c.kind);
    w.SetTime(c.time);
    w.EnsureLoaded();
    w.SetValue(c.value);
    EXPECT_EQ(Neighbours(&w), c.rows) << "kind " << c.kind << " at " << c.value;
  }
}

TEST_F(WheelTest, LoadingTakesTheFieldOfTheKindAndItsUnit) {
  const Time t = At(2026, 12, 10, 8, 30);
  const std::pair<int32_t, int32_t> fields[] = {
      {uiScrollView::kYear, 2026}, {uiScrollView::kMonth, 12}, {uiScrollView::kDay, 10},
      {uiScrollView::kHour, 8},    {uiScrollView::kMinute, 30}};
  const char* units[] = {"年", "月", "日", "时", "分"};
  for (const auto& [kind, value] : fields) {
    uiScrollView w(kind);
    w.SetTime(t);
    EXPECT_FALSE(w.IsLoaded());
    w.EnsureLoaded();
    EXPECT_EQ(w.GetValue(), value);
    EXPECT_EQ(w.Unit(), units[kind]);
  }
}

TEST_F(WheelTest, DragsMoveByWholeRowsAndRoundUpPastAThird) {
  struct Case {
    float rows;  // band heights, positive downwards
    int32_t expected;
  };
  const Case cases[] = {{1.2f, 9}, {1.4f, 8}, {1.3f, 9}, {0.45f, 9}, {-1.2f, 11}, {-2.5f, 13}, {-11.0f, 21}};
  for (const Case& c : cases) {
    auto* w = AddWheel(uiScrollView::kHour, At(2026, 5, 5, 10));
    changes.clear();
    DragBy(c.rows * 40);
    EXPECT_EQ(w->GetValue(), c.expected) << c.rows;
    ASSERT_GE(changes.size(), 2u) << c.rows;  // every step and the end
    EXPECT_EQ(changes.back(), c.expected);
    DateParts p;
    ASSERT_TRUE(w->GetTime().ToLocal(p));
    EXPECT_EQ(p.Hour(), c.expected) << "the end of a drag writes the value back";
    window.RemoveView(w->Id(), true);
  }
}

TEST_F(WheelTest, OutOfRangeMonthsComeBackIntoTheYear) {
  struct Case {
    int32_t start;
    float rows;
    int32_t expected;
  };
  // 12 rows up from 12 is 24: a whole multiple of 12 above the range becomes 1.
  const Case cases[] = {{12, -12, 1}, {1, 1, 12}, {1, 2, 11}, {12, -1, 1}, {3, 5, 10}};
  for (const Case& c : cases) {
    auto* w = AddWheel(uiScrollView::kMonth, At(2026, c.start, 5));
    DragBy(c.rows * 40);
    EXPECT_EQ(w->GetValue(), c.expected) << c.start << " by " << c.rows;
    window.RemoveView(w->Id(), true);
  }
}

TEST_F(WheelTest, ClicksOnNeighbourRowsAndTheMouseWheelReportOnce) {
  auto* w = AddWheel(uiScrollView::kMinute, At(2026, 5, 5, 10, 30));
  Click(200, 210);  // the row directly above the band
  Tick(600);
  EXPECT_EQ(w->GetValue(), 29);
  Click(200, 330);  // two rows below
  Tick(600);
  EXPECT_EQ(w->GetValue(), 31);
  Click(200, 250);  // the band itself changes nothing but still reports
  Tick(600);
  EXPECT_EQ(w->GetValue(), 31);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(changes, (std::vector<int32_t>{29, 31, 31}));

  window.OnWheel(200, 250, -120);
  EXPECT_EQ(w->GetValue(), 30);
  window.OnWheel(200, 250, 120);
  window.OnWheel(200, 250, 120);
  EXPECT_EQ(w->GetValue(), 32);
  EXPECT_EQ(changes.size(), 6u);
  DateParts p;
  ASSERT_TRUE(w->GetTime().ToLocal(p));
  EXPECT_EQ(p.Minute(), 32);
  EXPECT_EQ(p.Hour(), 10);
}

TEST_F(WheelTest, CodeChangesCallNothing) {
  auto* w = AddWheel(uiScrollView::kDay, At(2026, 1, 31));
  w->SetValue(12);
  w->SetTime(At(2026, 3, 3));
  w->SetKind(uiScrollView::kMonth);
  w->SetKindAndDate(uiScrollView::kDay, 2026, 2);
  Paint();
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(clicks, 0);
}

TEST_F(WheelTest, ChangingTheMonthKeepsTheDayWithinIt) {
  struct Case {
    int32_t day, year, month, expected;
  };
  const Case cases[] = {{31, 2026, 2, 28}, {31, 2024, 2, 29}, {30, 2026, 2, 28}, {31, 2026, 4, 30},
                        {31, 2026, 3, 31}, {15, 2026, 2, 15}, {29, 2100, 2, 28}};
  for (const Case& c : cases) {
    uiScrollView w(uiScrollView::kDay);
    w.SetTime(At(2026, 1, c.day));
    w.EnsureLoaded();
    w.SetKindAndDate(uiScrollView::kDay, c.year, c.month);
    EXPECT_FALSE(w.IsLoaded());
    w.EnsureLoaded();
    EXPECT_EQ(w.GetValue(), c.expected) << c.day << " into " << c.year << "-" << c.month;
    DateParts p;
    ASSERT_TRUE(w.GetTime().ToLocal(p));
    EXPECT_EQ(p.Month(), c.month);
    EXPECT_EQ(p.Hour(), 0);  // local midnight
  }
}

TEST_F(WheelTest, TheSelectedValueIsDrawnOrangeInTheBand) {
  AddWheel(uiScrollView::kYear, At(2026, 5, 5));
  int orange = 0, orangeOutside = 0;
  for (int y = 200; y < 300; ++y) {
    for (int x = 100; x < 300; ++x) {
      const Color c = image->At(x, y);
      const bool isOrange = c.r > 200 && c.g > 100 && c.g < 170 && c.b < 60;
      (y >= 230 && y < 270 ? orange : orangeOutside) += isOrange;
    }
  }
  EXPECT_GT(orange, 30);
  EXPECT_EQ(orangeOutside, 0);
  const Color back = image->At(105, 105);  // (75, 73, 59, 200) over white
  EXPECT_NEAR(back.r, 75 * 200 / 255 + 55, 3);
}

}  // namespace
}  // namespace Vantir::UiTest
