// The area, tide and track layers drawn into images: pixels probed where the outlines, fills,
// arrows and dots must (and must not) be, and each picture written as a PNG for a look.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>

#include "ais/track_point.h"
#include "chartdata/viewport.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "services/area_layers.h"
#include "services/engine_geodesy.h"
#include "services/json_features.h"
#include "services/polled_tables.h"
#include "services/region_query_state.h"
#include "services/tide_layer.h"
#include "services/track_layers.h"
#include "presentation/presentation_library.h"

namespace Vantir {
namespace {

constexpr Color kWhite{255, 255, 255, 255};

PointD Project(double lon, double lat) {
  PointD p;
  EngineMercator().Forward(lon, lat, &p.x, &p.y);
  return p;
}

// A 400 x 300 view showing the box 121.0..121.1 E, 31.0..31.1 N.
Viewport HarbourView() {
  Viewport v;
  v.screenWidth = 400;
  v.screenHeight = 300;
  const PointD a = Project(121.0, 31.0), b = Project(121.1, 31.1);
  v.FitRect(RectD{a.x, a.y, b.x, b.y}, 1.0);
  return v;
}

PointI ScreenOf(const Viewport& v, double lon, double lat) {
  const PointD p = Project(lon, lat);
  PointI s;
  v.MapToScreen(p.x, p.y, &s.x, &s.y);
  return s;
}

class LayerPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(image_.Create(400, 300, 1));
    ASSERT_TRUE(canvas_.BindImage(&image_));
    canvas_.BeginDraw();
    canvas_.Clear(kWhite);
  }
  void Finish(const std::string& name) {
    canvas_.EndDraw();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane_layer_pictures";
    std::filesystem::create_directories(dir);
    cairo_surface_write_to_png(image_.Pixels(), (dir / (name + ".png")).c_str());
  }
  Color At(int x, int y) {
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image_));
    return lock.PixelAt(x, y);
  }
  bool Blank() {
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image_));
    RectI bounds;
    return !lock.OpaqueBounds(kWhite, &bounds);
  }
  Image image_;
  Canvas canvas_;
  Viewport view_ = HarbourView();
};

std::shared_ptr<Feature> AreaFromJson(const std::string& geometry) {
  auto f = std::make_shared<Feature>();
  f->source = std::make_shared<GeoJson::FT>();
  EXPECT_TRUE(f->source->Parse(Json::parse(R"({"type":"Feature","properties":{"VANTIR_ID":1},"geometry":)" + geometry + "}")));
  EXPECT_TRUE(f->FromGeoJson());
  return f;
}

void SelectOnly(const std::shared_ptr<Feature>& f, int32_t index) {
  OP::JsonFeatures::Instance().Clear();
  OP::JsonFeatures::Instance().Add(f);
  SelectedAreaIndex() = index;
}

TEST_F(LayerPicture, SelectedAreaWithAHole) {
  SelectOnly(AreaFromJson(R"({"type":"Polygon","coordinates":[[[121.01,31.01],[121.09,31.01],[121.09,31.09],[121.01,31.09],[121.01,31.01]],)"
                          R"([[121.04,31.04],[121.06,31.04],[121.06,31.06],[121.04,31.06],[121.04,31.04]]]})"),
             0);
  SelFeatureLyr layer;
  layer.DrawArea(canvas_, view_);
  Finish("selected_area");
  const PointI inside = ScreenOf(view_, 121.02, 31.05);
  const PointI hole = ScreenOf(view_, 121.05, 31.05);
  const PointI edge = ScreenOf(view_, 121.01, 31.05);
  const Color fill = At(inside.x, inside.y);
  EXPECT_LT(fill.r, 240);  // grey over white
  EXPECT_EQ(fill.r, fill.b);
  EXPECT_EQ(At(hole.x, hole.y), kWhite);  // the inner ring is a hole, not joined to the outer one
  EXPECT_LT(At(edge.x, edge.y).r, 140);    // outline
  const PointI outside = ScreenOf(view_, 121.005, 31.05);
  EXPECT_EQ(At(outside.x, outside.y), kWhite);
}

TEST_F(LayerPicture, SelectedPointsAndNothingSelected) {
  SelectOnly(AreaFromJson(R"({"type":"MultiPoint","coordinates":[[121.05,31.05]]})"), 0);
  SelFeatureLyr layer;
  layer.DrawArea(canvas_, view_);
  const PointI p = ScreenOf(view_, 121.05, 31.05);
  const float half = 1.5f / GetPixelSizeMm();  // a 3 mm circle
  EXPECT_NE(At(p.x, p.y), kWhite);
  EXPECT_EQ(At(p.x + int(half) + 3, p.y), kWhite);
  canvas_.Clear(kWhite);
  for (int32_t index : {-1, 1}) {
    SelectedAreaIndex() = index;
    layer.DrawArea(canvas_, view_);
  }
  Finish("selected_none");
  EXPECT_TRUE(Blank());
}

TEST_F(LayerPicture, QueryRectangleAndPolygon) {
  OP::QueryAreaLayer layer;
  OP::RegionQuery q;
  q.rect = RectD{121.08, 31.02, 121.02, 31.08};  // corners swapped
  OP::SetRegionQuery(q);
  layer.DrawQuery(canvas_, view_);
  const PointI centre = ScreenOf(view_, 121.05, 31.05);
  EXPECT_NE(At(centre.x, centre.y), kWhite);
  const PointI out = ScreenOf(view_, 121.09, 31.05);
  EXPECT_EQ(At(out.x, out.y), kWhite);
  Finish("query_rectangle");

  // The statistics panel is open but no point is drawn: nothing, although a rectangle is set.
  canvas_.BeginDraw();
  canvas_.Clear(kWhite);
  q.polygonMode = true;
  OP::SetRegionQuery(q);
  layer.DrawQuery(canvas_, view_);
  EXPECT_TRUE(Blank());
  q.polygon = {{121.02, 31.02}, {121.08, 31.02}, {121.05, 31.08}};
  OP::SetRegionQuery(q);
  layer.DrawQuery(canvas_, view_);
  Finish("query_polygon");
  const PointI inTriangle = ScreenOf(view_, 121.05, 31.04);
  const PointI corner = ScreenOf(view_, 121.025, 31.075);
  EXPECT_NE(At(inTriangle.x, inTriangle.y), kWhite);
  EXPECT_EQ(At(corner.x, corner.y), kWhite);

  // All zero: unset.
  canvas_.BeginDraw();
  canvas_.Clear(kWhite);
  OP::SetRegionQuery(OP::RegionQuery{});
  layer.DrawQuery(canvas_, view_);
  EXPECT_TRUE(Blank());
  canvas_.EndDraw();
}

TEST_F(LayerPicture, TideArrowsPointAlongTheCurrent) {
  auto grid = std::make_shared<TidalCurrentGrid>();
  grid->time = "2026-12-10 17:00";
  grid->samples = {{121.03, 31.05, 250, 90}, {121.07, 31.03, 250, 0}};  // east, north: 2.5 km shafts
  SetTidalCurrents(grid);
  OP::TideLayer layer;
  OP::TideLayerShown() = false;
  layer.DrawCurrents(canvas_, view_);
  EXPECT_TRUE(Blank());
  OP::TideLayerShown() = true;
  layer.DrawCurrents(canvas_, view_);
  OP::TideLayerShown() = false;
  Finish("tide_arrows");

  auto blue = [&](int x, int y) {
    const Color c = At(x, y);
    return c.b > 200 && c.r < 200;
  };
  const PointI east = ScreenOf(view_, 121.03, 31.05);
  EXPECT_TRUE(blue(east.x + 20, east.y));  // the shaft runs east
  EXPECT_FALSE(blue(east.x - 20, east.y));
  const PointI north = ScreenOf(view_, 121.07, 31.03);
  EXPECT_TRUE(blue(north.x, north.y - 20));  // and north
  // The head of the east arrow lies behind its tip (west of it), above and below the shaft.
  double lat = 0, lon = 0;
  ASSERT_TRUE(EngineEllipsoid().RhumbLineDirect(31.05, 121.03, 90, 2500, &lat, &lon));
  const PointI tip = ScreenOf(view_, lon, lat);
  const int g = int(1.5f / GetPixelSizeMm());
  bool headAbove = false, headBelow = false;
  for (int dx = 1; dx <= g; ++dx)
    for (int dy = 2; dy <= g; ++dy) {
      headAbove |= blue(tip.x - dx, tip.y - dy);
      headBelow |= blue(tip.x - dx, tip.y + dy);
    }
  EXPECT_TRUE(headAbove);
  EXPECT_TRUE(headBelow);
  EXPECT_FALSE(blue(tip.x + g, tip.y - g / 2));
  // The title at the top centre, 5 mm high.
  bool title = false;
  for (int x = 150; x < 250; ++x)
    for (int y = 5; y < 30; ++y) title |= At(x, y).r < 100;
  EXPECT_TRUE(title);
  SetTidalCurrents(nullptr);
}

// The process-wide presentation library for the painters of the track layers.
class TrackPicture : public LayerPicture {
 protected:
  static void SetUpTestSuite() {
    if (ProcessPresentationLibrary()) return;
    auto library = std::make_unique<PresentationLibrary>();
    ASSERT_TRUE(LoadEmbeddedPresentationLibrary(*library));
    SetProcessPresentationLibrary(std::move(library));
  }
  static std::vector<HistoryPoint> Track(std::initializer_list<std::pair<double, double>> positions) {
    std::vector<HistoryPoint> points;
    for (const auto& [lon, lat] : positions) {
      HistoryPoint p;
      p.lon = int32_t(std::lround(lon * 1e6));
      p.lat = int32_t(std::lround(lat * 1e6));
      points.push_back(p);
    }
    return points;
  }
  // A 400 x 300 view of 121.04..121.06 E, 31.04..31.06 N: about 1:43,000 with 0.2 mm pixels.
  static Viewport CloseView() {
    Viewport v;
    v.screenWidth = 400;
    v.screenHeight = 300;
    const PointD a = Project(121.04, 31.04), b = Project(121.06, 31.06);
    v.FitRect(RectD{a.x, a.y, b.x, b.y}, 1.0);
    return v;
  }
  Color Plrte() {
    const Palette* palette = ProcessPresentationLibrary()->colourTables.GetPalette(0);
    return palette ? palette->ColourByToken("PLRTE") : Color{};
  }
  static bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
  }
};

TEST_F(TrackPicture, PlaybackTrackLineAndDots) {
  ASSERT_NE(Plrte(), Color{});
  OP::PlaybackLayer layer;
  EXPECT_EQ(layer.LayerId(), 10005);
  view_ = CloseView();
  const auto points = Track({{121.042, 31.042}, {121.05, 31.05}, {121.058, 31.046}, {121.2, 31.05}});
  layer.SetTrack(points);
  layer.DrawTrack(canvas_, view_);
  EXPECT_TRUE(Blank());  // not enabled yet
  layer.SetEnabled(true);
  layer.SetTrack(points);
  layer.DrawTrack(canvas_, view_);
  Finish("playback_track");
  // At this scale (about 1:40,000 on a 0.2 mm pixel) every position inside the view has a dot:
  // white inside, outlined in the track colour.
  ASSERT_LT(view_.ScaleDenominatorAt(0, 0, EngineMercator(), GetPixelSizeMm()), kTrackDotScale);
  const PointI dot = ScreenOf(view_, 121.05, 31.05);
  EXPECT_EQ(At(dot.x, dot.y), kWhite);
  const float w = std::max(1.0f, 0.5f / GetPixelSizeMm());
  EXPECT_TRUE(Near(At(dot.x + int(std::lround(1.5f * w)), dot.y), Plrte()));
  // The line between two positions is in the track colour.
  const PointI mid = ScreenOf(view_, 121.046, 31.046);
  EXPECT_TRUE(Near(At(mid.x, mid.y), Plrte()));
  // The position outside the view is part of the line but gets no dot.
  const PointI edge = ScreenOf(view_, 121.0595, 31.046042);
  EXPECT_TRUE(Near(At(edge.x, edge.y), Plrte()));
  // Switching off empties the track.
  layer.SetEnabled(false);
  layer.SetEnabled(true);
  canvas_.BeginDraw();
  canvas_.Clear(kWhite);
  layer.DrawTrack(canvas_, view_);
  canvas_.EndDraw();
  EXPECT_TRUE(Blank());
}

// A gap in the record longer than the track gap is left open: the positions before and after it are
// joined among themselves, not across it.
TEST_F(TrackPicture, PlaybackTrackLeftOpenAcrossAGapInTime) {
  OP::PlaybackLayer layer;
  layer.SetEnabled(true);
  view_ = CloseView();
  struct Case {
    double gap;
    bool joined;
  };
  for (const Case& c : {Case{double(kTrackGapSeconds), true}, Case{kTrackGapSeconds + 0.5, false}, Case{3600, false}}) {
    SCOPED_TRACE(c.gap);
    auto points = Track({{121.042, 31.05}, {121.046, 31.05}, {121.054, 31.05}, {121.058, 31.05}});
    const double times[] = {0, 10, 10 + c.gap, 20 + c.gap};
    for (size_t i = 0; i < points.size(); ++i) points[i].time = 1.8e9 + times[i];
    layer.SetTrack(points);
    canvas_.BeginDraw();
    canvas_.Clear(kWhite);
    layer.DrawTrack(canvas_, view_);
    if (c.gap == 3600)
      Finish("playback_track_gap");
    else
      canvas_.EndDraw();
    const auto lineAt = [&](double lon) {
      const PointI p = ScreenOf(view_, lon, 31.05);
      return Near(At(p.x, p.y), Plrte());
    };
    EXPECT_TRUE(lineAt(121.044));
    EXPECT_EQ(lineAt(121.05), c.joined);
    EXPECT_TRUE(lineAt(121.056));
  }
}

TEST_F(TrackPicture, TrackLayerDotsOnlyAtLargeScales) {
  OP::TrackLayer layer;
  EXPECT_EQ(layer.LayerId(), 10003);
  view_ = CloseView();
  QueryTrackResult track;
  track.points = Track({{121.05, 31.05}});
  layer.SetTrack(track);
  OP::TrackLayerShown() = true;
  layer.DrawTrack(canvas_, view_);
  // One position: no line, one dot in the track colour.
  const PointI dot = ScreenOf(view_, 121.05, 31.05);
  EXPECT_TRUE(Near(At(dot.x, dot.y), Plrte()));
  EXPECT_EQ(At(dot.x + 10, dot.y), kWhite);

  // Zoomed out beyond 1:50,000 the dots go; the line stays.
  track.points = Track({{121.0, 31.0}, {121.5, 31.5}});
  layer.SetTrack(track);
  Viewport wide;
  wide.screenWidth = 400;
  wide.screenHeight = 300;
  const PointD a = Project(120.9, 30.9), b = Project(121.6, 31.6);
  wide.FitRect(RectD{a.x, a.y, b.x, b.y}, 1.0);
  ASSERT_GE(wide.ScaleDenominatorAt(0, 0, EngineMercator(), GetPixelSizeMm()), kTrackDotScale);
  canvas_.BeginDraw();
  canvas_.Clear(kWhite);
  layer.DrawTrack(canvas_, wide);
  Finish("track_wide");
  const PointI end = ScreenOf(wide, 121.0, 31.0);
  const PointI mid = ScreenOf(wide, 121.25, 31.25);
  EXPECT_TRUE(Near(At(mid.x, mid.y), Plrte()));
  EXPECT_EQ(At(end.x - 3, end.y + 3), kWhite);  // no dot around the end point
  layer.ClearTrack();
  canvas_.BeginDraw();
  canvas_.Clear(kWhite);
  layer.DrawTrack(canvas_, wide);
  OP::TrackLayerShown() = false;
  canvas_.EndDraw();
  EXPECT_TRUE(Blank());
}

}  // namespace
}  // namespace Vantir
