// Gesture recognisers on an injected clock: click against drag thresholds, drag along one axis
// with the axis search, double click, long press, two-finger tap, pinch, velocity, and views whose
// handler is the shared do-nothing function.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/ui_fixture.h"

namespace Vantir::UiTest {
namespace {

// At the default 0.2 mm per pixel: 3 mm is 15 px, 6 mm is 30 px.
class GestureTest : public WindowTest {
 protected:
  void SetUp() override {
    view = Add(RectF{0, 0, 400, 400});
    other = Add(RectF{500, 0, 700, 400});
    window.Layout();
    view->onClick = [this](uiView*, float, float) { ++clicks; };
  }
  // The handlers record into members of this class: end any gesture while they still exist.
  void TearDown() override { window.RemoveView(0, true); }
  // A view that only drags along `axes`.
  struct AxisView : uiView {
    using uiView::uiView;
    int32_t axes = kAxesBoth;
    int32_t DragAxes(float x, float y) const override { return uiView::DragAxes(x, y) ? axes : 0; }
  };
  void RecordDrags(uiView* v) {
    v->onDrag = [this](uiView*, uint32_t phase, const uiDragData& d) {
      phases.push_back(phase);
      lastDrag = d;
      if (phase == kPhaseEnd) endVelocityX = window.DragVelocity().velocityX;
    };
  }
  TouchPoints Touch(std::initializer_list<std::pair<int64_t, PointF>> pts, int32_t state) {
    TouchPoints t;
    for (auto& [id, p] : pts) t[id] = uiPoint{p.x, p.y, state, clock.ms.load() + id};
    return t;
  }

  uiView* view = nullptr;
  uiView* other = nullptr;
  int clicks = 0;
  std::vector<uint32_t> phases;
  uiDragData lastDrag;
  float endVelocityX = 0;
};

TEST_F(GestureTest, SmallMovesStayAClickAndADiagonalGoesToAnyDraggableView) {
  RecordDrags(view);
  window.OnDown(100, 100);
  window.OnMove(114.5f, 114.5f);  // 2.9 mm on both axes
  window.OnUp(114.5f, 114.5f);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(phases.empty());

  window.OnDown(100, 100);
  window.OnMove(115.5f, 115.5f);  // 3.1 mm on both axes
  EXPECT_EQ(phases, (std::vector<uint32_t>{kPhaseBegin}));
  EXPECT_EQ(view->GetPointerState(), uiWindow::kDragged);
  EXPECT_FLOAT_EQ(lastDrag.start.x, 100);
  EXPECT_FLOAT_EQ(lastDrag.current.x, 115.5f);
  window.OnMove(130, 120);
  EXPECT_FLOAT_EQ(lastDrag.previous.x, 115.5f);
  window.OnUp(130, 120);
  EXPECT_EQ(phases, (std::vector<uint32_t>{kPhaseBegin, kPhaseChange, kPhaseEnd}));
  EXPECT_EQ(clicks, 1);  // the drag took the press
  EXPECT_EQ(window.PointerStateValue(), uiWindow::kHover);
}

TEST_F(GestureTest, HorizontalMoveOverAVerticalOnlyViewWaitsForTheOtherAxis) {
  window.RemoveView(view->Id(), true);
  auto* v = Add<AxisView>(RectF{0, 0, 400, 400});
  window.Layout();
  v->axes = uiView::kAxisVertical;
  RecordDrags(v);
  window.OnDown(100, 100);
  window.OnMove(130, 100);  // 6 mm along x only: looks for a horizontal view, finds none
  window.OnMove(160, 100);
  EXPECT_TRUE(phases.empty());
  window.OnMove(160, 120);  // now 4 mm along y too: any draggable view takes it
  EXPECT_EQ(phases, (std::vector<uint32_t>{kPhaseBegin}));
  window.OnUp(160, 120);

  phases.clear();
  window.OnDown(100, 100);
  window.OnMove(100, 130);  // vertical first: found at once
  EXPECT_EQ(phases, (std::vector<uint32_t>{kPhaseBegin}));
}

TEST_F(GestureTest, DoNothingDragHandlerBlocksTheDragAndThePressStaysAClick) {
  view->onDrag = uiNoOpHandler<uint32_t, const uiDragData&>;
  window.OnDown(100, 100);
  window.OnMove(200, 200);
  EXPECT_NE(window.PointerStateValue(), uiWindow::kDragged);
  window.OnUp(100, 100);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GestureTest, DoubleClickWithinSixMillimetresAndFiveHundredMilliseconds) {
  int doubles = 0;
  view->onDoubleClick = [&doubles](uiView*, float, float) { ++doubles; };
  Click(100, 100);
  Tick(100);
  Click(125, 100);  // 5 mm away
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(clicks, 2);

  Tick(1000);
  Click(100, 100);
  Click(136, 100);  // 7.2 mm away: a new candidate
  EXPECT_EQ(doubles, 1);
  Click(136, 100);
  EXPECT_EQ(doubles, 2);

  Tick(1000);
  window.OnDown(100, 100);
  window.OnUp(100, 100);
  clock.Advance(450);
  window.OnDown(100, 100);
  clock.Advance(51);  // the second up 501 ms after the first down
  window.OnUp(100, 100);
  EXPECT_EQ(doubles, 2);
}

TEST_F(GestureTest, LongPressFiresOnceAndSuppressesTheClick) {
  int longs = 0;
  view->onLongPress = [&longs](uiView*, float, float) { ++longs; };
  other->onLongPress = [](uiView*, float, float) {};
  window.OnDown(100, 100);
  Tick(490);
  window.OnMove(120, 110);  // moving within the view does not cancel
  Tick(10);
  EXPECT_EQ(longs, 1);
  Tick(600);
  window.OnUp(120, 110);
  EXPECT_EQ(longs, 1);
  EXPECT_EQ(clicks, 0);

  window.OnDown(100, 100);
  Tick(300);
  window.OnMove(550, 100);  // onto another view: cancelled
  Tick(300);
  window.OnUp(550, 100);
  EXPECT_EQ(longs, 1);
}

TEST_F(GestureTest, TwoFingerTapFiresBefore500Milliseconds) {
  for (int64_t held : {499, 500}) {
    SCOPED_TRACE(held);
    int taps = 0;
    float secondX = 0;
    view->onTwoFingerTap = [&](uiView*, const uiPoint* pts) {
      ++taps;
      secondX = pts[1].x;
    };
    TouchPoints all = Touch({{1, {100, 100}}}, 1);
    window.OnTouch(1, all, all);
    TouchPoints second = Touch({{2, {150, 100}}}, 1);
    all.insert(second.begin(), second.end());
    window.OnTouch(1, second, all);
    clock.Advance(held);
    for (auto& [id, p] : all) p.state = uiPoint::kTouchUp;
    window.OnTouch(3, all, all);
    EXPECT_EQ(taps, held < 500 ? 1 : 0);
    if (taps) {
      EXPECT_FLOAT_EQ(secondX, 150);
    }
  }
}

TEST_F(GestureTest, RotationStartsAPinchOnlyOnRotatingViewsAndScalingFollowsLater) {
  struct PinchView : uiView {
    using uiView::uiView;
    int32_t kinds = kPinchBoth;
    int32_t PinchAxes(float x, float y) const override { return uiView::PinchAxes(x, y) ? kinds : 0; }
  };
  window.RemoveView(view->Id(), true);
  auto* v = Add<PinchView>(RectF{0, 0, 400, 400});
  window.Layout();
  std::vector<uiPinchData> calls;
  std::vector<uint32_t> pinchPhases;
  v->onPinch = [&](uiView*, uint32_t phase, const uiPinchData& d) {
    pinchPhases.push_back(phase);
    calls.push_back(d);
  };
  auto put = [&](PointF a, PointF b, uint32_t phase) {
    TouchPoints all = Touch({{1, a}, {2, b}}, phase == 1 ? 1 : 2);
    window.OnTouch(phase, all, all);
  };
  // Two fingers 100 px apart around (200, 200), then turned by 11 degrees.
  auto at = [](float deg) {
    const float r = 50, c = 200, a = deg * static_cast<float>(M_PI) / 180;
    return std::pair{PointF{c - r * std::cos(a), c - r * std::sin(a)}, PointF{c + r * std::cos(a), c + r * std::sin(a)}};
  };
  TouchPoints first = Touch({{1, at(0).first}}, 1);
  window.OnTouch(1, first, first);
  put(at(0).first, at(0).second, 1);

  v->kinds = uiView::kPinchScale;
  put(at(11).first, at(11).second, 2);
  EXPECT_TRUE(pinchPhases.empty());  // a scale-only view is not a rotation's target

  // Start again on a rotating view.
  TouchPoints up = Touch({{1, at(11).first}, {2, at(11).second}}, 3);
  window.OnTouch(3, up, up);
  v->kinds = uiView::kPinchRotate;
  window.OnTouch(1, first, first);
  put(at(0).first, at(0).second, 1);
  put(at(11).first, at(11).second, 2);
  ASSERT_EQ(pinchPhases, (std::vector<uint32_t>{kPhaseBegin}));
  EXPECT_TRUE(calls.back().rotating);
  EXPECT_FALSE(calls.back().scaling);
  // Fingers spread by 20 px (4 mm): scaling is set.
  auto spread = at(11);
  spread.second.x += 20 * std::cos(11 * static_cast<float>(M_PI) / 180);
  spread.second.y += 20 * std::sin(11 * static_cast<float>(M_PI) / 180);
  put(spread.first, spread.second, 2);
  EXPECT_TRUE(calls.back().scaling);

  // A third finger ends the pinch.
  TouchPoints three = Touch({{1, spread.first}, {2, spread.second}, {3, {300, 300}}}, 2);
  three[3].state = 1;
  window.OnTouch(1, Touch({{3, {300, 300}}}, 1), three);
  EXPECT_EQ(pinchPhases.back(), kPhaseEnd);
  EXPECT_EQ(window.PointerStateValue(), 0);
}

TEST_F(GestureTest, VelocityCountsOnlyMovesAfterAReversalAndDecaysWhenStill) {
  RecordDrags(view);
  window.OnDown(100, 100);
  window.OnMove(140, 100);
  for (int i = 0; i < 5; ++i) {
    clock.Advance(10);
    window.OnMove(140 + 10 * (i + 1), 100);
  }
  for (int i = 0; i < 4; ++i) {
    clock.Advance(10);
    window.OnMove(190 - 5 * (i + 1), 100);  // back by 5 px every 10 ms
  }
  window.OnUp(170, 100);
  // The reversal's moves span 30 ms (oldest at the first reversed move) and sum to -20 px.
  EXPECT_NEAR(endVelocityX, -20.0f / 30.0f, 1e-4);

  window.OnDown(100, 100);
  window.OnMove(140, 100);
  clock.Advance(10);
  window.OnMove(160, 100);
  clock.Advance(600);  // still for more than 500 ms
  window.OnUp(160, 100);
  EXPECT_FLOAT_EQ(endVelocityX, 0);
}

TEST_F(GestureTest, RemovingTheDragViewEndsTheGesture) {
  RecordDrags(view);
  window.OnDown(100, 100);
  window.OnMove(150, 150);
  ASSERT_EQ(window.PointerView(), view);
  window.RemoveView(view->Id(), false);
  EXPECT_EQ(phases.back(), kPhaseEnd);
  EXPECT_EQ(window.PointerView(), nullptr);
  window.OnMove(160, 160);
  window.OnUp(160, 160);
  EXPECT_EQ(phases.size(), 2u);
  delete view;
}

}  // namespace
}  // namespace Vantir::UiTest
