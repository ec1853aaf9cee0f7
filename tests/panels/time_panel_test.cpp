// The time panel: what its texts read as, the default period around noon and across day and month
// boundaries (also away from UTC), the look of a hovered panel, and the picking flow in a root window:
// a pick, a cancel, a second click while the picker is open, and a host that goes away before the
// picker is removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "panels/time_panel.h"
#include "render/canvas/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/time_picker.h"

namespace Vantir::UiTest {
namespace {

using UI::TimePanel;

Time Local(int y, int mo, int d, int h, int mi, int s = 0) { return Time::FromDateTime(y, mo, d, h, mi, s, -1); }

// Runs the body with the process in another time zone, then puts UTC back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST(TimePanelTextTest, TheTextReadsAsLocalTimeWithMissingPartsDefaulted) {
  struct Case {
    const char* text;
    Time value;
  };
  const Case cases[] = {
      {"2024-05-01 08:00", Local(2024, 5, 1, 8, 0)},
      {"2024-05-01 08:30:15", Local(2024, 5, 1, 8, 30, 15)},
      {"2024-05-01", Local(2024, 5, 1, 0, 0)},
      {"08:30", Local(1970, 1, 1, 8, 30)},
  };
  for (const Case& c : cases) {
    TimePanel panel;
    panel.SetText(UI::kStartTimeLabel, c.text);
    EXPECT_EQ(panel.GetTime(), c.value) << c.text;
    EXPECT_EQ(panel.TimeText, c.text);
    EXPECT_EQ(panel.Label, UI::kStartTimeLabel);
  }
  TimePanel garbage;
  garbage.SetText("x", "not a time");
  EXPECT_EQ(garbage.TimeText, "not a time");  // shown all the same
}

TEST(TimePanelPeriodTest, TheDefaultPeriodTurnsAtNoon) {
  struct Case {
    Time now;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {Local(2024, 5, 1, 11, 59, 59), "2024-04-30 15:00", "2024-05-01 08:00"},
      {Local(2024, 5, 1, 12, 0), "2024-05-01 08:00", "2024-05-01 15:00"},
      {Local(2024, 5, 1, 0, 0), "2024-04-30 15:00", "2024-05-01 08:00"},
      {Local(2024, 5, 1, 23, 59, 59), "2024-05-01 08:00", "2024-05-01 15:00"},
      {Local(2024, 3, 1, 7, 0), "2024-02-29 15:00", "2024-03-01 08:00"},  // back over a leap day
      {Local(2025, 1, 1, 9, 0), "2024-12-31 15:00", "2025-01-01 08:00"},
  };
  for (const Case& c : cases) {
    TimePanel start, end;
    ASSERT_TRUE(UI::SetDefaultPeriod(start, end, c.now));
    EXPECT_EQ(start.TimeText, c.start);
    EXPECT_EQ(end.TimeText, c.end);
    EXPECT_EQ(start.Label, UI::kStartTimeLabel);
    EXPECT_EQ(end.Label, UI::kEndTimeLabel);
    EXPECT_EQ(UI::FormatPanelTime(start.GetTime()), c.start);
    EXPECT_EQ(UI::FormatPanelTime(end.GetTime()), c.end);
  }
}

TEST(TimePanelPeriodTest, ThePeriodFollowsTheLocalClockNotUtc) {
  ZoneGuard zone("CST-8");
  // 2024-05-01 05:00 UTC is 13:00 at UTC+8: the afternoon period there (by UTC it would be the
  // morning one).
  constexpr int64_t kMidnightUtc = 1714521600;
  TimePanel start, end;
  ASSERT_TRUE(UI::SetDefaultPeriod(start, end, Time{kMidnightUtc + 5 * 3600}));
  EXPECT_EQ(start.TimeText, "2024-05-01 08:00");
  EXPECT_EQ(end.TimeText, "2024-05-01 15:00");
  EXPECT_EQ(start.GetTime().seconds, kMidnightUtc);
  EXPECT_EQ(end.GetTime().seconds, kMidnightUtc + 7 * 3600);
}

TEST(TimePanelPeriodTest, ATimeWithoutCalendarFieldsLeavesThePanelsEmpty) {
  TimePanel start, end;
  EXPECT_FALSE(UI::SetDefaultPeriod(start, end, Time{INT64_MAX}));
  EXPECT_TRUE(start.TimeText.empty());
  EXPECT_TRUE(end.Label.empty());
}

// A host of one time panel at (100, 20) - (400, 80) in the root window; the picker opens below it,
// 300 px high, with its cancel and OK buttons along the bottom.
class TimePickingTest : public WindowTest {
 protected:
  TimePickingTest() {
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    panel = Add<TimePanel>(RectF{100, 20, 400, 80}, nullptr, 213);
    panel->SetText(UI::kStartTimeLabel, "2024-05-01 08:00");
    covered = Add<uiView>(RectF{100, 200, 400, 260}, nullptr, 300);
    EXPECT_EQ(window.Layout(), 0);
    host.pack = &window;
    host.pickerId = 223;
    host.alive = alive;
    host.showRows = [this](TimePanel* p) {
      shownFor.push_back(p);
      covered->Show(false);
    };
    panel->onClick = [this](uiView*, float, float) { Open(); };
  }

  uiTimePicker* Open() {
    covered->Hide(false);
    uiTimePicker* picker = UI::OpenTimePicker(host, panel, UI::kStartTimeLabel, panel->GetTime());
    Paint();
    return picker;
  }
  void Paint() {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
  }
  void ClickAt(float x, float y) {
    Click(x, y);
    Paint();
  }
  int Pickers() const {
    int n = 0;
    for (const auto& [id, v] : window.Registry()) n += dynamic_cast<uiTimePicker*>(v) != nullptr;
    return n;
  }

  TimePanel* panel = nullptr;
  uiView* covered = nullptr;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  UI::TimePickerHost host;
  std::vector<TimePanel*> shownFor;
};

TEST_F(TimePickingTest, APickShowsTheMinuteAndThePickerGoesAtTheNextTick) {
  uiTimePicker* picker = Open();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->Id(), 223);
  EXPECT_FLOAT_EQ(picker->Frame().left, 100);
  EXPECT_FLOAT_EQ(picker->Frame().right, 400);
  EXPECT_FLOAT_EQ(picker->Frame().top, 80);
  EXPECT_FLOAT_EQ(picker->Frame().bottom, 380);
  EXPECT_EQ(picker->ChosenTime(), Local(2024, 5, 1, 8, 0));
  EXPECT_TRUE(UiTest::WritePicture(window, "time_panel_picker"));

  // Half an hour on from the picker's time page.
  ClickAt(325, 105);
  window.OnWheel(330, 200, -120);
  Paint();
  for (int i = 0; i < 29; ++i) window.OnWheel(330, 200, -120);
  Paint();
  ASSERT_EQ(picker->ChosenTime(), Local(2024, 5, 1, 8, 30));

  ClickAt(300, 365);  // OK
  EXPECT_EQ(panel->TimeText, "2024-05-01 08:30");
  EXPECT_EQ(panel->GetTime(), Local(2024, 5, 1, 8, 30));
  EXPECT_EQ(panel->Label, UI::kStartTimeLabel);
  EXPECT_EQ(shownFor, std::vector<TimePanel*>{panel});
  EXPECT_EQ(covered->visibility, uiView::kShown);
  // Still registered (its handler just ran), but out of sight and out of reach.
  EXPECT_EQ(window.FindView(223), picker);
  EXPECT_EQ(picker->visibility, uiView::kCollapsed);
  Tick();
  EXPECT_EQ(window.FindView(223), nullptr);
}

TEST_F(TimePickingTest, CancelKeepsTheTextAndValue) {
  panel->SetText(UI::kEndTimeLabel, "2024-05-01 15:00");
  Open();
  ClickAt(325, 105);
  window.OnWheel(330, 200, -120);
  ClickAt(150, 365);  // cancel
  EXPECT_EQ(panel->TimeText, "2024-05-01 15:00");
  EXPECT_EQ(panel->GetTime(), Local(2024, 5, 1, 15, 0));
  EXPECT_EQ(panel->Label, UI::kEndTimeLabel);
  EXPECT_EQ(shownFor.size(), 1u);
  Tick();
  EXPECT_EQ(Pickers(), 0);
}

TEST_F(TimePickingTest, OpeningAgainLeavesOnePickerAndOnlyTheNewOneIsRemoved) {
  ClickAt(250, 50);
  ASSERT_EQ(Pickers(), 1);
  ClickAt(250, 50);  // the panel again, without confirming
  EXPECT_EQ(Pickers(), 1);
  uiTimePicker* second = static_cast<uiTimePicker*>(window.FindView(223));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->visibility, uiView::kShown);

  // Confirmed and reopened before the tick: the removal asked for by the first pick must not take
  // the picker opened after it.
  ClickAt(300, 365);
  uiTimePicker* third = Open();
  Tick();
  EXPECT_EQ(window.FindView(223), third);
  EXPECT_EQ(third->visibility, uiView::kShown);
  EXPECT_EQ(Pickers(), 1);
}

TEST_F(TimePickingTest, AHostThatWentAwayIsNotTouchedByThePendingRemoval) {
  Open();
  ClickAt(150, 365);
  alive.reset();  // the host (here: its token) is gone before the tick
  Tick();
  EXPECT_EQ(Pickers(), 1);  // left to the pack that owns it
}

TEST_F(TimePickingTest, AHoveredPanelTakesTheHighlight) {
  auto pixel = [this](bool hover) {
    window.OnMove(hover ? 390.f : 700.f, hover ? 75.f : 500.f);
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(390, 75);  // right end of the lower line: no text there
  };
  auto over = [](Color top, Color under) {
    const float a = top.a / 255.f;
    return Color{uint8_t(top.r * a + under.r * (1 - a) + 0.5f), uint8_t(top.g * a + under.g * (1 - a) + 0.5f),
                 uint8_t(top.b * a + under.b * (1 - a) + 0.5f), 255};
  };
  const Color base = over(Color{75, 73, 59, 200}, Color{255, 255, 255, 255});
  const Color wantIdle = over(Color{75, 73, 59, 232}, base);
  const Color wantHover = over(Color{15, 134, 154, 232}, base);
  const Color idle = pixel(false);
  const Color hovered = pixel(true);
  EXPECT_NEAR(idle.r, wantIdle.r, 2);
  EXPECT_NEAR(idle.g, wantIdle.g, 2);
  EXPECT_NEAR(idle.b, wantIdle.b, 2);
  EXPECT_NEAR(hovered.r, wantHover.r, 2);
  EXPECT_NEAR(hovered.g, wantHover.g, 2);
  EXPECT_NEAR(hovered.b, wantHover.b, 2);

  EXPECT_TRUE(UiTest::WritePicture(window, "time_panel_hover"));
}

}  // namespace
}  // namespace Vantir::UiTest
