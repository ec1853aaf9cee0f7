// The ruler path: points from clicks, the 129-point limit, leg and total bookkeeping on removal, the
// label texts, and which labels are drawn.
#include "render/overlays/ruler.h"

#include <gtest/gtest.h>

#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/image.h"
#include "tests/render/chart_view_fixture.h"

namespace Vantir {
namespace {

class RulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::EnsurePresentationLibrary();
    chart.SetSize(400, 300);
    chart.SetScaleDenominator(20000);
    double x, y;
    ChartProjection().Forward(120, 30, &x, &y);
    chart.CenterOn(x, y, false);
  }
  double LegMetres(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RulerPath leg;
    leg.AddScreenPoint(chart, x1, y1);
    leg.AddScreenPoint(chart, x2, y2);
    return leg.TotalMetres();
  }
  void TearDown() override { TestSupport::ReleasePresentationLibrary(); }
  Chart chart;
  RulerPath path;
};

TEST_F(RulerTest, AClickOutsideTheWorldAddsNoPoint) {
  for (int i = 0; i < 40; ++i) chart.ZoomBy(0.5);  // the smallest scale: the world is 41 pixels wide
  chart.CenterOn(0, 0, false);
  path.AddScreenPoint(chart, 1, 1);
  EXPECT_EQ(path.Count(), 0u);
  path.AddScreenPoint(chart, 200, 150);
  EXPECT_EQ(path.Count(), 1u);
}

TEST_F(RulerTest, The130thPointIsRefusedUntilOneIsRemoved) {
  for (int i = 0; i < 130; ++i) path.AddScreenPoint(chart, i % 400, i % 300);
  EXPECT_EQ(path.Count(), RulerPath::kMaxPoints);
  path.RemoveLast();
  path.AddScreenPoint(chart, 5, 5);
  EXPECT_EQ(path.Count(), RulerPath::kMaxPoints);
}

TEST_F(RulerTest, RemovingALegSubtractsExactlyItAndRecomputesTheLastLeg) {
  path.AddScreenPoint(chart, 10, 10);
  path.AddScreenPoint(chart, 200, 10);
  const double first = path.TotalMetres();
  const double firstBearing = path.LastLegBearing();
  path.AddScreenPoint(chart, 200, 250);
  const double second = path.LastLegMetres();
  EXPECT_DOUBLE_EQ(path.TotalMetres(), first + second);
  EXPECT_NEAR(second, LegMetres(200, 10, 200, 250), 1e-9);
  path.RemoveLast();
  EXPECT_DOUBLE_EQ(path.TotalMetres(), first);
  EXPECT_DOUBLE_EQ(path.LastLegMetres(), first);
  EXPECT_DOUBLE_EQ(path.LastLegBearing(), firstBearing);
  EXPECT_NEAR(firstBearing, 90, 0.01);
  path.RemoveLast();
  EXPECT_EQ(path.TotalMetres(), 0);
  EXPECT_EQ(path.LastLegMetres(), 0);
  path.RemoveLast();
  path.RemoveLast();  // empty: nothing happens
  EXPECT_EQ(path.Count(), 0u);
}

TEST(RulerText, LengthsAndBearingsShareTheirDecimals) {
  struct Case {
    double metres, bearing;
    const char* length;
    const char* bearingText;
  } cases[] = {
      {999.9, 12.34, "999.9m", "12.3°"},
      {1852, 12.345, "1.00nm", "12.35°"},
      {0, 0, "0.0m", "0.0°"},
      {18520, 359.999, "10.00nm", "360.00°"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RulerLengthText(c.metres), c.length);
    EXPECT_EQ(RulerBearingText(c.bearing, c.metres), c.bearingText);
  }
}

TEST_F(RulerTest, LabelsOfPointsOutsideTheViewAreNotDrawnButTheTotalIs) {
  Image picture;
  ASSERT_TRUE(picture.Create(400, 300, 1));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&picture));
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += TestSupport::PixelOf(picture, x, y).a != 0;
    return n;
  };
  // One point: its position labels and the total "0.0m" above it.
  path.AddScreenPoint(chart, 100, 150);
  canvas.BeginDraw();
  path.Draw(canvas, chart.ViewportRef());
  canvas.EndDraw();
  EXPECT_GT(inked(100, 100, 200, 200), 0);

  // A point far outside the view and one inside: the outside point has no labels, nor its leg; the
  // total is drawn at the last point.
  path.Clear();
  canvas.BeginDraw();
  canvas.Clear(Color{});
  path.AddScreenPoint(chart, -5000, 150);
  path.AddScreenPoint(chart, 300, 150);
  path.Draw(canvas, chart.ViewportRef());
  canvas.EndDraw();
  EXPECT_GT(inked(300, 100, 400, 200), 0);    // labels of the inside point and the total
  EXPECT_EQ(inked(0, 0, 400, 140) - inked(280, 0, 400, 140), 0);  // no leg label in the middle
}

}  // namespace
}  // namespace Vantir
