// The host window's message handling without a display: zoom, touch against synthesised mouse
// messages, repeated touch moves, capture across a zoom change, the key handler, and paint.
#include <gtest/gtest.h>

#include "tests/ui/host_fixture.h"

namespace Vantir::UiTest {
namespace {

using HostMessagesTest = HostTest;
using Msg = CVantirWnd::MouseMessage;

// The tests call the message handlers of a fresh host directly, with no event loop, and look at
// what reaches the root window and its views. Sizes and pointer positions go in as client pixels
// and arrive divided by the zoom. The order of calls matters: whether a mouse message counts
// depends on the touch state and clock left by earlier steps.
TEST_F(HostMessagesTest, ZoomScalesInputLayoutAndPaint) {
  host.SetZoom(1.25f);
  host.OnSize(1000, 750);
  EXPECT_FLOAT_EQ(root().Root()->Frame().right, 800);
  EXPECT_FLOAT_EQ(root().Root()->Frame().bottom, 600);
  uiView* v = Add(RectF{380, 180, 420, 220});
  v->onDraw = FillWith(Color{255, 0, 0, 255});
  float gotX = 0, gotY = 0;
  v->onDown = [&](uiView*, float x, float y) {
    gotX = x;
    gotY = y;
  };
  // 500 / 1.25 = 400 and 250 / 1.25 = 200, the middle of the view in logical units.
  host.OnMouseMessage(Msg::kLeftDown, 500, 250, false);
  EXPECT_FLOAT_EQ(gotX, 400);
  EXPECT_FLOAT_EQ(gotY, 200);
  // The view at logical 380..420 is drawn at client 475..525.
  EXPECT_EQ(Pixel(480, 230), (Color{255, 0, 0, 255}));
  EXPECT_NE(Pixel(470, 230), (Color{255, 0, 0, 255}));
  // An unscaled 40-pixel view starting at client 475, 225 would end at 515, 265, so this point is
  // red only if the size is scaled too.
  EXPECT_EQ(Pixel(520, 270), (Color{255, 0, 0, 255}));

  host.SetZoom(0.0000005f);  // ignored
  EXPECT_FLOAT_EQ(host.GetZoom(), 1.25f);
}

TEST_F(HostMessagesTest, ZoomChangeWhileTheButtonIsHeldReleasesItButTheUpStillArrives) {
  uiView* v = Add(RectF{0, 0, 400, 400});
  int ups = 0;
  v->onUp = [&ups](uiView*, float, float) { ++ups; };
  host.OnMouseMessage(Msg::kLeftDown, 10, 10, false);
  EXPECT_TRUE(host.LeftButtonDown());
  host.SetZoom(2.0f);
  EXPECT_FALSE(host.LeftButtonDown());
  EXPECT_EQ(root().MouseStateValue(), uiWindow::kMouseUp);
  // The view still gets its release although the zoom change already cleared the button state;
  // client 10, 10 is now logical 5, 5, still inside it.
  host.OnMouseMessage(Msg::kLeftUp, 10, 10, false);
  EXPECT_EQ(ups, 1);
}

TEST_F(HostMessagesTest, TouchTapDispatchesTouchOnlyAndSynthesisedMouseIsIgnored) {
  uiView* v = Add(RectF{0, 0, 400, 400});
  int downs = 0, clicks = 0;
  std::vector<uint32_t> touches;
  v->onDown = [&downs](uiView*, float, float) { ++downs; };
  v->onClick = [&clicks](uiView*, float, float) { ++clicks; };
  v->onTouch = [&touches](uiView*, uint32_t phase, const TouchPoints&, const TouchPoints&) { touches.push_back(phase); };
  host.OnTouchInput({{7, 50, 50, CVantirWnd::TouchInput::kDown}});
  host.OnMouseMessage(Msg::kLeftDown, 50, 50, true);
  host.OnTouchInput({{7, 50, 50, CVantirWnd::TouchInput::kUp}});
  host.OnMouseMessage(Msg::kLeftUp, 50, 50, true);
  // Phase 1 is the down and 3 the up; the single click comes from the touch, as the mouse pair
  // flagged true adds neither a down nor a second click.
  EXPECT_EQ(touches, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 0);
  EXPECT_FALSE(host.TouchActive());
}

TEST_F(HostMessagesTest, RepeatedTouchMoveAtTheSamePlaceIsDropped) {
  uiView* v = Add(RectF{0, 0, 400, 400});
  int moves = 0;
  v->onTouch = [&moves](uiView*, uint32_t phase, const TouchPoints&, const TouchPoints&) { moves += phase == 2; };
  host.OnTouchInput({{1, 50, 50, CVantirWnd::TouchInput::kDown}});
  host.OnTouchInput({{1, 60, 50, CVantirWnd::TouchInput::kMove}});
  host.OnTouchInput({{1, 60, 50, CVantirWnd::TouchInput::kMove}});
  host.OnTouchInput({{1, 61, 50, CVantirWnd::TouchInput::kMove}});
  EXPECT_EQ(moves, 2);
}

TEST_F(HostMessagesTest, LostTouchUpIsForgottenAtTheNextIgnoredMouseMessage) {
  Add(RectF{0, 0, 400, 400});
  host.OnTouchInput({{1, 50, 50, CVantirWnd::TouchInput::kDown}});
  EXPECT_TRUE(host.TouchActive());
  clock.Advance(4000);
  host.OnMouseMessage(Msg::kMove, 50, 50, false);  // ignored while touch is active
  EXPECT_TRUE(host.TouchActive());
  clock.Advance(1000);
  // 5000 have now passed since the touch; this message drops the stale touch, so the next mouse
  // move can end touch mode.
  host.OnMouseMessage(Msg::kMove, 50, 50, false);
  EXPECT_FALSE(host.TouchActive());
  host.OnMouseMessage(Msg::kMove, 60, 50, false);
  EXPECT_FALSE(root().TouchMode());
}

TEST_F(HostMessagesTest, KeysReachTheRootKeyHandler) {
  std::vector<int32_t> keys;
  root().onKey = [&keys](int32_t k) {
    keys.push_back(k);
    return k == 0x1B;
  };
  // The handler's return value comes back from OnKeyDown, while both keys are recorded whether
  // taken or not.
  EXPECT_TRUE(host.OnKeyDown(0x1B, false, false));
  EXPECT_FALSE(host.OnKeyDown(0x41, false, false));
  EXPECT_EQ(keys, (std::vector<int32_t>{0x1B, 0x41}));
}

TEST_F(HostMessagesTest, FindHostWindowFollowsTheNativeWindowsLife) {
  EXPECT_EQ(FindHostWindow(&root()), &host);
  host.OnWindowDestroying();
  EXPECT_EQ(FindHostWindow(&root()), nullptr);
  // The fixture's destructor calls OnWindowDestroying again, so the window is put back to created
  // first.
  host.OnWindowCreated();
}

}  // namespace
}  // namespace Vantir::UiTest
