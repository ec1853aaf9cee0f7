// The region playback panel driving the replay engine against the history service fixture, with
// the engine's step clock injected: play over the selected area's bounds, the replay time shown,
// a slider drag that holds and seeks, the speed chosen (and an empty choice that is not speed 0),
// stop, the end of the period, closing while playing, the refusals, and reports of the replay
// thread reaching the panel only on the user-interface thread and only while it exists.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/region_playback.h"
#include "services/region_replay.h"
#include "tests/dialogs/region_panels_fixture.h"
#include "tools/fixtures/history_writer.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/selection_view.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/lists/ui_info_block.h"

namespace Vantir::UI::RegionTest {
namespace {

namespace vt = ::Vantir::Test;

constexpr Color kPlayBlue{80, 193, 251, 255};
constexpr Color kPlayGrey{128, 128, 128, 200};

class RegionPlaybackTest : public RegionPanelTest {
 protected:
  void SetUp() override {
    RegionPanelTest::SetUp();
    env.fixture.SetHandler("/replay", [this](const vt::FixtureRequest& r) {
      vt::PackedValue v;
      vt::FixtureReply reply;
      if (!vt::UnpackForTest(r.body, &v) || v.items.size() != 6) return reply;
      {
        std::lock_guard<std::mutex> lock(askedMutex);
        asked = ReplayArea{v.items[0].number, v.items[1].number, v.items[2].number, v.items[3].number};
      }
      const auto b = int64_t(v.items[4].number), e = int64_t(v.items[5].number);
      reply.body = vt::PackReplayReply(0, double(b), double(e), vt::MakeFleetRecords(3, b, e));
      return reply;
    });
    engine().SetStepClock([this] { return stepMs.load(); });
    panel = new BkRegionPlayback();
    panel->Build();
    Show(panel);
    SelectArea(121.0, 31.0);
    SetPeriod(panel, kRpStartTimeId, kRpEndTimeId, "2026-12-10 10:00", "2026-12-10 12:00");
    start = PanelTime(panel, kRpStartTimeId);
  }
  void TearDown() override {
    window.RemoveView(0, true);  // the panel goes first, stopping what it plays
    engine().StopReplay();
    engine().SetStepClock(nullptr);
    // The server's threads end here, before the handler's test object goes: a request still in
    // flight must not reach a half-destroyed fixture.
    env.fixture.ReleaseStalls();
    env.fixture.Stop();
  }

  static RegionReplay& engine() { return RegionReplay::Instance(); }
  // Lets the replay take one more step and waits until the panel shows it.
  // The clock moves on by one pause at a time until the replay has moved: a pause that began after
  // a move needs one more, and no pause ends before its own length has passed on the clock.
  void Step() {
    const int64_t shown = engine().CurrentSecond();
    int polls = 0;
    ASSERT_TRUE(PumpUntil([&] {
      if (polls++ % 20 == 0) {
        stepMs += engine().StepMilliseconds();
        engine().ClockAdvanced();
      }
      return engine().CurrentSecond() > shown;
    })) << "replay at " << engine().CurrentSecond() - start << " s, stopped " << engine().IsReplayStopped()
        << ", step " << engine().StepMilliseconds() << " ms, clock " << stepMs.load();
  }
  std::string Progress() { return panel->ProgressText()->Text; }
  uiSliderView* Slider() { return static_cast<uiSliderView*>(panel->Pack().FindView(kRpSliderId)); }
  // The operator presses the slider's thumb and drags it to `value` percent without letting go;
  // returns where the pointer is.
  PointF DragSliderTo(float value) {
    UiTest::CanvasImage img(800, 600);
    window.Paint(&img.canvas);  // places the track
    uiSliderView* s = Slider();
    const PointF o = panel->Pack().offset;
    const RectF thumb = s->ThumbRect();
    const float fromX = o.x + (thumb.left + thumb.right) / 2, y = o.y + (thumb.top + thumb.bottom) / 2;
    const float toX = o.x + s->TrackLeft() + (s->TrackRight() - s->TrackLeft()) * value / 100;
    window.OnDown(fromX, y);
    for (int i = 1; i <= 5; ++i) {
      clock.Advance(20);
      window.OnMove(fromX + (toX - fromX) * float(i) / 5, y);
    }
    return PointF{toX, y};
  }

  BkRegionPlayback* panel = nullptr;
  int64_t start = 0;
  std::atomic<int64_t> stepMs{0};
  // The area the last replay request asked for, written by the server's thread.
  ReplayArea Asked() {
    std::lock_guard<std::mutex> lock(askedMutex);
    return asked;
  }
  std::mutex askedMutex;
  ReplayArea asked;
};

TEST_F(RegionPlaybackTest, OpensIdle) {
  EXPECT_EQ(Progress(), kNoProgressText);
  EXPECT_FALSE(Slider()->IsAdjustable());
  EXPECT_EQ(Slider()->GetValue(), 0);
  EXPECT_EQ(panel->Pack().FindView(kRpDrawRegionId)->visibility, uiView::kCollapsed);
  EXPECT_EQ(panel->Height(), 500);  // 100 mm
  EXPECT_TRUE(panel->PlayButton()->enabled);
  EXPECT_TRUE(IsReplaySlotTaken(ReplaySlot::kProgress));
  Tick();
  Picture("region_playback_idle");
}

TEST_F(RegionPlaybackTest, PlaysTheSelectedAreaAndShowsTheReplayTime) {
  ClickView(panel, kRpPlayId);
  // The panel's "读取区域船舶数据，请稍后" is followed at once by the engine's own message.
  EXPECT_EQ(ShownToast(), kReplayLoading);
  EXPECT_FALSE(panel->PlayButton()->enabled);
  EXPECT_EQ(panel->PlayButton()->BackColor, kPlayGrey);
  EXPECT_TRUE(Slider()->IsAdjustable());
  EXPECT_FALSE(engine().IsReplayStopped());
  EXPECT_EQ(engine().StartSecond(), start);
  EXPECT_EQ(engine().EndSecond(), start + 7200);
  const RectD r = QueryRect();
  EXPECT_NEAR(r.left, 121.0, 1e-6);
  EXPECT_NEAR(r.top, 31.0, 1e-6);
  EXPECT_NEAR(r.right, 121.5, 1e-6);
  EXPECT_NEAR(r.bottom, 31.5, 1e-6);
  ASSERT_TRUE(PumpUntil([&] { return Asked().maxLat != 0; }));
  EXPECT_NEAR(Asked().minLon, 121.0, 1e-6);
  EXPECT_NEAR(Asked().maxLat, 31.5, 1e-6);
  // The area controls are locked while the replay runs.
  EXPECT_FALSE(panel->Pack().FindView(kRpDrawRegionId)->enabled);

  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));
  EXPECT_EQ(Progress(), "2026-12-10 10:00:00 / 2026-12-10 12:00:00");
  for (int i = 0; i < 36; ++i) Step();  // 36 s: half a percent of the period
  ASSERT_TRUE(PumpUntil([&] { return Progress().rfind("2026-12-10 10:00:36", 0) == 0; }));
  EXPECT_FLOAT_EQ(Slider()->GetValue(), 0.5f);
  Tick();
  Picture("region_playback_playing");
}

TEST_F(RegionPlaybackTest, DraggingTheSliderHoldsThenSeeks) {
  ClickView(panel, kRpPlayId);
  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));

  const PointF at = DragSliderTo(50);
  EXPECT_EQ(Progress().substr(0, 19), "2026-12-10 11:00:00");
  // However far the step clock goes, a held replay ends the step under way and takes no other.
  const int64_t held = engine().CurrentSecond();
  for (int i = 0; i < 10; ++i) {
    stepMs += 10000;
    engine().ClockAdvanced();
    Tick(0);
  }
  EXPECT_LE(engine().CurrentSecond(), held + 1);

  clock.Advance(20);
  window.OnUp(at.x, at.y);
  EXPECT_NEAR(double(engine().CurrentSecond()), double(start + 3600), 2.0);
  Step();  // and it goes on from there
  ASSERT_TRUE(PumpUntil([&] { return Progress().substr(0, 16) == "2026-12-10 11:00"; }));
}

TEST_F(RegionPlaybackTest, SpeedIsChosenInTheOptionGroup) {
  auto pick = [&](int32_t row, bool ok) {
    ClickView(panel, kRpSpeedValueId);
    auto* picker = static_cast<SelectionView*>(panel->Pack().FindView(kRpSpeedPickerId));
    EXPECT_NE(picker, nullptr);
    if (!picker) return;
    if (row >= 0) {
      picker->ListView->Model().Selected = row;
    } else if (row == -2) {
      picker->ListView->Model().Selected = -1;  // nothing selected
    }
    ClickAt(WindowRect(panel, ok ? static_cast<uiView*>(picker->OkView) : picker->CancelView));
    Tick();
    EXPECT_EQ(panel->Pack().FindView(kRpSpeedPickerId), nullptr);
  };
  auto speedText = [&] { return static_cast<TextView*>(panel->Pack().FindView(kRpSpeedValueId))->Text; };

  pick(3, true);  // "8x", with no replay running
  EXPECT_EQ(speedText(), "8x");
  EXPECT_EQ(panel->Speed(), 8);
  EXPECT_EQ(engine().Speed(), 8);
  // Opened again, the group preselects the speed.
  ClickView(panel, kRpSpeedValueId);
  auto* picker = static_cast<SelectionView*>(panel->Pack().FindView(kRpSpeedPickerId));
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->ListView->Model().Selected, 3);
  Tick();
  Picture("region_playback_speed");
  ClickAt(WindowRect(panel, picker->CancelView));
  Tick();

  pick(-2, true);  // 确定 with nothing selected: no speed 0
  EXPECT_EQ(panel->Speed(), 8);
  EXPECT_EQ(engine().Speed(), 8);
  EXPECT_EQ(speedText(), "8x");
  pick(6, false);  // 取消 keeps the speed
  EXPECT_EQ(panel->Speed(), 8);
  // The rows the group covered are back.
  EXPECT_EQ(panel->Pack().FindView(kRpSliderId)->visibility, uiView::kShown);
  pick(0, true);
  EXPECT_EQ(engine().Speed(), 1);
}

// The engine is one for the process and keeps the speed an earlier playback chose: a panel opened
// afterwards shows that speed and offers it preselected, rather than a "1x" it does not play at.
TEST_F(RegionPlaybackTest, ANewPanelShowsTheSpeedTheEngineKept) {
  struct SpeedBack {
    ~SpeedBack() { RegionReplay::Instance().SetReplaySpeed(1); }
  } speedBack;
  for (const auto& [speed, label] : {std::pair{16.0f, "16x"}, {2.0f, "2x"}, {0.5f, "0.5x"}}) {
    SCOPED_TRACE(label);
    engine().SetReplaySpeed(speed);  // as the single-ship panel or an earlier region panel left it
    ClickAt(ViewRect(panel, kFormTitleCloseId));
    ASSERT_TRUE(PumpUntil([&] { return shelf->GetModel()->Count() == 0; }));
    panel = new BkRegionPlayback();
    panel->Build();
    Show(panel);
    EXPECT_EQ(static_cast<TextView*>(panel->Pack().FindView(kRpSpeedValueId))->Text, label);
    EXPECT_EQ(panel->Speed(), speed);
    ClickView(panel, kRpSpeedValueId);
    auto* picker = static_cast<SelectionView*>(panel->Pack().FindView(kRpSpeedPickerId));
    ASSERT_NE(picker, nullptr);
    const int32_t row = picker->ListView->Model().Selected;
    if (speed >= 1) {
      ASSERT_GE(row, 0);
      EXPECT_EQ(ReplaySpeedChoices()[size_t(row)].Value, speed);
    } else {
      EXPECT_EQ(row, -1);  // not one of the choices: nothing preselected
    }
    ClickAt(WindowRect(panel, picker->CancelView));
    Tick();
  }
  // Playing does not put the engine back to another speed.
  ClickView(panel, kRpPlayId);
  ASSERT_TRUE(panel->IsPlaying());
  EXPECT_EQ(engine().Speed(), 0.5f);
  EXPECT_EQ(engine().StepMilliseconds(), 2000);
}

TEST_F(RegionPlaybackTest, TimeWheelsOpenAtTheShownTimes) {
  ExpectPickersOpenAtShownTimes(panel, kRpStartTimeId, kRpEndTimeId, kRpTimePickerId);
}

TEST_F(RegionPlaybackTest, StopAndTheEndOfThePeriodBringTheLiveViewBack) {
  ClickView(panel, kRpPlayId);
  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));
  ClickView(panel, kRpStopId);
  Tick();
  EXPECT_EQ(ShownToast(), kStoppingPlaybackText);
  EXPECT_TRUE(engine().IsReplayStopped());
  EXPECT_TRUE(panel->PlayButton()->enabled);
  EXPECT_EQ(panel->PlayButton()->BackColor, kPlayBlue);
  EXPECT_FALSE(Slider()->IsAdjustable());
  EXPECT_TRUE(panel->Pack().FindView(kRpDrawRegionId)->enabled);

  // A period of one second runs out: "回放结束", and "播放" can be pressed again.
  SetPeriod(panel, kRpStartTimeId, kRpEndTimeId, "2026-12-10 10:00", "2026-12-10 10:00");
  ClickView(panel, kRpPlayId);
  EXPECT_FALSE(Slider()->IsAdjustable());  // an empty period is not seekable
  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));
  Step();
  ASSERT_TRUE(PumpUntil([&] { return panel->PlayButton()->enabled; }));
  EXPECT_EQ(ShownToast(), kPlaybackEndedText);
  EXPECT_FALSE(panel->IsPlaying());
  EXPECT_EQ(Slider()->GetValue(), 0);
}

TEST_F(RegionPlaybackTest, RefusesToPlayWithoutAreaOrWithAnInvertedPeriod) {
  ExpectRefusals(panel, kRpStartTimeId, kRpEndTimeId, kRpPlayId,
                 [&] { return engine().IsReplayStopped() && panel->PlayButton()->enabled; });
  EXPECT_TRUE(env.fixture.Requests("/replay").empty());

  // The switch turned off again: the selected area replaces a drawn region.
  CustomAreaMode() = true;
  SetQueryRect(RectD{100, 10, 101, 11});
  SelectedAreaIndex() = 0;
  CustomAreaMode() = false;
  ClickView(panel, kRpPlayId);
  EXPECT_NEAR(QueryRect().left, 121.0, 1e-6);
}

TEST_F(RegionPlaybackTest, ClosingWhilePlayingStopsAndFreesTheReceivers) {
  ClickAt(WindowRect(panel, static_cast<SwitchGroup*>(panel->Pack().FindView(kRpAreaSwitchId))->Switch));
  EXPECT_TRUE(CustomAreaMode());
  CustomAreaMode() = false;  // back to the selected area for this replay
  ClickView(panel, kRpPlayId);
  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));
  ClickView(panel, kFormTitleCloseId);
  Tick();
  EXPECT_EQ(shelf->GetModel()->Count(), 0);
  EXPECT_EQ(ShownToast(), kStoppingPlaybackText);
  EXPECT_TRUE(engine().IsReplayStopped());
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kProgress));
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kEnd));
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kMessage));
  EXPECT_FALSE(CustomAreaMode());
  EXPECT_TRUE(QueryRect().IsAllZero());
}

TEST_F(RegionPlaybackTest, AReportPostedBeforeThePanelWentReachesNothing) {
  ClickView(panel, kRpPlayId);
  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));
  // One more step is reported on the replay thread; the panel goes before the window's next tick
  // runs the delayed call.
  const int64_t before = engine().CurrentSecond();
  stepMs += engine().StepMilliseconds();
  engine().ClockAdvanced();
  while (engine().CurrentSecond() == before) TaskManager::Instance().Tick();
  ASSERT_TRUE(shelf->GetModel()->Remove(panel));
  shelf->Reload();
  delete panel;
  panel = nullptr;
  for (int i = 0; i < 5; ++i) Tick(0);  // ASan reports any use of the deleted panel
  EXPECT_TRUE(engine().IsReplayStopped());
}

// A panel built while another still holds the receivers does not take them, and its clean-up
// leaves the other's alone; the panel that replaces another in the shelf takes them at its first
// paint after the old one went.
TEST_F(RegionPlaybackTest, ReceiversGoToThePanelShown) {
  auto* second = new BkRegionPlayback();
  second->Build();
  EXPECT_TRUE(IsReplaySlotTaken(ReplaySlot::kEnd));
  delete second;
  EXPECT_TRUE(IsReplaySlotTaken(ReplaySlot::kEnd));  // still the first panel's

  auto* next = new BkRegionPlayback();
  next->Build();
  ShowInfoBlock(shelf, next, INT_MAX);  // the toolbar's switch: the first panel is deleted
  panel = next;
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kProgress));
  window.Layout();
  UiTest::CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  EXPECT_TRUE(IsReplaySlotTaken(ReplaySlot::kProgress));
  SetPeriod(panel, kRpStartTimeId, kRpEndTimeId, "2026-12-10 10:00", "2026-12-10 12:00");
  ClickView(panel, kRpPlayId);
  ASSERT_TRUE(PumpUntil([&] { return Progress() != kNoProgressText; }));
}

}  // namespace
}  // namespace Vantir::UI::RegionTest
