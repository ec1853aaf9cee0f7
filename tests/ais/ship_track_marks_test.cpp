// Past tracks and track dots as the ship layer paints them from stamps: a line goes segment by
// segment with its round joins and gives what the painter's stroke gives, a translucent line does
// not darken where its pieces meet, a track crossing the screen's edge is drawn up to the edge, and
// a ship that moved between two frames shows its new track, not the one it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ais/ship_layer.h"
#include "ais/ship_mark_painter.h"
#include "ais/ship_settings.h"
#include "ais/ship_stamp_index.h"
#include "ais/ship_store.h"
#include "render/polygon_clipper.h"
#include "render/symbol_renderer.h"
#include "tests/ais/ship_layer_fixture.h"

namespace Vantir {
namespace {

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kInk{40, 120, 60, 255};

// Marks drawn on a picture of its own, through the layer's mark painter (stamps) or through the
// painter alone (Cairo strokes and fills), for comparing the two.
class MarkPicture {
 public:
  static constexpr int kSide = 120;

  MarkPicture() {
    EXPECT_TRUE(image_.Create(kSide, kSide, 1));
    EXPECT_TRUE(canvas_.BindImage(&image_));
    canvas_.BeginDraw();
    canvas_.Clear(kWhite);
    painter_.BindCanvas(&canvas_);
    painter_.SetClipRect(RectI{0, 0, kSide, kSide});
    marks_.SetBands(1);
  }
  ~MarkPicture() { painter_.UnbindCanvas(); }

  template <class Draw>
  void Stamped(Draw draw) {
    marks_.Begin(RectI{0, 0, kSide, kSide});
    EXPECT_TRUE(marks_.Stamping());
    draw(marks_);
    marks_.End();
  }
  SymbolRenderer& Painter() { return painter_; }
  ShipStamps& Stamps() { return marks_.Stamps(); }
  Color At(int x, int y) {
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image_));
    return lock.PixelAt(x, y);
  }

 private:
  Image image_;
  Canvas canvas_;
  SymbolRenderer painter_;
  PolygonClipper clipper_;
  ShipMarkPainter marks_{painter_, clipper_};
};

int Difference(Color a, Color b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Every pixel of the two pictures within `tolerance` in each channel, and the pixels that one
// inks at least half-way inked in the other: the same line, its edges within the rounding of
// laying the pieces one over the other.
void ExpectSameLine(MarkPicture& stamped, MarkPicture& stroked, int tolerance) {
  int worst = 0, inked = 0;
  for (int y = 0; y < MarkPicture::kSide; ++y) {
    for (int x = 0; x < MarkPicture::kSide; ++x) {
      const Color a = stamped.At(x, y), b = stroked.At(x, y);
      worst = std::max(worst, Difference(a, b));
      inked += Difference(b, kWhite) > 0;
      if (Difference(b, kWhite) >= Difference(kInk, kWhite) / 2) {
        EXPECT_GT(Difference(a, kWhite), 0) << x << "," << y;
      }
      if (Difference(a, kWhite) >= Difference(kInk, kWhite) / 2) {
        EXPECT_GT(Difference(b, kWhite), 0) << x << "," << y;
      }
    }
  }
  EXPECT_LE(worst, tolerance);
  EXPECT_GT(inked, 10);
}

// Lines with round joins: a sharp turn, a zig-zag of one-pixel steps with points repeated, a
// closed triangle, a segment longer than a stamp may reach, and a line running off the picture;
// each one pixel and three pixels wide, stamped as the layer draws tracks and stroked by the painter.
// Where pieces overlap an edge pixel takes the colour twice (at most 80 of the ink's 215 levels
// from white more than the stroke); what either inks half-way the other inks too.
TEST(ShipTrackMarksTest, SegmentsWithRoundJoinsGiveThePaintersStroke) {
  const struct Case {
    const char* name;
    std::vector<PointI> points;
  } cases[] = {
      {"sharp turn", {{20, 30}, {90, 40}, {25, 60}}},
      {"steps", {{10, 100}, {11, 100}, {12, 99}, {12, 99}, {13, 99}, {15, 98}, {16, 98}, {18, 96}, {18, 96}}},
      {"closed", {{30, 30}, {90, 30}, {60, 90}, {30, 30}}},
      {"long", {{5, 5}, {40, 20}, {40, 20}, {115, 110}, {20, 110}}},
      {"off the picture", {{60, 60}, {-30, 70}, {-40, 200}, {100, 140}, {100, 100}}},
  };
  for (const Case& c : cases) {
    for (float width : {1.0f, 3.0f}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
      MarkPicture stamped, stroked;
      stamped.Stamped([&](ShipMarkPainter& marks) {
        marks.Line(c.points.data(), int32_t(c.points.size()), kInk, width, Canvas::kCapFlat, Canvas::kJoinRound);
      });
      stroked.Painter().DrawPolylineEx(c.points.data(), int32_t(c.points.size()), width, kInk, Canvas::kCapFlat,
                                        Canvas::kJoinRound);
      ExpectSameLine(stamped, stroked, 80);
    }
  }
}

// Segments are kept by their offset alone: a second line made of the same steps elsewhere, and a
// line that grew at one end and lost the other, need no new stamp.
TEST(ShipTrackMarksTest, SegmentsAreSharedByTheirOffset) {
  MarkPicture picture;
  const std::vector<PointI> first = {{10, 10}, {14, 12}, {18, 14}, {21, 14}, {24, 18}};
  const std::vector<PointI> moved = {{54, 70}, {58, 72}, {61, 72}, {64, 76}, {68, 78}};
  picture.Stamped([&](ShipMarkPainter& marks) {
    marks.Line(first.data(), int32_t(first.size()), kInk, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound);
  });
  const uint64_t made = picture.Stamps().Renders();
  EXPECT_GT(made, 0u);
  picture.Stamps().BeginFrame();
  picture.Stamped([&](ShipMarkPainter& marks) {
    marks.Line(moved.data(), int32_t(moved.size()), kInk, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound);
  });
  EXPECT_EQ(picture.Stamps().Renders(), made);
}

// A translucent line is laid once where its segments meet: no pixel darker than the colour at its
// alpha over white. Overlapping discs of a translucent colour likewise.
TEST(ShipTrackMarksTest, TranslucentLinesAndDotsDoNotDarkenWhereTheyOverlap) {
  const Color ink = Color::WithAlpha(kInk, 110);
  const Color once = OverWhite(ink, ink.a);
  const std::vector<PointI> line = {{10, 20}, {100, 25}, {15, 50}, {16, 50}, {17, 51}, {60, 100}};
  const std::vector<PointI> dots = {{30, 80}, {31, 80}, {33, 81}, {35, 81}};
  MarkPicture picture;
  picture.Stamped([&](ShipMarkPainter& marks) {
    marks.Line(line.data(), int32_t(line.size()), ink, 3.0f, Canvas::kCapFlat, Canvas::kJoinRound);
    marks.Dots(dots.data(), int32_t(dots.size()), 3.0f, ink);
  });
  int darkest = 255;
  for (int y = 0; y < MarkPicture::kSide; ++y)
    for (int x = 0; x < MarkPicture::kSide; ++x) darkest = std::min<int>(darkest, picture.At(x, y).g);
  EXPECT_GE(darkest, once.g - 2);
  EXPECT_LE(darkest, once.g + 2);  // some pixel is wholly covered
}

// Opaque dots one by one, as the painter fills them one after the other (a point repeated right
// after itself gets its dot once).
TEST(ShipTrackMarksTest, OpaqueDotsGiveThePaintersDiscs) {
  const std::vector<PointI> dots = {{30, 30}, {31, 30}, {33, 32}, {60, 60}, {118, 2}, {-1, 50}};
  for (float radius : {1.0f, 2.5f}) {
    SCOPED_TRACE(radius);
    MarkPicture stamped, filled;
    stamped.Stamped([&](ShipMarkPainter& marks) { marks.Dots(dots.data(), int32_t(dots.size()), radius, kInk); });
    Canvas& canvas = *filled.Painter().BoundCanvas();
    canvas.SetFillColor(kInk);
    for (const PointI& p : dots) {
      canvas.DrawEllipse(RectF{p.x - radius, p.y - radius, p.x + radius, p.y + radius}, Canvas::DrawMode::kFill);
    }
    ExpectSameLine(stamped, filled, 24);
  }
}

// The packed-key index: keys found after many inserts and erases in any order (erasing moves keys
// of a shared probe run back), and never a key that was erased.
TEST(ShipTrackMarksTest, StampIndexFindsWhatItKeeps) {
  StampIndex index;
  std::vector<StampKey> keys;
  for (int32_t i = 0; i < 3000; ++i) {
    StampKey key(uint8_t(1 + i % 3), 0, 0, uint8_t(i % 2), 2, 1.0f + float(i % 5));
    EXPECT_TRUE(key.Add(i % 97 - 48));
    EXPECT_TRUE(key.Add(i / 97 - 15));
    keys.push_back(key);
  }
  for (uint32_t i = 0; i < keys.size(); ++i) index.Insert(keys[i], i);
  EXPECT_EQ(index.Size(), keys.size());
  for (uint32_t i = 0; i < keys.size(); i += 3) index.Erase(keys[i]);
  for (uint32_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(index.Find(keys[i]), i % 3 == 0 ? StampIndex::kNone : i) << i;
  }
  // Coordinates beyond 12 bits, and more than sixteen, are refused.
  StampKey key(1, 0, 0, 0, 0, 1.0f);
  EXPECT_FALSE(key.Add(2048));
  EXPECT_FALSE(key.Add(-2049));
  for (int32_t i = 0; i < StampKey::kMaxCoordinates; ++i) EXPECT_TRUE(key.Add(-2048 + i));
  EXPECT_FALSE(key.Add(0));
}

class ShipTrackLayerTest : public ShipPictureTest {
 protected:
  // A moving ship at (300, 150) with a past track along y = 200 through `xs`, a point 10 s apart.
  ShipRecord& ShipWithTrack(const Viewport& view, const std::vector<int>& xs) {
    ShipRecord& ship = AddShipAt(view, 70, 300, 150);
    ship.sog = 2000;
    ship.track = std::make_unique<TrackPoints>();
    for (size_t i = 0; i < xs.size(); ++i) {
      double mx, my;
      view.ScreenToMap(xs[i], 200, &mx, &my);
      ship.track->Append(kNow - int64_t(10 * (xs.size() - i)), mx, my);
    }
    return ship;
  }
  bool TrackAt(int x, int y) {
    return AnyIn(x, y - 1, x, y + 1, [&](Color c) { return TintOf(c, Token("SYTRK"), 0.3); });
  }
  void Draw(const Viewport& view) {
    Clear();
    layer_.Draw(canvas_, chart_, view);
  }
  ShipLayer layer_{ShipStore::Instance()};
};

// Between two frames the ship moves on: its track gains a point at the head and loses its oldest.
// The second frame shows the new segment and no longer the dropped one.
TEST_F(ShipTrackLayerTest, AShipThatMovedShowsItsNewTrack) {
  ShipSettings::Instance().vecLine = false;
  const Viewport view = ViewAt(20000);
  ShipWithTrack(view, {100, 160, 220, 280});
  Draw(view);
  EXPECT_TRUE(TrackAt(130, 200));
  EXPECT_FALSE(TrackAt(300, 200));
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord& ship = *store.FindOrAddShip(70);
    double mx, my;
    view.ScreenToMap(340, 200, &mx, &my);
    ship.track->Append(kNow, mx, my);
    ship.track->TrimByAge(kNow, 35);  // the point at x = 100 goes
    ASSERT_EQ(ship.track->Size(), 4u);
  }
  Draw(view);
  Save("track_moved");
  EXPECT_FALSE(TrackAt(130, 200));
  EXPECT_TRUE(TrackAt(190, 200));
  EXPECT_TRUE(TrackAt(310, 200));
  ShipSettings::Instance().vecLine = true;
}

// A track from inside the screen to far beyond its left edge: drawn up to the edge, in the track
// colour, and nothing drawn outside the screen's rows.
TEST_F(ShipTrackLayerTest, ATrackCrossingTheEdgeIsDrawnToTheEdge) {
  ShipSettings::Instance().vecLine = false;
  const Viewport view = ViewAt(20000);
  ShipWithTrack(view, {-900, -400, -120, 60, 250});
  Draw(view);
  Save("track_off_screen");
  for (int x : {0, 1, 2, 30, 45, 100, 200}) EXPECT_TRUE(TrackAt(x, 200)) << x;
  ShipSettings::Instance().vecLine = true;
}

}  // namespace
}  // namespace Vantir
