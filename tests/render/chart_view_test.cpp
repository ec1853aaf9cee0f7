// Chart view without a render thread: layer lists, view changes and their flags, scale setting,
// rotation centre, activation numbering and paint before the first frame.
#include "render/frame/chart.h"

#include <gtest/gtest.h>

#include "render/canvas/canvas.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"
#include "render/frame/frame_renderer.h"
#include "render/canvas/image.h"
#include "tests/render/chart_view_fixture.h"

namespace Vantir {
namespace {

using TestSupport::MarkerLayer;

// Drives a Chart directly on the test's own thread and checks its state after each call. The
// fixture installs the presentation library before it sizes the view to 400 by 300, so the screen
// centre is pixel (200, 150). Several checks turn on whether the view is active: activation gives
// it a number, closes its layer lists to additions and lets changes raise the dirty and
// frame-ready flags. IdLayer carries just an id, for the lookups by id.
class IdLayer : public TrackingLayer {
 public:
  explicit IdLayer(int32_t id) : id_(id) {}
  int32_t LayerId() const override { return id_; }

 private:
  int32_t id_;
};

class ChartViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::EnsurePresentationLibrary();
    chart.SetSize(400, 300);
  }
  void TearDown() override { TestSupport::ReleasePresentationLibrary(); }
  Chart chart;
};

TEST_F(ChartViewTest, LayerListAddsOnlyWhileInactiveAndFindsById) {
  auto plain = std::make_shared<IdLayer>(0);
  auto track = std::make_shared<IdLayer>(TrackingLayer::kTrackLayerId);
  LayerList& layers = chart.LayerList();
  // A null layer is dropped, so the count below is 2 and not 3.
  layers.Add(nullptr);
  layers.Add(plain);
  layers.Add(track);
  ASSERT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.FindById(TrackingLayer::kTrackLayerId), track);
  EXPECT_EQ(layers.FindById(0), plain);
  EXPECT_EQ(layers.FindById(TrackingLayer::kPlaybackLayerId), nullptr);
  EXPECT_EQ(layers.At(-1), nullptr);
  EXPECT_EQ(layers.At(2), nullptr);
  EXPECT_EQ(layers.At(1), track);

  chart.SetActive(true);
  // Both lists refuse additions while the view is active, so their counts stay at 2 and 0.
  layers.Add(std::make_shared<IdLayer>(7));
  chart.InteractiveLayerList().Add(std::make_shared<IdLayer>(7));
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_EQ(chart.InteractiveLayerList().Count(), 0);

  // A list built with a null owner takes no layers either.
  LayerList orphan(nullptr);
  orphan.Add(plain);
  EXPECT_EQ(orphan.Count(), 0);
}

TEST_F(ChartViewTest, ChangesOfAnInactiveViewRaiseNoFlags) {
  chart.SetScaleDenominator(50000);
  // Clears whatever the flag held so far, so that the check after PanBy sees the effect of the pan
  // alone.
  chart.SetDirty(false);
  const double before = chart.ViewportRef().offsetX;
  chart.PanBy(10, 0);
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_FALSE(chart.TakeFrameReady());
  EXPECT_DOUBLE_EQ(chart.ViewportRef().offsetX, before + 10);
}

TEST_F(ChartViewTest, ChangesOfAnActiveViewRaiseBothFlagsButTheSameSizeDoesNothing) {
  chart.SetActive(true);
  ASSERT_NE(chart.ViewId(), 0u);
  // Reading the frame-ready flag also lowers it, so with the next line both flags are down before
  // the same size is set again.
  chart.TakeFrameReady();
  chart.SetDirty(false);
  chart.SetSize(400, 300);
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_FALSE(chart.TakeFrameReady());

  chart.ZoomBy(2);
  EXPECT_TRUE(chart.IsDirty());
  EXPECT_TRUE(chart.TakeFrameReady());
  EXPECT_FALSE(chart.TakeFrameReady());

  chart.SetActive(false);
  chart.SetFrameReady();
  EXPECT_FALSE(chart.TakeFrameReady());  // inactive: false, and the flag stays
  chart.SetActive(true);
  EXPECT_FALSE(chart.TakeFrameReady());  // activation clears it
}

TEST_F(ChartViewTest, ScaleDenominatorLimits) {
  const Mercator& mercator = ChartProjection();
  chart.CenterOn(1.3e7, 3.5e6, false);  // about 30 degrees north
  // Both limits are themselves accepted: 100 and 100000000 pass, while 50 and 2e8 leave the scale
  // as it was.
  struct Case {
    double n;
    bool accepted;
  } cases[] = {{50, false}, {2e8, false}, {100, true}, {100000000, true}, {25000, true}};
  for (const Case& c : cases) {
    // Each case starts again from 1:50000, so a refused value shows as a scale that has not moved.
    chart.SetScaleDenominator(50000);
    const double before = chart.ViewportRef().scale;
    chart.SetScaleDenominator(c.n);
    if (c.accepted) {
      // The scale snaps to a whole number of pixels for the world's width: 2000 pixels at 1:1e8.
      EXPECT_NEAR(chart.ViewportRef().CurrentScaleDenominator(mercator, GetPixelSizeMm()) / c.n, 1.0, 1e-3) << c.n;
    } else {
      EXPECT_EQ(chart.ViewportRef().scale, before) << c.n;
    }
  }
}

TEST_F(ChartViewTest, RotationKeepsThePictureAndClampsItsCentreToTheWorld) {
  chart.SetScaleDenominator(50000);
  chart.CenterOn(1.0e6, 2.0e6, false);
  double x0, y0;
  chart.ViewportRef().MapToScreenD(1.0e6 + 500, 2.0e6 + 300, &x0, &y0);
  chart.SetRotation(4500);
  double x1, y1;
  chart.ViewportRef().MapToScreenD(1.0e6, 2.0e6, &x1, &y1);
  EXPECT_NEAR(x1, 200, 1e-6);  // the centre stays where it was
  EXPECT_NEAR(y1, 150, 1e-6);
  EXPECT_EQ(chart.ViewportRef().rotation, 4500);
  // A negative angle wraps round the full circle of 36000 hundredths of a degree: 36000 - 100 =
  // 35900.
  chart.SetRotation(-100);
  EXPECT_EQ(chart.ViewportRef().rotation, 35900);

  // At the smallest scale the screen centre lies beyond the world's edge after a pan.
  chart.SetRotation(0);
  // Forty halvings would go far below this size, but the scale stops at a floor, so the count only
  // has to be large enough to reach it.
  for (int i = 0; i < 40; ++i) chart.ZoomBy(0.5);  // the world is 41 pixels wide
  // With the world 41 pixels wide, 5000 pixels carry the screen centre about 120 world widths
  // away.
  chart.PanBy(5000, 0);
  double cx, cy;
  chart.ViewportRef().ScreenToMap(200, 150, &cx, &cy);
  ASSERT_GT(std::abs(cx), Chart::kWorldHalf);  // the screen centre lies beyond the world's edge
  chart.SetRotation(9000);
  EXPECT_LE(std::abs(chart.ViewportRef().rotationCenterX), Chart::kWorldHalf);
  EXPECT_LE(std::abs(chart.ViewportRef().rotationCenterY), Chart::kWorldHalf);
}

TEST_F(ChartViewTest, CellNamesNeedTheOutlines) {
  // The second argument asks for the names and has no effect while the first, the outlines, is
  // false.
  chart.SetCellOutlineFlags(false, true);
  EXPECT_FALSE(chart.ShowCellOutlines());
  EXPECT_FALSE(chart.ShowCellNames());
  chart.SetCellOutlineFlags(true, true);
  EXPECT_TRUE(chart.ShowCellNames());
}

TEST_F(ChartViewTest, ViewsAreNumberedAsTheyJoinTheRenderList) {
  Chart second;
  chart.SetActive(true);
  second.SetActive(true);
  EXPECT_EQ(second.ViewId(), chart.ViewId() + 1);
  const uint32_t first = chart.ViewId();
  chart.SetActive(false);
  EXPECT_EQ(chart.ViewId(), 0u);
  EXPECT_EQ(chart.Renderer(), nullptr);
  chart.SetActive(true);
  // Numbers are not handed out twice: this view had `first` and the second one took `first` + 1,
  // so joining again must give a higher one.
  EXPECT_GT(chart.ViewId(), first + 1);
}

TEST_F(ChartViewTest, PaintBeforeTheFirstFrameShowsBackgroundAndInteractiveLayers) {
  // Puts map point (0, 0), where the marker lies, on the screen centre, the pixel that is read
  // below.
  chart.CenterOn(0, 0, false);
  auto layer = std::make_shared<MarkerLayer>(PointD{0, 0}, TestSupport::kMarkerRed);
  chart.InteractiveLayerList().Add(layer);
  chart.SetFurniture(false, false);
  Image window;
  ASSERT_TRUE(window.Create(400, 300, 1));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&window));

  chart.Paint(&canvas, true);  // inactive: nothing
  EXPECT_EQ(layer->Draws(), 0);

  chart.SetActive(true);
  chart.Paint(&canvas, true);
  EXPECT_EQ(layer->Draws(), 1);
  EXPECT_EQ(TestSupport::PixelOf(window, 200, 150), TestSupport::kMarkerRed);
  // The marker covers pixels 197 to 203 across, so (20, 20) shows the bare background.
  EXPECT_EQ(TestSupport::PixelOf(window, 20, 20), ChartBackgroundColour());
  // Without a canvas Paint does not reach the layers, and the count stays at 1.
  chart.Paint(nullptr, true);
  EXPECT_EQ(layer->Draws(), 1);
}

}  // namespace
}  // namespace Vantir
