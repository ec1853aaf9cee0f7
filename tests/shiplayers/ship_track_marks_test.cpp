// Past tracks and track dots as the ship layer paints them from stamps: a line goes segment by
// segment with its round joins and gives what the painter's stroke gives, a translucent line does
// not darken where its pieces meet, a track crossing the screen's edge is drawn up to the edge, and
// a ship that moved between two frames shows its new track, not the one it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shiplayers/ship_layer.h"
#include "shiplayers/ship_mark_painter.h"
#include "ais/ship_colour_tables.h"
#include "ais/ship_settings.h"
#include "shiplayers/ship_stamp_index.h"
#include "ais/ship_store.h"
#include "render/geometry/polygon_clipper.h"
#include "render/painter/symbol_renderer.h"
#include "tests/shiplayers/ship_layer_fixture.h"

namespace Vantir {
namespace {

constexpr Color kInk{40, 120, 60, 255};

// Marks drawn on a picture of its own, through the layer's mark painter (stamps) or through the
// painter alone (Cairo strokes and fills), for comparing the two.
class MarkPicture {
 public:
  static constexpr int kSide = 120;

  explicit MarkPicture(int32_t bands = 1) {
    EXPECT_TRUE(image_.Create(kSide, kSide, 1));
    EXPECT_TRUE(canvas_.BindImage(&image_));
    canvas_.BeginDraw();
    canvas_.Clear(kPictureWhite);
    painter_.BindCanvas(&canvas_);
    painter_.SetClipRect(RectI{0, 0, kSide, kSide});
    marks_.SetBands(bands);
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
  std::vector<uint8_t> Pixels() {
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image_));
    return std::vector<uint8_t>(lock.data, lock.data + lock.size);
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
      inked += Difference(b, kPictureWhite) > 0;
      if (Difference(b, kPictureWhite) >= Difference(kInk, kPictureWhite) / 2) {
        EXPECT_GT(Difference(a, kPictureWhite), 0) << x << "," << y;
      }
      if (Difference(a, kPictureWhite) >= Difference(kInk, kPictureWhite) / 2) {
        EXPECT_GT(Difference(b, kPictureWhite), 0) << x << "," << y;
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

// Hundreds of ships' tracks as the layer draws them, each line in a colour of its own with its
// dots and a heading line over them, painted on the drawing thread alone and in two and three bands
// (whole tracks recorded as one record each and expanded by the bands, many runs in flight): the
// same picture, pixel for pixel. Among them lines with repeated points, closed ones, ones running
// off the picture and wholly outside it, dots at the picture's edge and just beyond it, steps
// too long for the table of short segments, translucent lines, and two line widths in one frame.
TEST(ShipTrackMarksTest, TracksPaintedInBandsAreTheOnesPaintedByOneThread) {
  std::mt19937 random(7);
  struct Track {
    std::vector<PointI> points;
    Color colour;
    float width;
  };
  std::vector<Track> tracks;
  for (int t = 0; t < 320; ++t) {
    Track track;
    track.colour = Color{uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(t % 9 == 4 ? 120 : 255)};
    track.width = t % 5 == 2 ? 3.0f : 1.0f;
    PointI at{int32_t(random() % 160) - 20, int32_t(random() % 160) - 20};
    for (int i = 0; i < 40; ++i) {
      track.points.push_back(at);
      const int32_t reach = i == 25 && t % 11 == 3 ? 60 : 7;  // now and then beyond the table
      at.x += int32_t(random() % uint32_t(2 * reach + 1)) - reach;
      at.y += int32_t(random() % uint32_t(2 * reach + 1)) - reach;
      if (i % 6 == 5) track.points.push_back(track.points.back());  // repeated
    }
    if (t % 13 == 6) track.points.push_back(track.points.front());  // closed
    tracks.push_back(std::move(track));
  }
  tracks[1].points = {{-40, -40}, {-35, -38}, {-30, -41}};                     // wholly outside
  tracks[2].points = {{0, 0}, {3, 2}, {0, 119}, {119, 119}, {119, 0}, {116, 4}};  // dots on the edges
  tracks[3].points = {{-1, 60}, {-4, 64}, {60, -1}, {64, -4}, {120, 60}, {124, 57}};  // just beyond them

  // The line and its dots as two marks, or as one track whose dots may share the line's points.
  std::vector<std::vector<uint8_t>> pictures;
  for (bool asTrack : {false, true}) {
    for (int32_t bands : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "bands " << bands << (asTrack ? ", as tracks" : ""));
      MarkPicture picture(bands);
      picture.Stamped([&](ShipMarkPainter& marks) {
        for (const Track& track : tracks) {
          const int32_t n = int32_t(track.points.size());
          const Color dot{track.colour.b, track.colour.r, track.colour.g, track.colour.a};
          if (asTrack) {
            marks.Track(track.points.data(), n, track.colour, track.width, track.width, dot);
          } else {
            marks.Line(track.points.data(), n, track.colour, track.width, Canvas::kCapFlat, Canvas::kJoinRound);
            marks.Dots(track.points.data(), n, track.width, dot);
          }
          const PointI heading[2] = {track.points.back(), {track.points.back().x + 9, track.points.back().y - 4}};
          marks.Line(heading, 2, Color{0, 0, 0, 255}, 1.0f, Canvas::kCapFlat, Canvas::kJoinRound);
        }
      });
      pictures.push_back(picture.Pixels());
    }
  }
  for (size_t k = 1; k < pictures.size(); ++k) EXPECT_TRUE(pictures[0] == pictures[k]) << k;
  EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), uint8_t(255)), std::ptrdiff_t(pictures[0].size()));
}

// Dashed lines (course vectors) in every direction, from a dash's length and less to more than the
// picture is wide, starting and ending on it, off it, and beyond the area the dashes are walked
// in; one pixel wide (their dashes from the table of short segments) and three, opaque and
// translucent, over a few frames: in two and three bands the picture of one thread, pixel for pixel.
TEST(ShipTrackMarksTest, DashedLinesPaintedInBandsAreTheOnesPaintedByOneThread) {
  std::mt19937 random(5);
  struct Dashed {
    PointI from, to;
    Color colour;
    float width;
  };
  std::vector<Dashed> lines;
  for (int t = 0; t < 900; ++t) {
    Dashed line;
    line.from = PointI{int32_t(random() % 200) - 40, int32_t(random() % 200) - 40};
    const double angle = t * 0.4, length = t % 7 == 3 ? double(random() % 6) : double(random() % 150);
    line.to = PointI{line.from.x + RoundToInt32(length * std::cos(angle)), line.from.y + RoundToInt32(length * std::sin(angle))};
    line.colour = Color{uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(t % 9 == 4 ? 140 : 255)};
    line.width = t % 10 == 7 ? 3.0f : 1.0f;
    lines.push_back(line);
  }
  lines[0] = Dashed{{10, 10}, {10, 10}, kInk, 1.0f};     // no length
  lines[1] = Dashed{{-400, 60}, {500, 61}, kInk, 1.0f};  // from far beyond one edge to far beyond the other
  std::vector<std::vector<uint8_t>> pictures;
  for (int32_t bands : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "bands " << bands);
    MarkPicture picture(bands);
    for (int frame = 0; frame < 3; ++frame) {
      picture.Stamps().BeginFrame();
      picture.Stamped([&](ShipMarkPainter& marks) {
        for (size_t k = size_t(frame); k < lines.size(); k += 3) {
          marks.DashedLine(lines[k].from, lines[k].to, lines[k].colour, lines[k].width);
        }
      });
    }
    pictures.push_back(picture.Pixels());
  }
  for (size_t k = 1; k < pictures.size(); ++k) EXPECT_TRUE(pictures[0] == pictures[k]) << k;
  EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), uint8_t(255)), std::ptrdiff_t(pictures[0].size()));
}

// Tracks over several frames, the table of short segments kept between them while frames begin
// with its width and begun again when one begins with another: in two bands the picture of one
// thread, frame after frame. Among the tracks one whose every step lies within the table's reach
// but whose box only touches the picture's corner with no segment on it, one stepping across the
// whole range of coordinates, and one of a single repeated point.
TEST(ShipTrackMarksTest, TracksKeepTheirPictureAsFramesChangeWidth) {
  std::mt19937 random(11);
  std::vector<std::vector<PointI>> tracks;
  for (int t = 0; t < 60; ++t) {
    std::vector<PointI> points;
    PointI at{int32_t(random() % 140) - 10, int32_t(random() % 140) - 10};
    for (int i = 0; i < 50; ++i) {
      points.push_back(at);
      const int32_t reach = ShipStamps::kFilledReach + (t % 4 == 1 ? 1 : 0);  // now and then a step beyond
      at.x += int32_t(random() % uint32_t(2 * reach + 1)) - reach;
      at.y += int32_t(random() % uint32_t(2 * reach + 1)) - reach;
    }
    tracks.push_back(std::move(points));
  }
  tracks.push_back({{-8, 4}, {-4, 0}, {-4, -4}, {0, -6}});                      // round the corner
  tracks.push_back({{INT32_MIN + 1, 50}, {INT32_MAX, 60}, {40, 40}, {44, 45}});  // across every coordinate
  tracks.push_back({{70, 70}, {70, 70}, {70, 70}});                              // one point

  // The widths each frame draws its tracks in, the first asked for first.
  const std::vector<std::vector<float>> frames = {{1.0f}, {1.0f, 3.0f}, {3.0f, 1.0f}, {1.0f}, {1.0f}};
  std::vector<std::vector<std::vector<uint8_t>>> pictures(2);
  for (int32_t bands : {1, 2}) {
    SCOPED_TRACE(bands);
    MarkPicture picture(bands);
    for (const std::vector<float>& widths : frames) {
      picture.Stamps().BeginFrame();
      picture.Stamped([&](ShipMarkPainter& marks) {
        for (size_t t = 0; t < tracks.size(); ++t) {
          const Color colour{uint8_t(40 * t), uint8_t(255 - 3 * t), uint8_t(7 * t), 255};
          marks.Line(tracks[t].data(), int32_t(tracks[t].size()), colour, widths[t % widths.size()],
                     Canvas::kCapFlat, Canvas::kJoinRound);
        }
      });
      pictures[size_t(bands - 1)].push_back(picture.Pixels());
    }
  }
  for (size_t f = 0; f < frames.size(); ++f) EXPECT_TRUE(pictures[0][f] == pictures[1][f]) << "frame " << f;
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

// Forty moving ships with zig-zag tracks crossing each other, the screen's edges and the bands,
// drawn by the layer at 1:20,000 (track lines with their dots) on the drawing thread alone and in
// two bands: the same picture, pixel for pixel. Every fourth track steps further than the table of
// segments is kept filled, now and then or all along, and every seventh breaks where two of its
// points lie too far apart in time.
TEST_F(ShipTrackLayerTest, TracksInBandsAreTheTracksOfOneThread) {
  const Viewport view = ViewAt(20000);
  for (int i = 0; i < 40; ++i) {
    const double x0 = (i * 61) % 460 - 30, y0 = (i * 37) % 340 - 20;
    ShipRecord& ship = AddShipAt(view, uint32_t(900 + i), x0, y0);
    ship.sog = uint16_t(800 + i * 10);
    ship.cog = ship.hdg = uint16_t((i * 4100) % 36000);
    ship.track = std::make_unique<TrackPoints>();
    const double far = i % 8 == 3 ? 2.2 : 1;  // each step beyond the filled reach
    for (int k = 0; k < 30; ++k) {
      double mx, my;
      const double stretch = i % 8 == 7 && k == 12 ? 2.5 : far;  // one step beyond it
      view.ScreenToMap(x0 - stretch * (6 * k - (k % 2) * 5), y0 + stretch * (4 * k - (k % 3) * 7), &mx, &my);
      const int64_t time = i % 7 == 5 ? kNow - 5 * (30 - k) - (k < 15 ? kTrackGapSeconds + 10 : 0) : kNow - 10 * (30 - k);
      ship.track->Append(time, mx, my);
    }
  }
  // In bands first: the table of segments holds only what the bands' own recording asks for.
  layer_.SetPaintBands(2);
  Draw(view);
  Save("tracks_in_bands");
  std::vector<uint8_t> banded;
  {
    ImageLock lock;
    ASSERT_TRUE(lock.Lock(&image_));
    banded.assign(lock.data, lock.data + lock.size);
  }
  layer_.SetPaintBands(1);
  Draw(view);
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&image_));
  EXPECT_EQ(std::memcmp(banded.data(), lock.data, banded.size()), 0);
  EXPECT_TRUE(AnyIn(0, 0, kWidth - 1, kHeight - 1, [&](Color c) { return TintOf(c, Token("SYTRK"), 0.3); }));
}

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

// Closer than 1:100,000 each point of a track on the screen carries a dot in the ship's colour,
// wherever the track's points off the screen lie: none, before those on it, between them or after
// them. Halfway between two points there is the line and no dot.
TEST_F(ShipTrackLayerTest, ATrackHasADotAtEachOfItsPointsOnTheScreen) {
  ShipSettings::Instance().vecLine = false;
  const Viewport view = ViewAt(20000);
  constexpr Color kDotRed{200, 0, 0, 255};
  ShipColourTable rules;
  rules[70] = kDotRed;
  SetRuleColourTable(&rules);
  struct Case {
    const char* name;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {"all on the screen", {40, 100, 160, 220}},
      {"the first off it", {-700, -300, 40, 100, 160}},
      {"one between off it", {40, 100, 900, 160, 220}},
      {"the last off it", {40, 100, 160, 1200}},
  };
  // A dot inks its point's pixels mostly red, over the track's line.
  const auto dot = [](Color c) { return c.r > 150 && c.g < 100 && c.b < 100; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShipWithTrack(view, c.xs);
    Draw(view);
    for (int x : c.xs) {
      if (x < 0 || x >= kWidth) continue;
      EXPECT_TRUE(AnyIn(x - 1, 199, x + 1, 201, dot)) << x;
    }
    for (int x : {70, 130}) {
      EXPECT_TRUE(TrackAt(x, 200)) << x;
      EXPECT_FALSE(AnyIn(x - 2, 198, x + 2, 202, dot)) << x;
    }
  }
  SetRuleColourTable(nullptr);
  ShipSettings::Instance().vecLine = true;
}

}  // namespace
}  // namespace Vantir
