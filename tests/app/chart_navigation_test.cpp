// The main chart view's set-up and the root handlers' navigation, driven with simulated input on a
// view painted into an image: wheel zoom, drag pan, pinch, double click, ruler, rotation keys, Esc,
// resize, unit scale, the own-ship lock.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "ais/own_ship.h"
#include "app/app_config.h"
#include "app/engine_lifecycle.h"
#include "app/engine_tick.h"
#include "app/main_dialog.h"
#include "app/map_view.h"
#include "app/root_handlers.h"
#include "foundation/sqlite_base.h"
#include "platform/sdl_video.h"
#include "presentation/display_settings.h"
#include "render/overlays/assist_data.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/overlays/ruler.h"
#include "tests/support/base_folder_test.h"
#include "ui/core/ui_window.h"

namespace Vantir::AppTest {
namespace {

class ChartNavigationTest : public BaseFolderTest {
 protected:
  // The order matters. The configuration is written before InitEngine opens it, Load reads it, and
  // the first paint then sets the map view up from it; until that paint the view does not exist
  // and navigation would have nothing to act on.
  void SetUp() override {
    BaseFolderTest::SetUp();
    PresetConfig({{"ChartScale", "25000"}, {"ChartCenterX", "124.535"}, {"ChartCenterY", "29"}});
    ASSERT_TRUE(InitEngine(kApplicationName));
    GetAppConfig().Load();
    InstallRootHandlers(dialog_, root_);
    Paint(800, 600);
    ASSERT_FALSE(IsMapViewNotCreated());
  }
  // Ruler mode, the assist data and the own ship are process-wide, unlike the dialog and root
  // window, which each test gets anew. They are put back before the base fixture takes its own
  // part down.
  void TearDown() override {
    SetRulerMode(false);
    GetAssistData().Reset();
    {
      std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
      OwnShip::Instance().record.x = kNoMapCoordinate;
      OwnShip::Instance().record.y = kNoMapCoordinate;
    }
    BaseFolderTest::TearDown();
  }

  // Paints one frame of the given size into the image. PaintMap takes its size from these
  // arguments, so calling this again with other numbers is how a test resizes the window.
  void Paint(int32_t w, int32_t h) {
    ASSERT_TRUE(picture_.Create(w, h, ImageBase::kBgraPremultiplied));
    Canvas canvas;
    ASSERT_TRUE(canvas.BindImage(&picture_));
    PaintMap(&canvas, w, h);
  }
  // Returns a copy, which does not follow later changes. A test therefore keeps one from before an
  // action and calls this again afterwards.
  static Viewport View() { return MainChart().SyncViewport(); }

  CCorvaneDlg dialog_;
  uiWindow root_;
  Image picture_;
};

TEST_F(ChartNavigationTest, FirstPaintSetsTheViewUpFromTheConfiguration) {
  EXPECT_TRUE(MainChart().IsActive());
  // One per cent is allowed on the scale, much looser than the tolerance on the centre.
  EXPECT_NEAR(GetChartScale(), 25000, 25000 * 0.01);
  double lon, lat;
  GetChartCenter(&lon, &lat);
  EXPECT_NEAR(lon, 124.535, 1e-6);
  EXPECT_NEAR(lat, 29.0, 1e-6);
  // The chart's own layers are in the stack (drawing assist and cursor, interactive).
  EXPECT_GE(MainChart().InteractiveLayerList().Count(), 2);
  // The interval follows from the nominal scale of the view as painted. Near 25000 it is the
  // shortest step, 1000, far from the limit at 100000, so the one per cent above cannot change it.
  EXPECT_EQ(MainChart().RefreshInterval(), RefreshIntervalForScale(View().ScaleDenominatorAt(0, 0, GetMercator(), GetPixelSizeMm())));
}

TEST_F(ChartNavigationTest, WheelNotchInThenOutLeavesTheScaleTimesAboutOnePointZeroEight) {
  const double before = View().scale;
  // 120 is the wheel delta of one notch; its sign gives the direction.
  OnRootWheel(dialog_, 400.7f, 300.2f, 120);
  EXPECT_NEAR(View().scale / before, 1.2, 1e-6);
  OnRootWheel(dialog_, 400.7f, 300.2f, -120);
  // The way out multiplies by 0.9 and not by 1 / 1.2, so a notch in and a notch out end at 1.2 *
  // 0.9 = 1.08 of the first scale. The factors are written as floats widened to double, to match
  // single-precision factors closely.
  EXPECT_NEAR(View().scale / before, double(1.2f) * double(0.9f), 1e-6);
}

TEST_F(ChartNavigationTest, WheelZoomKeepsTheMapPointUnderThePointer) {
  double x0, y0, x1, y1;
  View().ScreenToMap(200, 150, &x0, &y0);
  OnRootWheel(dialog_, 200, 150, 120);
  View().ScreenToMap(200, 150, &x1, &y1);
  // The scale is in pixels per map unit, so its inverse is the size of one pixel on the map. The
  // point under the pointer may move by at most that much.
  const double metresPerPixel = 1 / View().scale;
  EXPECT_NEAR(x0, x1, metresPerPixel);
  EXPECT_NEAR(y0, y1, metresPerPixel);
}

TEST_F(ChartNavigationTest, DragPansByThePointerMovementInWholePixels) {
  const PointD before = MapViewCentre();
  uiDragData drag;
  drag.previous.x = 100.9f;
  drag.previous.y = 100;
  // The difference is cut to whole pixels, not the two positions: 151.2 - 100.9 = 50.3 gives 50,
  // while cutting each position first would give 151 - 100 = 51.
  drag.current.x = 151.2f;  // 50.3 px: 50 whole pixels
  drag.current.y = 80;
  OnRootDrag(dialog_, 0, drag);
  EXPECT_TRUE(GetMapNavigation().dragInProgress);
  const PointD after = MapViewCentre();
  const double mpp = 1 / View().scale;
  // The map follows the pointer, so the centre moves the other way: 50 pixels to the right takes
  // the centre 50 pixels' worth to the west.
  EXPECT_NEAR(after.x - before.x, -50 * mpp, mpp * 1e-3);
  EXPECT_NEAR(after.y - before.y, -20 * mpp, mpp * 1e-3);  // dragging up moves the map up: centre goes south
  // The second argument is the phase of the gesture: 0 starts it, 1 continues it and 2 ends it.
  // Only the end lowers dragInProgress.
  OnRootDrag(dialog_, 2, drag);
  EXPECT_FALSE(GetMapNavigation().dragInProgress);
}

TEST_F(ChartNavigationTest, DragStartedOnAnEditedVertexNeverPans) {
  const Viewport before = View();
  // A vertex already held by the pointer owns the gesture, so both the start and the continuation
  // must leave the view alone; otherwise the map would slide away beneath the point being moved.
  dialog_.draggedVertex = 2;
  uiDragData drag;
  drag.current.x = 300;
  OnRootDrag(dialog_, 0, drag);
  OnRootDrag(dialog_, 1, drag);
  EXPECT_TRUE(View().SameView(before));
  EXPECT_FALSE(GetMapNavigation().dragInProgress);
}

TEST_F(ChartNavigationTest, PinchWithoutMovementMakesNoChartChangeAndASpreadZoomsAboutTheMidpoint) {
  const Viewport before = View();
  const uint64_t changes = MainChart().ChangeCount();
  uiPinchData pinch;
  pinch.scaling = pinch.rotating = true;
  pinch.start.first = {100, 100};
  pinch.start.second = {200, 100};
  pinch.previous = pinch.current = pinch.start;
  OnRootPinch(dialog_, 0, pinch);
  OnRootPinch(dialog_, 1, pinch);
  EXPECT_TRUE(View().SameView(before));
  // The count can reveal a change that set the same view once more, which comparing the two views
  // cannot.
  EXPECT_EQ(MainChart().ChangeCount(), changes);

  pinch.current.first = {50, 100};
  pinch.current.second = {250, 100};  // twice as far apart, same direction, midpoint (150, 100)
  double mx0, my0;
  View().ScreenToMap(150, 100, &mx0, &my0);
  OnRootPinch(dialog_, 1, pinch);
  // The fingers go from 100 to 200 pixels apart, a factor of 2. Their midpoint stays at x = (50 +
  // 250) / 2 = 150, so the map point there has to stay within a pixel.
  EXPECT_NEAR(View().scale / before.scale, 2.0, 1e-6);
  double mx1, my1;
  View().ScreenToMap(150, 100, &mx1, &my1);
  EXPECT_NEAR(mx0, mx1, 1 / View().scale);
  EXPECT_NEAR(my0, my1, 1 / View().scale);
}

TEST_F(ChartNavigationTest, DoubleClickZoomsInButEndsTheRulerInRulerMode) {
  const double before = View().scale;
  OnRootDoubleClick(dialog_, root_, 300, 300);
  EXPECT_NEAR(View().scale / before, 1.1, 1e-6);

  SetRulerMode(true);
  OnRootClick(dialog_, root_, 100, 100);
  OnRootClick(dialog_, root_, 200, 150);
  EXPECT_EQ(GetRulerPath().Count(), 2u);
  // A right press takes back the last ruler point only, and the ruler goes on.
  OnRootRightDown(dialog_, 0, 0);
  EXPECT_EQ(GetRulerPath().Count(), 1u);
  const double ruled = View().scale;
  OnRootDoubleClick(dialog_, root_, 300, 300);
  EXPECT_FALSE(IsRulerMode());
  EXPECT_EQ(GetRulerPath().Count(), 0u);
  // In ruler mode the double click is used up by ending the ruler, so the scale must be exactly
  // what it was, with no zoom of 1.1 on top.
  EXPECT_DOUBLE_EQ(View().scale, ruled);
}

TEST_F(ChartNavigationTest, TwoFingerTapZoomsOut) {
  const double before = View().scale;
  OnRootTwoFingerTap(dialog_);
  EXPECT_NEAR(View().scale / before, 0.9, 1e-6);
}

// Angles are in hundredths of a degree, so one key press is 100. L adds and R subtracts: 35900
// with L reaches 36000 and is stored as 0, while 100 with R reaches north and is stored as 36000.
// From 50, R stops at north instead of passing on to 35950. The slash key goes straight back to 0.
TEST_F(ChartNavigationTest, RotationKeysTurnByOneDegreeWrapAndAreStored) {
  struct Case {
    int32_t stored;
    int32_t key;
    int32_t want;
  };
  // North is stored as 0 or 36000; a step from it turns the chart either way.
  const Case cases[] = {{35900, 'L', 0},   {36000, 'L', 100},   {0, 'L', 100},   {100, 'R', 36000},
                        {50, 'R', 36000},  {36000, 'R', 35900}, {0, 'R', 35900}, {4500, Platform::kVkOemSlash, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.stored) + " key " + std::to_string(k.key));
    // The key handler starts from the stored angle, so writing the store is enough to set up each
    // case.
    ASSERT_TRUE(GetConfigDb().SetConfigInt("mapRotate", k.stored));
    EXPECT_TRUE(dialog_.PreTranslateKey(k.key, true));
    EXPECT_EQ(GetConfigDb().GetConfigInt("mapRotate"), k.want);
    // The view knows north only as 0, so a stored 36000 is reduced before the comparison.
    EXPECT_EQ(View().GetRotation(), k.want % 36000);
  }
  EXPECT_FALSE(dialog_.PreTranslateKey('L', false));
  EXPECT_FALSE(dialog_.PreTranslateKey('Q', true));
}

TEST_F(ChartNavigationTest, EveryRotationKeyPressIsOneDegreeThroughNorth) {
  for (const int32_t key : {'R', 'L'}) {
    SCOPED_TRACE(key == 'R' ? "right" : "left");
    ASSERT_TRUE(GetConfigDb().SetConfigInt("mapRotate", 0));
    // Once round and on: from north and through it.
    for (int32_t press = 1; press <= 365; ++press) {
      ASSERT_TRUE(dialog_.PreTranslateKey(key, true));
      // The expected angle is counted from the number of presses and not from the last stored
      // value, so a single lost or doubled step fails at once.
      const int32_t turned = key == 'L' ? press * 100 : -press * 100;
      // The stored value is reduced because north may be kept as 36000. Adding 36000 before the
      // second remainder lifts negative angles into range: the first press of R gives -100, which
      // becomes 35900.
      ASSERT_EQ(GetConfigDb().GetConfigInt("mapRotate") % 36000, ((turned % 36000) + 36000) % 36000) << press;
    }
  }
}

TEST_F(ChartNavigationTest, EscEndsTheDrawingToolAndIsTaken) {
  AssistData& assist = GetAssistData();
  assist.tool = AssistData::kLine;
  assist.drawing = true;
  int32_t index = -1;
  ASSERT_TRUE(assist.AddPoint(PointD{1, 2}, &index));
  EXPECT_EQ(index, 0);
  // Esc is taken with the second argument false, the same value with which L is refused above.
  EXPECT_TRUE(dialog_.PreTranslateKey(Platform::kVkEscape, false));
  EXPECT_FALSE(assist.drawing);
  EXPECT_EQ(assist.tool, AssistData::kNone);
  EXPECT_TRUE(assist.points.empty());
  EXPECT_FALSE(assist.AddPoint(PointD{1, 2}, &index));
  // A refused point also resets the index, which still held 0 from the first point, so a caller
  // cannot go on with an old one.
  EXPECT_EQ(index, -1);
}

TEST_F(ChartNavigationTest, ResizeKeepsTheCentreAndSizeZeroDoesNothing) {
  const PointD before = MapViewCentre();
  Paint(1000, 500);
  EXPECT_EQ(View().screenWidth, 1000);
  const PointD after = MapViewCentre();
  EXPECT_NEAR(after.x, before.x, 1 / View().scale);
  EXPECT_NEAR(after.y, before.y, 1 / View().scale);
  Canvas canvas;
  // A width of 0 and a null canvas are both turned away before the view is touched. The width
  // staying at 1000 shows that neither the 0 nor the 800 was taken.
  PaintMap(&canvas, 0, 500);
  PaintMap(nullptr, 800, 600);
  EXPECT_EQ(View().screenWidth, 1000);
}

TEST_F(ChartNavigationTest, UnitScaleChangeKeepsTheChartScaleAndCentre) {
  const double scaleBefore = GetChartScale();
  const PointD centre = MapViewCentre();
  // The new pixel size changes how many pixels a map distance needs, so the view has to be
  // rescaled for the nominal chart scale and the centre to stay.
  ApplyUnitScale(0.25f);
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), 0.25f);
  EXPECT_NEAR(GetChartScale() / scaleBefore, 1.0, 1e-6);
  EXPECT_NEAR(MapViewCentre().x, centre.x, 1e-3);
  // The pixel size lives outside the fixture, so it is set back for the tests that follow.
  ApplyUnitScale(0.2f);
}

TEST_F(ChartNavigationTest, SymbolScaleOutsideItsRangeIsIgnored) {
  SetSymbolScale(0.05f);
  SetSymbolScale(5.5f);
  // The values 0.05 and 5.5 are dropped, not moved to the nearest limit, so the 0.6 in force
  // before remains. The upper limit 5.0 itself is accepted.
  EXPECT_FLOAT_EQ(DisplaySettings::Instance().symbolScale, 0.6f);
  SetSymbolScale(5.0f);
  EXPECT_FLOAT_EQ(DisplaySettings::Instance().symbolScale, 5.0f);
  SetSymbolScale(0.6f);
}

TEST_F(ChartNavigationTest, DraggingTheLockedOwnShipOutOfViewReleasesTheLock) {
  int released = 0;
  // The hook captures a local variable by reference, so it must be cleared before the test
  // returns; a later release would otherwise write to a dead variable.
  GetRootHandlerHooks().ownShipLockReleased = [&] { ++released; };
  const PointD centre = MapViewCentre();
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    // The own ship starts at the centre, x = 400 of 800. The first drag takes it to 500, still in
    // view, and the second to 1100, beyond the right edge.
    OwnShip::Instance().record.x = centre.x;
    OwnShip::Instance().record.y = centre.y;
  }
  GetMapNavigation().ownShipLock = true;
  uiDragData drag;
  drag.current.x = 100;  // a small drag keeps the own ship in view
  OnRootDrag(dialog_, 0, drag);
  // A tick follows each drag before the lock is looked at, as in the running program the two take
  // turns.
  OnRootTick(dialog_, root_);
  EXPECT_TRUE(GetMapNavigation().ownShipLock);
  drag.previous = drag.current;
  drag.current.x = 700;  // 600 px more to the right: the ship leaves the 800 px view
  OnRootDrag(dialog_, 1, drag);
  OnRootTick(dialog_, root_);
  EXPECT_FALSE(GetMapNavigation().ownShipLock);
  EXPECT_EQ(released, 1);
  GetRootHandlerHooks().ownShipLockReleased = nullptr;
}

// The lower limits belong to the longer interval: 500000 gives 5000 and 100000 gives 2000. Values
// a tenth below fall to the next step, so the scale must not be rounded before it is compared.
TEST(RefreshIntervalTest, FollowsTheNominalScale) {
  EXPECT_EQ(RefreshIntervalForScale(500000), 5000);
  EXPECT_EQ(RefreshIntervalForScale(499999.9), 2000);
  EXPECT_EQ(RefreshIntervalForScale(100000), 2000);
  EXPECT_EQ(RefreshIntervalForScale(99999.9), 1000);
  EXPECT_EQ(RefreshIntervalForScale(25000), 1000);
}

}  // namespace
}  // namespace Vantir::AppTest
