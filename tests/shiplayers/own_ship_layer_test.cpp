// The own-ship layer on an image canvas: hull or symbol by scale, position dot, beam and heading
// lines, course vector with minute marks, past track, what GPS and a missing position draw, and the
// docking distances against a hand-built shoreline (written as PNGs under /tmp to be looked at).
#include "shiplayers/own_ship_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ais/own_ship.h"
#include "ais/ship_settings.h"
#include "ais/shoreline_cache.h"
#include "chartdata/mercator.h"
#include "foundation/ellipsoid.h"
#include "render/frame/chart.h"
#include "render/painter/symbol_renderer.h"
#include "tests/shiplayers/layer_picture.h"
#include "tests/shiplayers/shore_fixture.h"
#include "tests/ais/target_fixture.h"
#include "tools/fixtures/chart_pass_runner.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using LayerTest::Near;
using LayerTest::Picture;

constexpr double kLayerLon = 122, kLayerLat = 30;
constexpr int32_t kWidth = 400, kHeight = 300;

// Pixels per map metre at a scale denominator, with 0.2 mm pixels.
double ScaleOf(double denominator) { return (1000 / 0.2) / denominator; }

class OwnShipLayerTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    Mercator().Forward(kLayerLon, kLayerLat, &ship.x, &ship.y);
    picture.CentreOn(ship.x, ship.y, ScaleOf(10000));
  }
  // The own ship at the picture's centre, as reported over AIS: 100 m by 20 m with its reference
  // point amidships, heading north.
  void Report(uint16_t sog, uint16_t cog, uint16_t hdg, uint8_t source = OwnShip::kSourceAis) {
    ShoreTest::PlaceOwnShip(kLayerLon, kLayerLat, source);
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.sog = sog;
    own.record.cog = cog;
    own.record.hdg = hdg;
    own.record.length = 1000;
    own.record.width = 200;
    own.record.left = 100;
    own.record.trail = 500;
  }
  void SetDimensions(uint16_t length, uint16_t width, uint16_t left, uint16_t trail) {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.length = length;
    own.record.width = width;
    own.record.left = left;
    own.record.trail = trail;
  }
  void Draw() { layer.Draw(picture.canvas, chart, picture.viewport); }
  // The screen point `metres` from the ship along `bearing`.
  PointD Ahead(double bearing, double metres) {
    double lat, lon;
    EXPECT_TRUE(Wgs84Ellipsoid().RhumbLineDirect(kLayerLat, kLayerLon, bearing, metres, &lat, &lon));
    PointD map;
    Mercator().Forward(lon, lat, &map.x, &map.y);
    return picture.Screen(map);
  }
  PointD Centre() { return picture.Screen(ship); }

  PointD ship;
  Picture picture{kWidth, kHeight};
  Chart chart;
  ShoreTest::TempFolder dir;
  CellCatalog catalog{dir.Path()};
  ShorelineCache cache{&catalog};
  OwnShipLayer layer{&cache};
  const Color ships = Picture::Token("SHIPS");
};

TEST_F(OwnShipLayerTest, AtHarbourScaleTheHullWithItsLinesIsDrawn) {
  Report(0, 0, 0);
  Draw();
  const PointD c = Centre();  // 1:10,000: the hull is 57.7 x 11.5 pixels around it
  EXPECT_TRUE(Near(picture.At(c.x, c.y), ships)) << "position dot";
  const Color fill = picture.At(c.x - 3, c.y + 12);
  EXPECT_FALSE(Near(fill, LayerTest::kWhite, 10)) << "hull fill";
  EXPECT_FALSE(Near(fill, ships, 40)) << "the fill is half transparent";
  EXPECT_TRUE(Near(picture.At(c.x - 3, c.y + 28.5), ships, 80)) << "stern outline";
  EXPECT_TRUE(picture.White(c.x - 3, c.y + 33));
  // Beam line: 5 mm plus half the hull's width either side.
  EXPECT_FALSE(picture.White(c.x + 29, c.y));
  EXPECT_FALSE(picture.White(c.x - 29, c.y));
  EXPECT_TRUE(picture.White(c.x + 34, c.y));
  // Stopped: no heading line, no course vector.
  EXPECT_TRUE(picture.White(c.x, c.y - 100));
}

TEST_F(OwnShipLayerTest, UnderWayTheHeadingLineCourseVectorAndMinuteMarksFollow) {
  picture.CentreOn(ship.x, ship.y, ScaleOf(20000));
  Report(1029, 3000, 0);  // 2 knots, course 30, heading north
  Draw();
  const PointD c = Centre();
  EXPECT_FALSE(picture.White(c.x, c.y - 140)) << "heading line to the edge";
  EXPECT_FALSE(picture.White(c.x, 1)) << "heading line to the edge";
  // Six minutes at 2 knots: 370 m along 030, the chevron at its end.
  const PointD half = Ahead(30, 185), end = Ahead(30, 370.4);
  EXPECT_TRUE(Near(picture.At(half.x, half.y), ships, 60)) << "course vector";
  // The chevron's barbs reach 3.2 mm (16 pixels) back from the end, 36 degrees off the vector.
  for (double side : {-1.0, 1.0}) {
    const double a = M_PI / 2 - M_PI / 6 + M_PI + side * 0.2 * M_PI;  // screen angle of the barb
    EXPECT_FALSE(picture.White(end.x + 12 * std::cos(a), end.y - 12 * std::sin(a))) << "chevron barb " << side;
  }
  // Minute marks cross the vector 1.5 mm to port to 1.5 mm to starboard (7.5 pixels).
  const double px = -std::cos(M_PI / 6), py = -std::sin(M_PI / 6);  // to port of 030 on the screen
  for (int minute = 1; minute <= 5; ++minute) {
    const PointD q = Ahead(30, minute * 61.74);
    EXPECT_FALSE(picture.White(q.x + 5 * px, q.y + 5 * py)) << "mark " << minute;
    if (minute == 5) continue;  // the chevron's barb lies after the last mark
    const PointD between = Ahead(30, (minute + 0.5) * 61.74);
    EXPECT_TRUE(picture.White(between.x + 5 * px, between.y + 5 * py)) << "after mark " << minute;
  }
}

TEST_F(OwnShipLayerTest, MinuteMarksNeedMoreThanAMillimetrePerMinute) {
  // An hour's vector at 10 knots is 18.5 km: 300 pixels make exactly a millimetre a minute.
  ShipSettings::Instance().ownVecPeriod = 3600;
  const double k = Mercator().ParallelRadius(kLayerLat) / Mercator().semiMajorAxis;
  for (double pixels : {280.0, 320.0}) {
    Picture wide(900, 200);
    wide.CentreOn(ship.x + 400 / (pixels * k / 18520), ship.y, pixels * k / 18520);  // the ship 50 px from the left
    Report(5144, 9000, 9000);  // east
    layer.Draw(wide.canvas, chart, wide.viewport);
    const PointD q = wide.Screen(PointD{ship.x + 30 * 308.64 / k, ship.y});  // half an hour on
    EXPECT_FALSE(wide.White(q.x, q.y)) << pixels << ": the vector";
    EXPECT_EQ(wide.White(q.x, q.y - 5), pixels < 300) << pixels << ": a mark across it";
  }
  ShipSettings::Instance().ownVecPeriod = 360;
}

TEST_F(OwnShipLayerTest, AHullTooSmallToShowGivesTheSymbolAtTheHullMiddle) {
  // 300 m by 50 m, 25 m from port and 50 m from the stern: the middle is 100 m ahead.
  const double k = Mercator().ParallelRadius(kLayerLat) / Mercator().semiMajorAxis;
  struct Case {
    double hullMm;
    bool hull;
  } cases[] = {{2.9, false}, {3.0, true}};
  for (const Case& c : cases) {
    Picture fresh(kWidth, kHeight);
    fresh.CentreOn(ship.x, ship.y, c.hullMm / 0.2 / (300 / k));
    Report(0, 0, 0);
    SetDimensions(3000, 500, 250, 500);
    layer.Draw(fresh.canvas, chart, fresh.viewport);
    const PointD r = fresh.Screen(ship);
    const double middle = c.hullMm / 3;  // 100 m ahead, in pixels of 0.2 mm: hullMm / 3 / 0.2
    const PointD m{r.x, r.y - middle / 0.2};
    // The outer ring of the symbol (2.5 mm = 12.5 px) around the middle, drawn diagonally away from
    // the beam line; the hull would fill the middle instead.
    EXPECT_EQ(!fresh.White(m.x + 8.8, m.y + 8.8), !c.hull) << c.hullMm;
    EXPECT_EQ(fresh.White(m.x + 0.5, m.y - 3), !c.hull) << c.hullMm;
  }
}

TEST_F(OwnShipLayerTest, SymbolForGpsAndForImplausibleDimensions) {
  struct Case {
    const char* name;
    uint8_t source;
    uint16_t length, width;
  } cases[] = {
      {"GPS has no dimensions", OwnShip::kSourceGps, 1000, 200},
      {"500 m or longer", OwnShip::kSourceAis, 5000, 600},
      {"not longer than twice the width", OwnShip::kSourceAis, 400, 200},
      {"20 times the width", OwnShip::kSourceAis, 2000, 100},
  };
  for (const Case& c : cases) {
    Picture fresh(kWidth, kHeight);
    fresh.CentreOn(ship.x, ship.y, ScaleOf(2000));
    Report(0, 0, 0, c.source);
    SetDimensions(c.length, c.width, 0, 0);
    layer.Draw(fresh.canvas, chart, fresh.viewport);
    const PointD r = fresh.Screen(ship);  // at the unmoved reference point
    EXPECT_FALSE(fresh.White(r.x + 8.8, r.y + 8.8)) << c.name << ": outer ring";
    EXPECT_FALSE(fresh.White(r.x + 4.2, r.y + 4.2)) << c.name << ": inner ring";
    EXPECT_TRUE(fresh.White(r.x + 6.4, r.y + 6.4)) << c.name << ": between the rings";
  }
}

TEST_F(OwnShipLayerTest, PastTrackWithDotsOnlyAtLargeScales) {
  Report(0, 0, 0);
  {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.track = std::make_unique<TrackPoints>();
    own.record.track->Append(1, ship.x - 200, ship.y - 200);
    own.record.track->Append(2, ship.x - 100, ship.y - 100);
  }
  Draw();
  const PointD a = picture.Screen(PointD{ship.x - 200, ship.y - 200});
  const PointD b = picture.Screen(PointD{ship.x - 150, ship.y - 150});
  EXPECT_TRUE(Near(picture.At(a.x, a.y), ships, 60)) << "dot";
  EXPECT_FALSE(picture.White(b.x, b.y)) << "track line";
  EXPECT_FALSE(Near(picture.At(b.x + 0.5, b.y), ships, 30)) << "track line in its own colour";

  Picture small(kWidth, kHeight);
  small.CentreOn(ship.x, ship.y, ScaleOf(50000));
  layer.Draw(small.canvas, chart, small.viewport);
  const PointD d = small.Screen(PointD{ship.x - 200, ship.y - 200});
  EXPECT_FALSE(Near(small.At(d.x, d.y), ships, 30)) << "no dot at 1:50,000";
}

TEST_F(OwnShipLayerTest, NothingWithoutAValidPositionOrPalette) {
  Draw();
  EXPECT_TRUE(picture.Untouched());
  Report(5144, 0, 0);
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    OwnShip::Instance().record.lat = -90000001;
  }
  Draw();
  EXPECT_TRUE(picture.Untouched());
}

TEST_F(OwnShipLayerTest, ACourseVectorThatCannotEndIsLeftOut) {
  // Ten hours at full speed from 85 degrees north run over the pole: the rhumb line has no end.
  ShipSettings::Instance().ownVecPeriod = 36000;
  ShoreTest::PlaceOwnShip(kLayerLon, 85);
  PointD at;
  Mercator().Forward(kLayerLon, 85, &at.x, &at.y);
  picture.CentreOn(at.x, at.y, ScaleOf(10000));
  {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.sog = 52576;
    own.record.cog = 0;
    own.record.hdg = 9000;  // the heading line goes east, the vector would go north
  }
  Draw();
  ShipSettings::Instance().ownVecPeriod = 360;
  const PointD c = picture.Screen(at);
  EXPECT_FALSE(picture.White(c.x + 100, c.y)) << "the heading line is drawn";
  for (int i = 30; i < 140; i += 10) EXPECT_TRUE(picture.White(c.x, c.y - i)) << i;  // past the beam line
}

// ---- the demo harbour ----

TEST_F(OwnShipLayerTest, AlongsideAPierOfTheDemoHarbour) {
  ASSERT_TRUE(TestSupport::EnsureChartEngine());
  const std::string folder = TestSupport::DemoChartFolder();
  CellCatalog harbour(folder);
  ASSERT_TRUE(harbour.Load());
  ShorelineCache demoCache(&harbour);
  OwnShipLayer demoLayer(&demoCache);

  // A 120 m ship heading east just inside the northern pier, 40 m from its end.
  const PointD at = TestSupport::DemoHarbourPoint(1250, 150);
  double lon, lat;
  Mercator().Inverse(at.x, at.y, &lon, &lat);
  ShoreTest::PlaceOwnShip(lon, lat);
  {
    OwnShip& own = OwnShip::Instance();
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.sog = 1029;
    own.record.cog = 9500;
    own.record.hdg = 9000;
    own.record.length = 1200;
    own.record.width = 200;
    own.record.left = 100;
    own.record.trail = 300;
  }
  demoCache.Refresh();
  ASSERT_TRUE(demoCache.Holds(TestSupport::kDemoHarbourCell));

  TestSupport::ChartPassRunner chartPass;
  ASSERT_TRUE(chartPass.OpenCatalogCells(folder, {TestSupport::kDemoOverviewCell, TestSupport::kDemoApproachCell,
                                                  TestSupport::kDemoHarbourCell}));
  chartPass.SetView(at, 4000, 800, 600);
  Image image;
  ASSERT_TRUE(chartPass.DrawPicture(image, 256));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&image));
  canvas.BeginDraw();
  demoLayer.Draw(canvas, chart, chartPass.View());
  canvas.EndDraw();
  ASSERT_TRUE(TestSupport::SavePng(image, "/tmp/corvane-ownship-demo-harbour.png"));
  // The distances come from the harbour cell's own shoreline edges, within a few hundred metres.
  const std::vector<DistanceItem>& items = demoLayer.Docking().items;
  ASSERT_FALSE(items.empty());
  for (const DistanceItem& item : items) EXPECT_LT(item.distance, 500);
}

// ---- docking distances ----

class DockingLayerTest : public OwnShipLayerTest {
 protected:
  // A cell around the ship with a quay 20 m off its starboard side (x = +30 m) and a pier head 60 m
  // ahead, 15 m to port.
  void SetUp() override {
    OwnShipLayerTest::SetUp();
    k = Mercator().ParallelRadius(kLayerLat) / Mercator().semiMajorAxis;
    ShoreTest::ShoreCell cell(1);
    cell.Record(0, kShorelineConstructionClass, 2,
                {{cell.Edge({Cm(30, -300), Cm(30, 300)})}, {cell.Edge({Cm(-60, 60), Cm(-15, 60), Cm(-15, 90)})}});
    ASSERT_TRUE(cell.writer.WriteTo(dir.File("quay.vtc")));
    ShoreTest::WriteCatalog(dir, {ShoreTest::CellSpec("quay", RectD{ship.x - 5000, ship.y - 5000, ship.x + 5000, ship.y + 5000})});
    ASSERT_TRUE(catalog.Load());
    picture.CentreOn(ship.x, ship.y, ScaleOf(2500));
  }
  PointD Map(double east, double north) const { return PointD{ship.x + east / k, ship.y + north / k}; }
  PointI Cm(double east, double north) const {
    const PointD m = Map(east, north);
    return PointI::FromPointD(PointD{m.x * 100, m.y * 100});
  }
  // The shoreline itself, thin and grey, under the layer, to see what the distances measure.
  void DrawShore(Picture& p) {
    const std::vector<std::vector<PointD>> lines = {{Map(30, -300), Map(30, 300)},
                                                    {Map(-60, 60), Map(-15, 60), Map(-15, 90)}};
    p.canvas.SetStrokeColor(Color{120, 120, 120, 255});
    p.canvas.SetStrokeWidth(3);
    for (const auto& line : lines) {
      for (size_t i = 0; i < line.size(); ++i) {
        const PointD s = p.Screen(line[i]);
        if (i == 0) p.canvas.MoveTo(float(s.x), float(s.y));
        else p.canvas.LineTo(float(s.x), float(s.y));
      }
      p.canvas.EndPath(Canvas::DrawMode::kStroke);
    }
  }
  double k = 1;
};

TEST_F(DockingLayerTest, DistancesFromTheHullToTheShoreAreDrawnOnceTheCacheHasTheCell) {
  Report(1029, 4500, 0);  // 2 knots, crabbing north-east towards the quay
  Draw();  // the ship layer has not read the cell yet
  EXPECT_TRUE(layer.Docking().items.empty());
  cache.Refresh();  // what the ship layer's next frame does
  DrawShore(picture);
  Draw();
  {
    // The whole scene, to be looked at.
    Picture whole(640, 480);
    const PointD middle = Map(0, 20);
    whole.CentreOn(middle.x, middle.y, ScaleOf(2000));
    DrawShore(whole);
    layer.Draw(whole.canvas, chart, whole.viewport);
    ASSERT_TRUE(TestSupport::SaveImagePng(whole.image, "/tmp/corvane-ownship-docking.png"));
  }

  // Ahead along 045 from the bow middle to the quay (42.4 m), then the corners: stern-starboard to the
  // quay, bow-starboard to the quay and bow-port to the pier head (both bow corners: they look at
  // different shores).
  const std::vector<DistanceItem>& items = layer.Docking().items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, DistanceItem::kAhead);
  EXPECT_NEAR(items[0].distance, 30 * std::sqrt(2.0), 0.05);
  EXPECT_NEAR(items[1].distance, 20, 0.05);
  EXPECT_NEAR(items[2].distance, 20, 0.05);
  EXPECT_NEAR(items[3].distance, std::sqrt(125.0), 0.05);  // (-10, 50) to the pier corner (-15, 60)

  const Color danger = Picture::Token("DNGHL"), magenta = Picture::Token("CHMGD");
  const PointD sternLine = picture.Screen(Map(20, -50));  // half way from (10, -50) to the quay
  EXPECT_TRUE(LayerTest::TintOf(picture.At(sternLine.x, sternLine.y), danger)) << "stern-starboard line";
  const PointD aheadLine = picture.Screen(Map(15, 65));
  EXPECT_TRUE(LayerTest::TintOf(picture.At(aheadLine.x, aheadLine.y), magenta)) << "ahead line";
  EXPECT_FALSE(LayerTest::TintOf(picture.At(sternLine.x, sternLine.y), magenta));
  // The stern label hangs below-right of its quay point: a box in the line's colour.
  const PointD sternLabel = picture.Screen(Map(30, -50));
  EXPECT_TRUE(Near(picture.At(sternLabel.x + 6, sternLabel.y + 6), danger, 60)) << "stern label box";
}

TEST_F(DockingLayerTest, NoDistancesFromGpsOrWithoutDimensions) {
  cache.Refresh();  // nothing: the cache fills only from AIS reports
  Report(0, 0, 0);
  cache.Refresh();
  struct Case {
    const char* name;
    uint8_t source;
    uint16_t left;
  } cases[] = {{"from GPS", OwnShip::kSourceGps, 100}, {"reference outside the hull", OwnShip::kSourceAis, 300}};
  for (const Case& c : cases) {
    Report(0, 0, 0, c.source);
    SetDimensions(1000, 200, c.left, 500);
    Draw();
    EXPECT_TRUE(layer.Docking().items.empty()) << c.name;
  }
  Report(0, 0, 0);
  Draw();
  EXPECT_EQ(layer.Docking().items.size(), 3u);
}

}  // namespace
}  // namespace Vantir
