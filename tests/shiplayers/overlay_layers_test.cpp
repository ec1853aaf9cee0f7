// The predicted-ship layer never changes the picture; the ruler layer draws the ruler path and
// nothing while the path is empty.
#include <gtest/gtest.h>

#include "ais/own_ship.h"
#include "shiplayers/pre_ship_layer.h"
#include "shiplayers/ruler_layer.h"
#include "ais/ship_settings.h"
#include "render/frame/chart.h"
#include "render/overlays/ruler.h"
#include "tests/shiplayers/layer_picture.h"
#include "tests/shiplayers/shore_fixture.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

using LayerTest::Picture;

// The layers get the chart's viewport, not the picture's own, so chart and picture must both stay
// 400 by 300 for screen points to be picture pixels.
class OverlayLayersTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    chart.SetSize(400, 300);
    chart.SetScaleDenominator(20000);
    Mercator().Forward(122, 30, &centre.x, &centre.y);
    chart.CenterOn(centre.x, centre.y, false);
  }
  void TearDown() override {
    // The path outlives the fixture; left filled, it would break the next test's empty-path check.
    GetRulerPath().Clear();
    TargetTest::TearDown();
  }
  Picture picture{400, 300};
  Chart chart;
  PointD centre;
};

TEST_F(OverlayLayersTest, ThePredictedShipLayerNeverDraws) {
  PreShipLayer layer;
  layer.Draw(picture.canvas, chart, chart.ViewportRef());
  ShoreTest::PlaceOwnShip(122, 30);  // an own ship under way in the middle of the view
  {
    // The scope releases the mutex before Draw runs on this same thread.
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    // In mm/s, about 10 knots.
    OwnShip::Instance().record.sog = 5144;
  }
  layer.Draw(picture.canvas, chart, chart.ViewportRef());
  ShipSettings::Instance().preShipOn = true;
  layer.Draw(picture.canvas, chart, chart.ViewportRef());
  ShipSettings::Instance().preShipOn = false;
  // Nothing clears the picture between draws, so one check covers all three: no ship placed, ship
  // under way, and switch on.
  EXPECT_TRUE(picture.Untouched());
}

TEST_F(OverlayLayersTest, TheRulerLayerDrawsTheRulerPath) {
  RulerLayer layer;
  layer.Draw(picture.canvas, chart, chart.ViewportRef());
  // Untouched ends and reopens drawing on the canvas, so the layer can draw again below.
  EXPECT_TRUE(picture.Untouched()) << "an empty path draws nothing";
  GetRulerPath().AddScreenPoint(chart, 100, 150);
  GetRulerPath().AddScreenPoint(chart, 300, 150);
  layer.Draw(picture.canvas, chart, chart.ViewportRef());
  // Midway along the level leg from x 100 to 300; the next probe is 130 pixels below it.
  EXPECT_FALSE(picture.White(200, 150)) << "the leg";
  EXPECT_TRUE(picture.White(200, 280)) << "nothing far from it";
}

}  // namespace
}  // namespace Vantir
