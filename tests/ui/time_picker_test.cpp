// The date-time picker in a root window with an injected clock: the titles it starts with (now by
// the window's clock for an invalid time), month and year changes that keep the day within the
// month and rewrite the date title, the time page and its title, page switches that read the
// titles back into the wheels, OK and cancel, and titles that do not read as a date or time.
// Also the wide-string split the picker reads its titles with.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/date_wheel.h"
#include "ui/widgets/tab_header.h"
#include "ui/widgets/time_picker.h"

namespace Vantir::UiTest {
namespace {

TEST(SplitWideStringTest, PiecesTrimmingAndEmptyPieces) {
  struct Case {
    std::u16string text;
    char16_t sep;
    bool trim, skipEmpty;
    std::vector<std::u16string> pieces;
  };
  const Case cases[] = {
      {u"2026-12-10", u'-', true, true, {u"2026", u"12", u"10"}},
      {u" 2026 -\t12- 10\r\n", u'-', true, true, {u"2026", u"12", u"10"}},
      {u" 2026 - 12", u'-', false, true, {u" 2026 ", u" 12"}},
      {u"a--b-", u'-', true, true, {u"a", u"b"}},
      {u"a--b-", u'-', true, false, {u"a", u"", u"b", u""}},
      {u"a- -b", u'-', false, true, {u"a", u" ", u"b"}},
      {u"08:30", u':', true, true, {u"08", u"30"}},
      {u"时间", u'-', true, true, {u"时间"}},
      {u"", u'-', true, true, {}},
      {u"abc", 0, true, true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> pieces{u"kept"};
    EXPECT_EQ(SplitWideString(c.text, pieces, c.sep, c.trim, c.skipEmpty), int32_t(c.pieces.size()));
    pieces.erase(pieces.begin());
    EXPECT_EQ(pieces, c.pieces);
  }
}

// A picker 300 x 300 px at (100, 50): header 50..100, wheels 100..320 (band 190..230), buttons
// 320..350. Columns: 0..99, 99..198, 198..300 px from its left.
class TimePickerTest : public WindowTest {
 protected:
  uiTimePicker* AddPicker(Time t) {
    picker = Add<uiTimePicker>(RectF{100, 50, 400, 350});
    EXPECT_TRUE(picker->Build(t));
    EXPECT_EQ(window.Layout(), 0);
    picker->picked = [this](Time t) { picks.push_back(t); };
    picker->cancelled = [this](int32_t id) { cancels.push_back(id); };
    Paint();
    return picker;
  }
  void Paint() {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
  }
  std::vector<std::string> Titles() const { return picker->Header()->GetTitles(); }
  void ClickAndSettle(float x, float y) {
    Click(x, y);
    Tick(600);
    Paint();
  }
  void Wheel(int column, int16_t delta) {
    const float x = picker->Column(column)->Frame().Center().x;
    window.OnWheel(x, 210, delta);
    Paint();
  }
  uiScrollView* Column(int i) const { return picker->Column(i); }

  uiTimePicker* picker = nullptr;
  std::vector<Time> picks;
  std::vector<int32_t> cancels;
};

TEST_F(TimePickerTest, AnInvalidTimeShowsNowByTheWindowsClock) {
  AddPicker(Time{});
  DateParts now;
  ASSERT_TRUE(Time{clock.ms / 1000}.ToLocal(now));
  char date[32], time[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.Year(), now.Month(), now.Day());
  std::snprintf(time, sizeof time, "%02d:%02d", now.Hour(), now.Minute());
  EXPECT_EQ(Titles(), (std::vector<std::string>{date, time}));
  EXPECT_EQ(Column(0)->GetValue(), now.Year());
  EXPECT_EQ(Column(2)->GetValue(), now.Day());
  EXPECT_NE(picker->Header()->Id(), 0);
  EXPECT_EQ(window.FindView(picker->Header()->Id()), picker->Header());
}

TEST_F(TimePickerTest, MonthChangesKeepTheDayWithinTheMonth) {
  struct Case {
    int32_t year, month, day;
    int16_t wheel;  // on the month column
    const char* title;
  };
  const Case cases[] = {
      {2026, 1, 31, 120, "2026-02-28"},   // common year
      {2024, 1, 31, 120, "2024-02-29"},   // leap year
      {2026, 3, 31, -120, "2026-02-28"},  // downwards as well
      {2026, 5, 31, 120, "2026-06-30"},
      {2026, 1, 15, 120, "2026-02-15"},
  };
  for (const Case& c : cases) {
    AddPicker(Time::FromDateTime(c.year, c.month, c.day, 9, 5, 0, -1));
    Wheel(1, c.wheel);
    EXPECT_EQ(Titles()[0], c.title);
    const std::string title = c.title;
    EXPECT_EQ(Column(2)->GetValue(), std::stoi(title.substr(8)));
    EXPECT_EQ(Titles()[1], "09:05");
    window.RemoveView(picker->Id(), true);
  }
}

TEST_F(TimePickerTest, ChangingTheYearUnderTheTwentyNinthOfFebruary) {
  AddPicker(Time::FromDateTime(2024, 2, 29, 0, 0, 0, -1));
  Wheel(0, 120);
  EXPECT_EQ(Titles()[0], "2025-02-28");
  Wheel(0, -120);
  EXPECT_EQ(Titles()[0], "2024-02-28");  // the day stays where it was put
}

TEST_F(TimePickerTest, TheTimePageTurnsHoursAndMinutesAndLeavesTheDateAlone) {
  AddPicker(Time::FromDateTime(2026, 1, 31, 8, 30, 0, -1));
  ClickAndSettle(325, 75);  // the time tab
  EXPECT_EQ(picker->Header()->GetSelected(), 1);
  EXPECT_EQ(Column(0)->GetKind(), uiScrollView::kHour);
  EXPECT_EQ(Column(2)->GetKind(), uiScrollView::kMinute);
  EXPECT_EQ(Column(1)->visibility, uiView::kCollapsed);
  EXPECT_EQ(Column(0)->GetValue(), 8);
  EXPECT_EQ(Column(2)->GetValue(), 30);
  EXPECT_FLOAT_EQ(Column(0)->Frame().right, 250);
  EXPECT_FLOAT_EQ(Column(2)->Frame().left, 250);

  Wheel(0, 120);
  Wheel(2, -120);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"2026-01-31", "09:29"}));
  ClickAndSettle(175, 170);  // the row above the hour column's band
  EXPECT_EQ(Titles()[1], "08:29");

  ClickAndSettle(175, 75);  // back to the date page: the wheels read the date title
  EXPECT_EQ(Column(0)->GetKind(), uiScrollView::kYear);
  EXPECT_EQ(Column(1)->visibility, uiView::kShown);
  EXPECT_EQ(Column(0)->GetValue(), 2026);
  EXPECT_EQ(Column(1)->GetValue(), 1);
  EXPECT_EQ(Column(2)->GetValue(), 31);
  EXPECT_FLOAT_EQ(Column(0)->Frame().right, 100 + 0.34f * 300);

  ClickAndSettle(300, 335);  // OK
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0], Time::FromDateTime(2026, 1, 31, 8, 29, 0, -1));
}

TEST_F(TimePickerTest, OkHandsTheTitlesTimeAndCancelThePickersId) {
  AddPicker(Time::FromDateTime(2026, 12, 10, 8, 30, 41, -1));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"2026-12-10", "08:30"}));
  ClickAndSettle(300, 335);
  ClickAndSettle(150, 335);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0], Time::FromDateTime(2026, 12, 10, 8, 30, 0, -1));
  EXPECT_EQ(cancels, (std::vector<int32_t>{picker->Id()}));

  picker->picked = nullptr;  // unset callables are not called
  picker->cancelled = nullptr;
  ClickAndSettle(300, 335);
  ClickAndSettle(150, 335);
  EXPECT_EQ(picks.size(), 1u);
}

TEST_F(TimePickerTest, TitlesThatDoNotReadKeepTheLastGoodValue) {
  AddPicker(Time::FromDateTime(2026, 12, 10, 8, 30, 0, -1));
  const Time good = Time::FromDateTime(2026, 12, 10, 8, 30, 0, -1);
  const char* dates[] = {"2026-12", "2026-12-10-4", "2026-13-01", "2026-02-30", "x-12-10", "", "2026-12-1o"};
  for (const char* d : dates) {
    picker->Header()->selected = 0;
    picker->Header()->SetCurrentTitle(d);
    EXPECT_EQ(picker->ChosenTime(), good) << d;
  }
  picker->Header()->SetCurrentTitle("2026-2-5");  // no leading zeros: the same numbers
  EXPECT_EQ(picker->ChosenTime(), Time::FromDateTime(2026, 2, 5, 8, 30, 0, -1));
  picker->Header()->selected = 1;
  for (const char* t : {"24:00", "08", "08:60", "8:3:0", "ab:cd"}) {
    picker->Header()->SetCurrentTitle(t);
    EXPECT_EQ(picker->ChosenTime(), Time::FromDateTime(2026, 2, 5, 8, 30, 0, -1)) << t;
  }
  picker->Header()->SetCurrentTitle(" 7 : 5 ");
  EXPECT_EQ(picker->ChosenTime(), Time::FromDateTime(2026, 2, 5, 7, 5, 0, -1));

  // A page switch with an unreadable date title gives the wheels the last good date.
  picker->Header()->selected = 0;
  picker->Header()->SetCurrentTitle("garbage");
  ClickAndSettle(325, 75);
  ClickAndSettle(175, 75);
  EXPECT_EQ(Column(0)->GetValue(), 2026);
  EXPECT_EQ(Column(1)->GetValue(), 2);
  EXPECT_EQ(Column(2)->GetValue(), 5);
  EXPECT_TRUE(picks.empty());
}

}  // namespace
}  // namespace Vantir::UiTest
