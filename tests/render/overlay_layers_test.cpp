// The generic overlay layers drawn at paint: the cursor disc, the drawing assist's rubber band and
// leg label, and the scale bar's segments by scale and latitude.
#include <gtest/gtest.h>

#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/overlays/assist_data.h"
#include "render/overlays/assist_layer.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/overlays/cursor_layer.h"
#include "render/canvas/display_units.h"
#include "render/frame/frame_renderer.h"
#include "render/canvas/image.h"
#include "render/overlays/main_window_pointer.h"
#include "render/painter/symbol_renderer.h"
#include "tests/render/chart_view_fixture.h"

namespace Vantir {
namespace {

using TestSupport::PixelOf;

// The layers draw onto a small white picture, and the tests look at single pixels to see what was
// inked. Positions are chosen on screen and turned into map coordinates through the chart's
// viewport, so the layers' projection back to the screen is exercised too. The pointer source, the
// cursor flag and the assist data are shared by the whole process, so the fixture resets them
// after each test.
constexpr int32_t kOverlayWidth = 400, kOverlayHeight = 300;

// Looks the colour up in the palette currently selected in the settings, so expectations follow
// the settings instead of fixed colour values.
Color LibraryToken(const char* name) {
  const Palette* palette =
      ProcessPresentationLibrary()->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId());
  return palette->ColourByToken(name);
}

// A window-sized picture cleared to white, a chart view over it and a pointer position.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::EnsurePresentationLibrary();
    ASSERT_TRUE(GetSymbolRenderer().SyncSettings());
    ASSERT_TRUE(picture.Create(kOverlayWidth, kOverlayHeight, 1));
    ASSERT_TRUE(canvas.BindImage(&picture));
    // Drawing stays open for the whole test; At closes and reopens it around each read.
    canvas.BeginDraw();
    canvas.Clear(Color{255, 255, 255, 255});
    chart.SetSize(kOverlayWidth, kOverlayHeight);
    chart.SetScaleDenominator(10000);
    chart.CenterOn(2.0e6, 3.0e6, false);
    // The callback reads the fixture's members on each call, so a test can move the pointer or
    // take the window away midway. It captures the fixture and must be removed before the fixture
    // is destroyed.
    SetMainWindowPointerSource([this](PointF* p) {
      *p = pointer;
      return hasWindow;
    });
  }
  void TearDown() override {
    SetMainWindowPointerSource(nullptr);
    GetAssistData() = AssistData{};
    CursorFlag().store(false);
    TestSupport::ReleasePresentationLibrary();
  }
  PointD MapAt(float x, float y) {
    PointD p;
    chart.ViewportRef().ScreenToMap(x, y, &p.x, &p.y);
    return p;
  }
  Color At(int32_t x, int32_t y) {
    // Ending the drawing brings what was drawn so far into the picture before it is read.
    // Beginning again lets the test go on drawing.
    canvas.EndDraw();
    Color c = PixelOf(picture, x, y);
    canvas.BeginDraw();
    return c;
  }
  bool White(int32_t x, int32_t y) { return At(x, y) == Color{255, 255, 255, 255}; }

  Image picture;
  Canvas canvas;
  Chart chart;
  PointF pointer{200, 150};
  bool hasWindow = true;
};

TEST_F(LayerTest, TheCursorDiscShowsOncePerPointerMoveWithTrackingOn) {
  // The flag stands for a pointer move waiting to be shown. Draw consumes it, so a second Draw
  // adds nothing even though the pointer position has changed in between.
  OP::CursorLayer cursor;
  cursor.Draw(canvas, chart, chart.ViewportRef());
  EXPECT_TRUE(White(200, 150));  // tracking off: no disc

  CursorFlag().store(true);
  cursor.Draw(canvas, chart, chart.ViewportRef());
  EXPECT_FALSE(White(200, 150));
  // 5 mm / 0.2 mm gives 25 pixels: 20 to the right is still inside the disc, 30 is outside.
  EXPECT_FALSE(White(200 + 20, 150));  // 5 mm radius at 0.2 mm pixels: 25 pixels
  EXPECT_TRUE(White(200 + 30, 150));
  EXPECT_FALSE(CursorFlag().load());

  pointer = PointF{50, 50};
  cursor.Draw(canvas, chart, chart.ViewportRef());  // no move since: nothing new
  EXPECT_TRUE(White(50, 50));

  // The pointer source now reports failure, so there is no position to draw at. The flag must
  // still be cleared, or the old move would show up once a window exists again.
  hasWindow = false;
  CursorFlag().store(true);
  cursor.Draw(canvas, chart, chart.ViewportRef());
  EXPECT_TRUE(White(50, 50));
  EXPECT_FALSE(CursorFlag().load());  // cleared without a window too
}

TEST(AssistLabel, MetresBelowAKilometreNauticalMilesFromIt) {
  // The unit changes at exactly 1000 m. One nautical mile is 1852 m, so 1000 m is 0.54, shown as
  // 0.5, and 18520 m is 10.0.
  EXPECT_EQ(AssistLyr::LegLabel(45.25, 999), "45.2度,999.0米");
  EXPECT_EQ(AssistLyr::LegLabel(270, 1000), "270.0度,0.5海里");
  EXPECT_EQ(AssistLyr::LegLabel(0, 18520), "0.0度,10.0海里");
}

TEST_F(LayerTest, ThePointToolDrawsOnlyADisc) {
  AssistData& data = GetAssistData();
  data.drawing = true;
  data.tool = AssistData::kPoint;
  data.points = {MapAt(100, 100)};
  AssistLyr layer;
  layer.Draw(canvas, chart, chart.ViewportRef());
  EXPECT_FALSE(White(100, 100));
  // At 0.2 mm pixels the radius is 7.5 pixels, so 12 to the right must be untouched.
  EXPECT_TRUE(White(100 + 12, 100));  // 1.5 mm radius: about 8 pixels
  // No label beside the pointer.
  for (int x = 210; x < 300; x += 3) EXPECT_TRUE(White(x, 155)) << x;
}

TEST_F(LayerTest, ALineFollowsThePointerWithItsLegLabelUntilFinished) {
  AssistData& data = GetAssistData();
  data.drawing = true;
  data.tool = AssistData::kLine;
  // The start shares row 150 with the pointer at x = 200, so the leg is horizontal and a count
  // along one row is enough to find dashes and gaps.
  data.points = {MapAt(50, 150)};
  AssistLyr layer;
  layer.Draw(canvas, chart, chart.ViewportRef());
  int inked = 0;
  for (int x = 60; x < 190; ++x) inked += !White(x, 150);
  EXPECT_GT(inked, 20);   // dashed
  EXPECT_LT(inked, 125);  // with gaps
  int label = 0;
  // The area searched lies to the right of the pointer and below it, clear of the leg, which ends
  // at the pointer.
  for (int x = 212; x < 320; ++x)
    for (int y = 150; y < 170; ++y) label += !White(x, y);
  EXPECT_GT(label, 0);

  // Finished: the collected line stays, the pointer leg and the label go.
  canvas.Clear(Color{255, 255, 255, 255});
  // The second point is straight below the first, so the collected line runs down column 50 and
  // leaves row 150 free for the check that the leg is gone.
  data.points.push_back(MapAt(50, 250));
  data.finished = true;
  layer.Draw(canvas, chart, chart.ViewportRef());
  int leg = 0;
  for (int x = 60; x < 190; ++x) leg += !White(x, 150);
  EXPECT_EQ(leg, 0);
  int collected = 0;
  for (int y = 160; y < 240; ++y) collected += !White(50, y);
  EXPECT_GT(collected, 0);
}

TEST_F(LayerTest, AnAreaIsFilledFromThreePointsOn) {
  AssistData& data = GetAssistData();
  data.drawing = true;
  data.tool = AssistData::kArea;
  // Being finished keeps the pointer out of the shape, so just the collected points count.
  data.finished = true;
  data.points = {MapAt(100, 100), MapAt(300, 100)};
  AssistLyr layer;
  layer.Draw(canvas, chart, chart.ViewportRef());
  // (200, 130) is 30 pixels below the line between the two points, and inside the triangle once
  // (200, 250) is added. White first and inked afterwards therefore means the fill, not an
  // outline.
  EXPECT_TRUE(White(200, 130));
  data.points.push_back(MapAt(200, 250));
  layer.Draw(canvas, chart, chart.ViewportRef());
  EXPECT_FALSE(White(200, 130));
}

// The scale bar at paint, read back from the picture.
class ScaleBarTest : public LayerTest {
 protected:
  // Segment length in pixels of `unit` metres at the view's centre latitude.
  double SegmentPixels(double unit) {
    // Mercator stretches ground lengths by the semi-major axis over the radius of the parallel: 1
    // at the equator, about 2 at 60 degrees. Multiplying by the viewport scale turns the stretched
    // length into pixels.
    const Mercator& m = ChartProjection();
    const PointD c = chart.ViewportRef().GetCenter(false);
    double lon, lat;
    m.Inverse(c.x, c.y, &lon, &lat);
    return unit * m.semiMajorAxis / m.ParallelRadius(lat) * chart.ViewportRef().scale;
  }
  void Draw() {
    SymbolRenderer painter;
    ASSERT_TRUE(painter.SyncSettings());
    chart.DrawScaleBar(chart.ViewportRef(), painter, canvas);
  }
  // A column inside the bar, 3 mm from the left edge. At 0.2 mm pixels that is 15; the bar's lower
  // end, 6 mm above the bottom of a 300 pixel view, is then at row 270.
  int32_t BarX() const { return static_cast<int32_t>(3.0 / GetPixelSizeMm() + 0.5); }
  int32_t BarBottom() const { return static_cast<int32_t>(kOverlayHeight - 6.0 / GetPixelSizeMm() + 0.5); }
};

TEST_F(ScaleBarTest, SegmentsAndColoursByScale) {
  struct Case {
    double scale;
    double unit;
    const char* first;
    const char* second;
    // Ten units of 185.2 m make one nautical mile, and five of 3704 m make ten.
    int segments;
  } cases[] = {{50000, 185.2, "SCLBR", "CHGRD", 10}, {80000, 3704, "SNDG2", "SNDG1", 5}};
  for (const Case& c : cases) {
    canvas.Clear(Color{255, 255, 255, 255});
    chart.SetSize(kOverlayWidth, 4000);  // tall enough for every segment
    chart.SetScaleDenominator(c.scale);
    Draw();
    const double l = SegmentPixels(c.unit);
    const int32_t bottom = static_cast<int32_t>(4000 - 6.0 / GetPixelSizeMm() + 0.5);
    for (int i = 0; i < c.segments && bottom - (i + 1) * l > 0; ++i) {
      const int32_t y = static_cast<int32_t>(bottom - (i + 0.5) * l);
      if (y >= kOverlayHeight) continue;  // the picture shows the top of the view only
      EXPECT_EQ(At(BarX(), y), LibraryToken(i % 2 == 0 ? c.first : c.second)) << c.scale << " segment " << i;
    }
  }
}

TEST_F(ScaleBarTest, AShortViewShowsOnlyTheSegmentsThatStartInIt) {
  chart.SetScaleDenominator(20000);
  Draw();
  // Counts the segments whose lower end is still in view. With a length of 50 and the bottom at
  // 270 they start at 270, 220, 170, 120, 70 and 20, so six are started and the last, index 5, has
  // the second colour.
  const double l = std::round(SegmentPixels(185.2));
  int started = 0;
  while (started < 10 && BarBottom() - started * l >= 0) ++started;
  // If all ten started in view, the bar could end below the top edge and the check at row 1 would
  // mean nothing.
  ASSERT_LT(started, 10);
  EXPECT_EQ(At(BarX(), BarBottom() - 2), LibraryToken("SCLBR"));
  // The last segment that starts inside the view runs off its top.
  EXPECT_EQ(At(BarX(), 1), LibraryToken((started - 1) % 2 == 0 ? "SCLBR" : "CHGRD"));
}

TEST_F(ScaleBarTest, ASegmentIsTwiceAsLongAtSixtyDegrees) {
  chart.SetScaleDenominator(50000);
  double x, y;
  // Longitude comes first, then latitude; only the latitude changes between the two centres.
  ChartProjection().Forward(0, 0, &x, &y);
  chart.CenterOn(x, y, false);
  const double atEquator = SegmentPixels(185.2);
  const double scale = chart.ViewportRef().scale;
  ChartProjection().Forward(0, 60, &x, &y);
  chart.CenterOn(x, y, false);
  // Moving the centre must leave the scale alone, otherwise the ratio below would mix a change of
  // scale with that of latitude.
  ASSERT_EQ(chart.ViewportRef().scale, scale);
  // On a sphere the ratio is 1 / cos 60 = 2. On an ellipsoid such as WGS 84 it is about 1.995,
  // which the tolerance admits.
  EXPECT_NEAR(SegmentPixels(185.2) / atEquator, 2.0, 0.01);
  Draw();
  const int32_t l = static_cast<int32_t>(SegmentPixels(185.2) + 0.5);
  // The samples lie 3 pixels on either side of the boundary between the first two segments, so
  // rounding of the length cannot put them on the wrong side.
  EXPECT_EQ(At(BarX(), BarBottom() - l + 3), LibraryToken("SCLBR"));
  EXPECT_EQ(At(BarX(), BarBottom() - l - 3), LibraryToken("CHGRD"));
}

}  // namespace
}  // namespace Vantir
