// Where each mark of the ship layer lands, probed pixel by pixel against the geometry it is drawn
// from: the dot of a compact position, the triangle and the hull with their fill and outline, the
// heading line with its turn indicator, the dashes of a course vector and their phase, and a label
// in its candidate box with its halo and leader line. Positions hold to within one pixel, whether
// the marks are composited from stamps or (on a canvas that gives no pixels: a clip is set) drawn
// through the painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "ais/ship_geometry.h"
#include "shiplayers/ship_layer.h"
#include "shiplayers/ship_layer_frame.h"
#include "shiplayers/ship_label_places.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "presentation/display_settings.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "tests/shiplayers/ship_layer_fixture.h"

namespace Vantir {
namespace {

bool Inked(Color c) { return !(c == kPictureWhite); }

// The parameter: draw through the painter (true) rather than from stamps.
class ShipMarkGeometryTest : public ShipPictureTest, public testing::WithParamInterface<bool> {
 protected:
  void DrawAt(const Viewport& view) {
    if (!GetParam()) {
      layer_.Draw(canvas_, chart_, view);
      return;
    }
    canvas_.Save();
    canvas_.PushClipRect(RectF{0, 0, float(kWidth), float(kHeight)}, Canvas::ClipEdges::kAliased);
    layer_.Draw(canvas_, chart_, view);
    canvas_.Restore();
  }
  // A picture's name for this path.
  std::string Named(const std::string& name) const { return GetParam() ? name + "_painter" : name; }

  // The smallest box (edges inclusive) of the pixels in the region that satisfy `test`; all -1 when
  // there are none.
  template <class Test>
  RectI InkBox(int x0, int y0, int x1, int y1, Test test) {
    RectI box{-1, -1, -1, -1};
    bool any = false;
    for (int y = std::max(0, y0); y <= std::min(kHeight - 1, y1); ++y) {
      for (int x = std::max(0, x0); x <= std::min(kWidth - 1, x1); ++x) {
        if (!test(At(x, y))) continue;
        if (!any) box = RectI{x, y, x, y};
        any = true;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
  }

  static void ExpectBoxNear(const RectI& got, const RectI& want, int tolerance) {
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.right, want.right, tolerance);
    EXPECT_NEAR(got.bottom, want.bottom, tolerance);
  }

  ShipLayer layer_{ShipStore::Instance()};
};

// A 1 mm disc of the base colour at 208/255 round the rounded point of each compact position.
TEST_P(ShipMarkGeometryTest, DotsAreOneMillimetreDiscsAtTheirPoints) {
  const Viewport view = ViewAt(2000000);
  const double points[][2] = {{100, 100}, {200.3, 149.7}, {301.4, 201.2}};
  for (int i = 0; i < 3; ++i) AddPositionAt(view, 70 + i, points[i][0], points[i][1]);
  DrawAt(view);
  Save(Named("geometry_dots"));
  const double r = 1 / GetPixelSizeMm();
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    const int cx = RoundToInt32(p[0]), cy = RoundToInt32(p[1]);
    EXPECT_TRUE(NearColour(At(cx, cy), OverWhite(kShipBaseBlue, 208), 4));
    const int reach = int(std::ceil(r)) + 3;
    // The disc covers [c - r, c + r): pixels c - r to c + r - 1.
    ExpectBoxNear(InkBox(cx - reach, cy - reach, cx + reach, cy + reach, Inked),
                  RectI{cx - int(r), cy - int(r), cx + int(r) - 1, cy + int(r) - 1}, 1);
  }
}

// The triangle: 3 mm long along the heading, its fill of 160/255 inside, its outline in the full
// colour, and its ink within a pixel of the outline's box grown by the fill's 2 px edge.
TEST_P(ShipMarkGeometryTest, TrianglesPointAlongTheirHeading) {
  const Viewport view = ViewAt(200000);
  const float p = GetPixelSizeMm();
  for (uint16_t hdg : {uint16_t(0), uint16_t(9000), uint16_t(13500), uint16_t(25000)}) {
    SCOPED_TRACE(hdg);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    AddShipAt(view, 80, 200, 150).hdg = hdg;
    Clear();
    DrawAt(view);
    if (hdg == 13500) Save(Named("geometry_triangle"));
    const double u = ShipScreenAngle(hdg, 0, 0);
    PointI outline[4];
    RectI box;
    ShipSymbolOutline(outline, &box, 200, 150, u, 1, p);
    ExpectBoxNear(InkBox(170, 120, 230, 180, Inked), RectI{box.left - 1, box.top - 1, box.right, box.bottom}, 1);
    // The centroid is filled; just inside the apex the outline shows in full strength.
    const int gx = (outline[0].x + outline[1].x + outline[2].x) / 3, gy = (outline[0].y + outline[1].y + outline[2].y) / 3;
    EXPECT_TRUE(NearColour(At(gx, gy), OverWhite(kShipBaseBlue, kFreshShipAlpha), 6));
    const double ax = outline[0].x - std::cos(u) * 1.2, ay = outline[0].y + std::sin(u) * 1.2;
    EXPECT_TRUE(TintOf(At(int(std::floor(ax)), int(std::floor(ay))), kShipBaseBlue, 0.6));
    // Three pixels beyond the apex nothing is drawn.
    const double bx = outline[0].x + std::cos(u) * 3, by = outline[0].y - std::sin(u) * 3;
    EXPECT_FALSE(Inked(At(int(std::floor(bx)), int(std::floor(by)))));
  }
}

// A hull of 300 m by 50 m reported from near its stern is drawn about its centre, ahead of the
// reported point, within a pixel of its outline.
TEST_P(ShipMarkGeometryTest, HullsSitAtTheirCentre) {
  const Viewport view = ViewAt(20000);
  const float p = GetPixelSizeMm();
  for (uint16_t hdg : {uint16_t(3000), uint16_t(20000)}) {
    SCOPED_TRACE(hdg);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 81, 200, 150);
    ship.hdg = hdg;
    ship.length = 3000;
    ship.width = 500;
    ship.trail = 500;
    ship.left = 250;
    const double lat = ship.lat / 1e6;
    Clear();
    DrawAt(view);
    if (hdg == 3000) Save(Named("geometry_hull"));
    const double u = ShipScreenAngle(hdg, 0, 0);
    const HullPlacement hull =
        PlaceHull(3000, 500, 250, 500, lat, ChartProjection(), view.scale, p, 200, 150, u);
    ASSERT_TRUE(hull.drawHull);
    PointI outline[8];
    RectI box;
    ShipHullOutline(outline, &box, hull.lengthPx, hull.widthPx, hull.x, hull.y, u);
    ExpectBoxNear(InkBox(0, 0, kWidth - 1, kHeight - 1, Inked), RectI{box.left - 1, box.top - 1, box.right, box.bottom},
                  1);
    EXPECT_TRUE(NearColour(At(RoundToInt32(hull.x), RoundToInt32(hull.y)), OverWhite(kShipBaseBlue, kFreshShipAlpha), 6));
    // The middle of the stern edge (between outline points 3 and 4) carries the outline.
    const PointI stern{(outline[3].x + outline[4].x) / 2, (outline[3].y + outline[4].y) / 2};
    EXPECT_TRUE(AnyIn(stern.x - 1, stern.y - 1, stern.x + 1, stern.y + 1, [](Color c) { return TintOf(c, kShipBaseBlue, 0.6); }));
  }
}

// The heading line runs 10 mm from the ship's point along the heading, the turn indicator 2 mm on
// from its end to the side of the turn; neither reaches further.
TEST_P(ShipMarkGeometryTest, HeadingLineAndTurnIndicatorEndWhereTheyShould) {
  ShipSettings::Instance().vecLine = false;
  const Viewport view = ViewAt(20000);
  const double p = GetPixelSizeMm();
  for (uint16_t hdg : {uint16_t(6000), uint16_t(21000)}) {
    SCOPED_TRACE(hdg);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 82, 200, 150);
    ship.hdg = hdg;
    ship.sog = 3000;
    ship.rot = 600;
    Clear();
    DrawAt(view);
    if (hdg == 6000) Save(Named("geometry_heading_line"));
    const double u = ShipScreenAngle(hdg, 0, 0), len = 10 / p, d = 2 / p;
    const PointI p1{200 + RoundToInt32(std::cos(u) * len), 150 + RoundToInt32(-std::sin(u) * len)};
    const PointI p2{p1.x + RoundToInt32(std::sin(u) * d), p1.y + RoundToInt32(std::cos(u) * d)};
    auto strong = [](Color c) { return TintOf(c, kShipBaseBlue, 0.45); };
    for (double t : {0.6, 0.8, 0.95}) {
      const int x = RoundToInt32(200 + (p1.x - 200) * t), y = RoundToInt32(150 + (p1.y - 150) * t);
      EXPECT_TRUE(AnyIn(x, y, x, y, strong) || AnyIn(x - 1, y - 1, x + 1, y + 1, strong)) << t;
    }
    const int mx = (p1.x + p2.x) / 2, my = (p1.y + p2.y) / 2;
    EXPECT_TRUE(AnyIn(mx - 1, my - 1, mx + 1, my + 1, strong));
    // Nothing 3 px beyond the heading line's end, nor beyond the indicator's.
    const int ex = RoundToInt32(p1.x + std::cos(u) * 3), ey = RoundToInt32(p1.y - std::sin(u) * 3);
    EXPECT_FALSE(Inked(At(ex, ey)));
    const int fx = RoundToInt32(p2.x + std::sin(u) * 3), fy = RoundToInt32(p2.y + std::cos(u) * 3);
    EXPECT_FALSE(Inked(At(fx, fy)));
  }
  ShipSettings::Instance().vecLine = true;
}

// The dashes of a course vector start at the ship's point and repeat every dash + gap pixels along
// it, horizontally and diagonally; the last one ends at the vector's end.
TEST_P(ShipMarkGeometryTest, CourseVectorDashesKeepTheirPhase) {
  ShipSettings& s = ShipSettings::Instance();
  s.headLine = false;
  s.vecPeriod = 180;
  const Viewport view = ViewAt(20000);
  const double p = GetPixelSizeMm();
  const int on = int(std::ceil(3.6 / p - 1e-4)), off = int(std::ceil(1.8 / p - 1e-4));
  for (uint16_t cog : {uint16_t(9000), uint16_t(13500)}) {
    SCOPED_TRACE(cog);
    TargetTest::Reset();
    TargetReplayClock().running = true;
    ShipRecord& ship = AddShipAt(view, 83, 60, 60);
    ship.cog = cog;
    ship.hdg = cog;
    ship.sog = 2500;  // 450 m in 180 s
    double lon, lat, endLat, endLon;
    LonLatOf(view, 60, 60, &lon, &lat);
    ASSERT_TRUE(ChartEllipsoid().RhumbLineDirect(lat, lon, cog / 100.0, 450, &endLat, &endLon));
    const PointI end = ScreenOf(view, endLon, endLat);
    Clear();
    DrawAt(view);
    if (cog == 13500) Save(Named("geometry_course_vector"));
    const double dx = end.x - 60, dy = end.y - 60, length = std::hypot(dx, dy);
    int checked = 0;
    for (double t = 12; t < length - 2; t += 0.5) {
      const double phase = std::fmod(t, on + off);
      if (std::fabs(phase) < 1.5 || std::fabs(phase - on) < 1.5 || std::fabs(phase - on - off) < 1.5) continue;
      const int x = int(std::floor(60.5 + dx * t / length)), y = int(std::floor(60.5 + dy * t / length));
      const bool dash = phase < on;
      if (dash) {
        EXPECT_TRUE(TintOf(At(x, y), kShipBaseBlue, 0.3)) << t;
      } else {
        EXPECT_FALSE(Inked(At(x, y))) << t;
      }
      ++checked;
    }
    EXPECT_GT(checked, 150);
    // Nothing beyond the end.
    const int bx = RoundToInt32(end.x + dx / length * 3), by = RoundToInt32(end.y + dy / length * 3);
    EXPECT_FALSE(AnyIn(bx - 1, by - 1, bx + 1, by + 1, Inked));
  }
  s.headLine = true;
  s.vecPeriod = 360;
}

// A label takes its first candidate box above and to the right: its text in the label colour inside
// the box, its halo no more than a halo step outside it, and a leader line from the ship to the
// box's anchor.
TEST_P(ShipMarkGeometryTest, LabelsFillTheirCandidateBox) {
  const Viewport view = ViewAt(20000);
  const float p = GetPixelSizeMm();
  std::snprintf(AddShipAt(view, 84, 150, 180).name, 21, "WIDE NAME 42");
  DrawAt(view);
  Save(Named("geometry_label"));
  ChartTextDrawer measure;
  measure.BindCanvas(&canvas_);
  measure.SetPixelSizeMm(p);
  measure.SetFont("", std::max(1.0f, 10 * DisplaySettings::Instance().GetFontScale()), false, false);
  const RectF measured = measure.MeasureText(0, 0, "WIDE NAME 42", kJustifyStart, kJustifyStart, 0, 0);
  measure.UnbindCanvas();
  const int tw = RoundToInt32(measured.right) - RoundToInt32(measured.left);
  const int th = RoundToInt32(measured.bottom) - RoundToInt32(measured.top);
  const int o = RoundToInt32(8 / p);
  const LabelCandidate place = LabelCandidateBox(0, o, 150, 180, tw, th);
  const Color text = Token("SHIPS"), halo = Token("DEPMD");
  const int step = int(std::ceil(0.2 / p));
  const RectI textInk = InkBox(0, 0, kWidth - 1, 180 - o + 4, [&](Color c) { return NearColour(c, text, 40); });
  ASSERT_GE(textInk.left, 0) << "no label text";
  EXPECT_GE(textInk.left, place.box.left);
  EXPECT_LE(textInk.left, place.box.left + 3);
  EXPECT_GE(textInk.top, place.box.top);
  EXPECT_LT(textInk.right, place.box.right);
  EXPECT_LT(textInk.bottom, place.box.bottom);
  EXPECT_GT(textInk.right - textInk.left, tw * 3 / 4);
  const RectI haloInk = InkBox(0, 0, kWidth - 1, 180 - o + 4, [&](Color c) { return NearColour(c, halo, 12); });
  ASSERT_GE(haloInk.left, 0) << "no halo";
  EXPECT_GE(haloInk.left, place.box.left - step);
  EXPECT_LE(haloInk.right, place.box.right + step);
  EXPECT_GE(haloInk.top, place.box.top - step);
  // The leader from the ship to the anchor, in the base colour.
  const int mx = (150 + place.anchor.x) / 2, my = (180 + place.anchor.y) / 2;
  EXPECT_TRUE(AnyIn(mx - 1, my - 1, mx + 1, my + 1, [](Color c) { return TintOf(c, kShipBaseBlue, 0.4); }));
}

INSTANTIATE_TEST_SUITE_P(Paths, ShipMarkGeometryTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Painter" : "Stamps"; });

}  // namespace
}  // namespace Vantir
