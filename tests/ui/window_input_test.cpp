// Root window dispatch: the pressed and hover states with the pressed look, mouse and touch mode,
// touch dispatch to one common view, the key handler, delayed calls from other threads, the repaint
// flag and the unit scale.
#include <gtest/gtest.h>

#include <thread>

#include "tests/ui/ui_fixture.h"
#include "ui/core/gesture_recognizers.h"

namespace Vantir::UiTest {
namespace {

using WindowInputTest = WindowTest;

TouchPoints Points(std::initializer_list<std::pair<const int64_t, uiPoint>> pts) { return TouchPoints(pts); }

TEST_F(WindowInputTest, PressedStateLookAndClickThenHover) {
  uiView* button = Add(RectF{10, 10, 110, 60});
  window.Layout();
  int clicks = 0;
  button->onClick = [&clicks](uiView*, float, float) { ++clicks; };

  window.OnDown(50, 30);
  EXPECT_EQ(button->GetPointerState(), uiWindow::kPressed);
  EXPECT_TRUE(window.TakeDirtyFlag());
  // The pressed look waits for a delay: it is absent at once, not yet due after 150 ms, and due at
  // 150 + 60 = 210 ms.
  EXPECT_FALSE(IsPressedLook(button));
  Tick(150);
  EXPECT_FALSE(window.PressedLookDue());
  Tick(60);
  EXPECT_TRUE(window.PressedLookDue());
  EXPECT_TRUE(window.TakeDirtyFlag());  // one repaint for the look
  EXPECT_TRUE(IsPressedLook(button));
  Tick(100);
  // TakeDirtyFlag clears what it returns, so false here means that holding the button asks for no
  // further repaint once the look has appeared.
  EXPECT_FALSE(window.TakeDirtyFlag());

  window.OnUp(50, 30);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->GetPointerState(), uiWindow::kHover);
  EXPECT_TRUE(IsHovered(button));
  bool clicked = false;
  // Asking for the look uses up the click mark, so only the first call after the click reports it
  // and the next returns false. An extra call placed before this one would change the result.
  EXPECT_TRUE(IsPressedLook(button, &clicked));  // the click mark shows pressed for one frame
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(IsPressedLook(button));

  window.OnMove(300, 300);
  EXPECT_EQ(button->GetPointerState(), 0);
}

TEST_F(WindowInputTest, ReleaseOutsideThePressedViewDoesNotClick) {
  uiView* button = Add(RectF{10, 10, 110, 60});
  window.Layout();
  int clicks = 0;
  button->onClick = [&clicks](uiView*, float, float) { ++clicks; };
  window.OnDown(50, 30);
  window.OnUp(300, 300);
  EXPECT_EQ(clicks, 0);
}

TEST_F(WindowInputTest, MouseAfterTouchLeavesTouchMode) {
  uiView* v = Add(RectF{0, 0, 100, 100});
  window.Layout();
  v->onClick = [](uiView*, float, float) {};
  const TouchPoints one = Points({{1, uiPoint{20, 20, uiPoint::kTouchDown, clock.ms}}});
  window.OnTouch(1, one, one);
  EXPECT_TRUE(window.TouchMode());
  uiPoint p;
  ASSERT_TRUE(window.GetPrimaryPointer(&p));
  EXPECT_FLOAT_EQ(p.x, 20);
  EXPECT_FALSE(IsHovered(v));  // the pointer is pressed in touch mode
  // One mouse event is enough to leave touch mode, but a primary pointer needs a button event as
  // well, which OnDown brings below.
  window.OnMove(70, 80);
  EXPECT_FALSE(window.TouchMode());
  // No button seen yet: the mouse gives no primary pointer.
  EXPECT_FALSE(window.GetPrimaryPointer(&p));
  window.OnDown(70, 80);
  ASSERT_TRUE(window.GetPrimaryPointer(&p));
  EXPECT_FLOAT_EQ(p.x, 70);
  EXPECT_EQ(p.state, uiPoint::kMouseDown);
}

TEST_F(WindowInputTest, TwoFingersOnOneViewPressItOnTwoViewsClearTheState) {
  uiView* a = Add(RectF{0, 0, 100, 100});
  uiView* b = Add(RectF{200, 0, 300, 100});
  window.Layout();
  a->onClick = b->onClick = [](uiView*, float, float) {};
  std::vector<uint32_t> phases;
  a->onTouch = [&phases](uiView*, uint32_t phase, const TouchPoints&, const TouchPoints& all) {
    // Packs the phase and the number of fingers into one number: phase 1 with two fingers down
    // gives 12.
    phases.push_back(phase * 10 + static_cast<uint32_t>(all.size()));
  };
  TouchPoints all = Points({{1, uiPoint{10, 10, 1, clock.ms}}});
  window.OnTouch(1, all, all);
  all[2] = uiPoint{50, 50, 1, clock.ms + 1};
  window.OnTouch(1, Points({{2, all[2]}}), all);
  EXPECT_EQ(a->GetPointerState(), uiWindow::kPressed);
  EXPECT_EQ(phases, (std::vector<uint32_t>{11, 12}));

  // Finger 2 moves from `a` onto `b`, so the two fingers have no common view.
  all[2] = uiPoint{250, 50, 2, clock.ms + 2};
  window.OnTouch(2, Points({{2, all[2]}}), all);
  EXPECT_EQ(window.PointerView(), nullptr);
  EXPECT_EQ(phases.size(), 2u);  // the fingers no longer agree on a view: no touch dispatch

  all[1].state = all[2].state = uiPoint::kTouchUp;
  // Points passed with the up state are dropped from the window's touches, so none remain.
  window.OnTouch(3, all, all);
  EXPECT_TRUE(window.Touches().empty());
}

TEST_F(WindowInputTest, KeyHandlerDecidesWhetherTheHostHandlesTheKey) {
  // Without a handler the key counts as not handled; with one, its result is returned as it is.
  EXPECT_FALSE(window.OnKeyDown(0x41));
  window.onKey = [](int32_t key) { return key == 0x1B; };
  EXPECT_TRUE(window.OnKeyDown(0x1B));
  EXPECT_FALSE(window.OnKeyDown(0x41));
}

TEST_F(WindowInputTest, DelayedCallsRunInPostOrderNotBeforeTheirTime) {
  std::vector<int> ran;
  window.PostDelayed([&ran] { ran.push_back(1); }, 2000);
  std::thread other([this, &ran] { window.PostDelayed([&ran] { ran.push_back(2); }, 0); });
  // The join fixes the post order, so call 2 is queued before call 3.
  other.join();
  window.PostDelayed([&ran, this] {
    ran.push_back(3);
    window.PostDelayed([&ran] { ran.push_back(4); }, 0);  // a call may post further calls
  }, 0);
  Tick(10);
  // Call 4 has no delay but was posted while this tick ran the calls, so it waits for the next
  // tick. Call 1 was posted first and holds up none of the later ones.
  EXPECT_EQ(ran, (std::vector<int>{2, 3}));
  Tick(1980);  // 1990 ms after the post
  EXPECT_EQ(ran, (std::vector<int>{2, 3, 4}));
  Tick(10);  // 2000 ms
  EXPECT_EQ(ran, (std::vector<int>{2, 3, 4, 1}));
}

TEST_F(WindowInputTest, UnitScaleFallsBackToTheDefault) {
  window.SetUnitScale(0.1f);
  EXPECT_FLOAT_EQ(window.GetUnitScale(), 0.1f);
  // The scale is millimetres per pixel and lengths are divided by it, so zero and negative values
  // give the default 0.2 instead.
  window.SetUnitScale(0);
  EXPECT_FLOAT_EQ(window.GetUnitScale(), 0.2f);
  window.SetUnitScale(-3);
  EXPECT_FLOAT_EQ(window.GetUnitScale(), 0.2f);
}

TEST_F(WindowInputTest, WheelAndRightButtonsReachTheirViewsWithoutPressing) {
  uiView* v = Add(RectF{0, 0, 100, 100});
  window.Layout();
  int16_t delta = 0;
  int rights = 0;
  v->onWheel = [&delta](uiView*, float, float, int16_t d) { delta = d; };
  v->onRightDown = v->onRightUp = [&rights](uiView*, float, float) { ++rights; };
  window.OnWheel(10, 10, -120);
  EXPECT_EQ(delta, -120);
  window.OnRightDown(10, 10);
  window.OnRightUp(10, 10);
  EXPECT_EQ(rights, 2);
  // After a wheel turn and a right click the mouse state is still unknown, so neither counts as a
  // press.
  EXPECT_EQ(window.MouseStateValue(), uiWindow::kMouseUnknown);
}

}  // namespace
}  // namespace Vantir::UiTest
