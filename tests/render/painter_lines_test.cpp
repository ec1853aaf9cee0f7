// The painter's lines: clipped runs, dash phase across vertices, clipping and tile borders,
// complex line styles following a bent line, direction lines and light sectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "presentation/instruction.h"
#include "presentation/prepared_line_style.h"
#include "render/geometry/clipped_segment.h"
#include "render/geometry/dash_walk.h"
#include "render/painter/symbol_renderer.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using TestSupport::PixelTarget;

using TestSupport::Inked;
bool IsLineColour(Color c, Color want) {
  return c.a > 200 && std::abs(c.r - want.r) < 60 && std::abs(c.g - want.g) < 60 && std::abs(c.b - want.b) < 60;
}

class PainterLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::BuildPainterLibrary(library_);
    painter_.SetLibrary(&library_);
    painter_.SelectPalette(0);
  }
  // Pixels of the drawing that differ noticeably between two pictures of the same size.
  static int32_t DifferingPixels(Image& a, int32_t ax, Image& b, int32_t bx, int32_t w, int32_t h) {
    ImageLock la, lb;
    la.Lock(&a);
    lb.Lock(&b);
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (std::abs(la.PixelAt(ax + x, y).a - lb.PixelAt(bx + x, y).a) > 96) ++n;
      }
    }
    return n;
  }

  PresentationLibrary library_;
  SymbolRenderer painter_;
};

TEST_F(PainterLinesTest, DashesRunOnThroughAVertex) {
  PixelTarget one(200, 20), two(200, 20);
  PointI straight[] = {{3, 10}, {197, 10}};
  PointI split[] = {{3, 10}, {101, 10}, {197, 10}};  // the middle vertex falls inside a dash
  painter_.BindCanvas(&one.canvas);
  painter_.DrawPolyline(straight, 2, LinePattern::kDashed, 2.0f, Color{0, 0, 0, 255});
  painter_.BindCanvas(&two.canvas);
  painter_.DrawPolyline(split, 3, LinePattern::kDashed, 2.0f, Color{0, 0, 0, 255});
  one.Finish();
  two.Finish();
  EXPECT_EQ(TestSupport::MaxPixelDifference(one.image, 0, 0, two.image, 0, 0, 200, 20), 0);
  // Dashes of 18 px and gaps of 9 from x = 3.
  EXPECT_TRUE(Inked(one.At(4, 10)));
  EXPECT_TRUE(Inked(one.At(20, 10)));
  EXPECT_FALSE(Inked(one.At(25, 10)));
  EXPECT_TRUE(Inked(one.At(31, 10)));
}

TEST_F(PainterLinesTest, DottedLinesAndClosedSolidFigures) {
  PixelTarget t(120, 80);
  painter_.BindCanvas(&t.canvas);
  PointI line[] = {{0, 5}, {100, 5}};
  painter_.DrawPolyline(line, 2, LinePattern::kDotted, 2.0f, Color{0, 0, 0, 255});  // 3 on, 6 off
  PointI ring[] = {{20, 30}, {60, 30}, {60, 70}, {20, 70}, {20, 30}};
  painter_.DrawPolyline(ring, 5, LinePattern::kSolid, 6.0f, Color{0, 0, 0, 255});
  t.Finish();
  EXPECT_TRUE(Inked(t.At(1, 5)));
  EXPECT_FALSE(Inked(t.At(5, 5)));
  EXPECT_TRUE(Inked(t.At(10, 5)));
  EXPECT_FALSE(Inked(t.At(14, 5)));
  // Closed: the start corner has its round join like the others (a flat-capped open end would
  // leave the outer corner empty).
  EXPECT_TRUE(Inked(t.At(18, 28)));
  EXPECT_TRUE(Inked(t.At(61, 28)));
}

TEST_F(PainterLinesTest, ClippingDoesNotMoveTheDashes) {
  PointI line[] = {{-137, 10}, {190, 10}, {190, 60}};
  PixelTarget free(200, 70), clipped(200, 70);
  painter_.BindCanvas(&free.canvas);
  painter_.DrawPolyline(line, 3, LinePattern::kDashed, 2.0f, Color{0, 0, 0, 255});
  painter_.BindCanvas(&clipped.canvas);
  painter_.SetClipRect(RectI{0, 0, 199, 69});
  painter_.DrawPolyline(line, 3, LinePattern::kDashed, 2.0f, Color{0, 0, 0, 255});
  painter_.SetClipRect(RectI{-32768, -32768, 32767, 32767});
  free.Finish();
  clipped.Finish();
  EXPECT_EQ(DifferingPixels(free.image, 0, clipped.image, 0, 200, 70), 0);
  // A line wholly outside the clip rectangle draws nothing.
  PixelTarget none(50, 50);
  painter_.BindCanvas(&none.canvas);
  painter_.SetClipRect(RectI{0, 0, 49, 49});
  PointI away[] = {{100, 10}, {200, 40}};
  painter_.DrawPolyline(away, 2, LinePattern::kDashed, 2.0f, Color{0, 0, 0, 255});
  painter_.SetClipRect(RectI{-32768, -32768, 32767, 32767});
  ImageLock lock;
  none.Finish();
  lock.Lock(&none.image);
  RectI box;
  EXPECT_FALSE(lock.OpaqueBounds(Color{0, 0, 0, 0}, &box));
}

// One polyline drawn into a 512 px picture and into two 256 px tiles (points moved into each
// tile, the clip rectangle the tile grown by a margin, as the tile pass does) must join without
// a step at the border.
TEST_F(PainterLinesTest, DashedAndComplexLinesJoinAcrossTileBorders) {
  const std::vector<PointI> line = {{10, 30}, {200, 200}, {300, 60}, {420, 220}, {500, 128}};
  const int32_t dashsym = library_.LinestyleIndex("DASHSYM");
  for (int kind = 0; kind < 2; ++kind) {
    auto draw = [&](PixelTarget& t, int32_t dx) {
      painter_.BindCanvas(&t.canvas);
      std::vector<PointI> moved = line;
      for (PointI& p : moved) p.x -= dx;
      painter_.SetClipRect(RectI{-16, -16, 256 + 16, 256 + 16});
      if (kind == 0) {
        painter_.DrawPolyline(moved.data(), 5, LinePattern::kDashed, 3.0f, Color{0, 0, 0, 255});
      } else {
        painter_.DrawComplexLine(moved.data(), 5, dashsym);
      }
      painter_.SetClipRect(RectI{-32768, -32768, 32767, 32767});
      t.Finish();
    };
    PixelTarget whole(512, 256);
    painter_.BindCanvas(&whole.canvas);
    if (kind == 0) {
      painter_.DrawPolyline(line.data(), 5, LinePattern::kDashed, 3.0f, Color{0, 0, 0, 255});
    } else {
      painter_.DrawComplexLine(line.data(), 5, dashsym);
    }
    whole.Finish();
    PixelTarget left(256, 256), right(256, 256);
    draw(left, 0);
    draw(right, 256);
    EXPECT_EQ(DifferingPixels(whole.image, 0, left.image, 0, 256, 256), 0) << kind;
    EXPECT_EQ(DifferingPixels(whole.image, 256, right.image, 0, 256, 256), 0) << kind;
  }
}

TEST_F(PainterLinesTest, ComplexLineSymbolsTurnWithTheLineAndBendsBecomeThinLines) {
  const int32_t dashsym = library_.LinestyleIndex("DASHSYM");
  const PreparedLineStyle* prepared = painter_.GetPreparedLineStyle(dashsym);
  ASSERT_NE(prepared, nullptr);

  PixelTarget t(200, 200);
  painter_.BindCanvas(&t.canvas);
  // Right for 140 px, then straight down: whole periods on both legs.
  PointI bent[] = {{10, 20}, {150, 20}, {150, 190}};
  painter_.DrawComplexLine(bent, 3, dashsym);
  ASSERT_NE(painter_.LineSymbolSprites(), nullptr);
  // Triangles along the first leg point right (angle 0), along the second down (angle 270).
  EXPECT_GE(painter_.LineSymbolSprites()->Size(), 2u);
  t.Finish();
  int redTop = 0, redSide = 0, blackSide = 0;
  for (int x = 10; x < 145; ++x) redTop += IsLineColour(t.At(x, 20), TestSupport::kPainterRed);
  for (int y = 25; y < 190; ++y) {
    redSide += IsLineColour(t.At(150, y), TestSupport::kPainterRed);
    blackSide += IsLineColour(t.At(150, y), TestSupport::kPainterBlack);
  }
  EXPECT_GT(redTop, 10);
  EXPECT_GT(redSide, 10);
  EXPECT_GT(blackSide, 40);
  // Nothing far off the line.
  EXPECT_FALSE(Inked(t.At(100, 100)));
  EXPECT_FALSE(Inked(t.At(150, 10)));

  // Shorter than a period, ending inside the symbol's stretch: the dash is drawn, the symbol not.
  PixelTarget shortLine(60, 20);
  painter_.BindCanvas(&shortLine.canvas);
  PointI s[] = {{2, 10}, {32, 10}};
  painter_.DrawComplexLine(s, 2, dashsym);
  shortLine.Finish();
  int red = 0, black = 0;
  for (int x = 0; x < 60; ++x) {
    red += IsLineColour(shortLine.At(x, 10), TestSupport::kPainterRed);
    black += IsLineColour(shortLine.At(x, 10), TestSupport::kPainterBlack);
  }
  EXPECT_EQ(red, 0);
  EXPECT_GE(black, 15);

  // A corner inside the symbol's stretch: the symbol would straddle it, so a thin line in its colour
  // is drawn instead, and no turned sprite is made for it.
  SymbolRenderer fresh;
  fresh.SetLibrary(&library_);
  PixelTarget corner(80, 80);
  fresh.BindCanvas(&corner.canvas);
  const int32_t period = fresh.GetPreparedLineStyle(dashsym)->period;
  const int32_t symStart = fresh.GetPreparedLineStyle(dashsym)->symbolPieces.at(0)->startX;
  PointI c[] = {{5, 10}, {5 + symStart + 4, 10}, {5 + symStart + 4, 10 + period}};
  fresh.DrawComplexLine(c, 3, dashsym);
  EXPECT_TRUE(fresh.LineSymbolSprites() == nullptr || fresh.LineSymbolSprites()->Size() == 0);
  corner.Finish();
  // The thin line (1.25 px) runs down the second leg from the corner: reddish pixels beside it.
  const int32_t cx = 5 + symStart + 4;
  auto reddish = [](Color c) { return c.a > 100 && c.r > 100 && c.g < 60 && c.b < 60; };
  EXPECT_TRUE(reddish(corner.At(cx, 13)) || reddish(corner.At(cx - 1, 13)));
  EXPECT_TRUE(reddish(corner.At(cx - 2, 10)) || reddish(corner.At(cx - 2, 9)));
}

TEST_F(PainterLinesTest, DirectionLinesAndLightSectors) {
  TestSupport::SharedPainterOnLibrary onTestLibrary(library_);
  SymbolRenderer& shared = GetSymbolRenderer();
  PixelTarget t(300, 300);
  shared.BindCanvas(&t.canvas);
  InstDIR dir;
  dir.orientation = 270;  // drawn from the light toward 090 on the screen: to the right
  DrawDirectionLine(0.0, 150, 20, dir);
  InstSEC sector;
  sector.sectorStart = 0;
  sector.sectorEnd = 90;
  sector.arcRadius = 10;  // 50 px
  sector.colour = 2;      // CHGRN
  DrawLightSector(0.0, 150, 150, sector);
  InstSEC black = sector;
  black.colour = 0;  // CHBLK: a dashed arc
  black.sectorStart = 180;
  black.sectorEnd = 270;
  DrawLightSector(0.0, 150, 150, black);
  shared.UnbindCanvas();
  t.Finish();
  // A thin line: look at the strongest pixel of the rows around it.
  auto column = [&](int x, int y) { return std::max({t.At(x, y - 1).a, t.At(x, y).a, t.At(x, y + 1).a}); };
  EXPECT_GT(column(160, 20), 150);
  EXPECT_LT(column(171, 20), 40);  // the first gap: 18 px on, 9 off
  EXPECT_EQ(column(140, 20), 0);
  // The green arc runs through the lower left quadrant (bearings from seaward 000 to 090), over a
  // wider blue one.
  EXPECT_TRUE(IsLineColour(t.At(150 - 35, 150 + 35), TestSupport::kPainterGreen));
  EXPECT_TRUE(IsLineColour(t.At(150 - 37, 150 + 36), TestSupport::kPainterBlue));
  EXPECT_FALSE(Inked(t.At(150 + 35, 150 + 35)));
  // Its legs: dashes from the centre down (000) and left (090).
  EXPECT_TRUE(Inked(t.At(150, 160)));
  EXPECT_TRUE(Inked(t.At(140, 150)));
  // The black sector's arc in the upper right quadrant is dashed: inked and empty stretches.
  int inked = 0, empty = 0;
  for (int deg = 275; deg < 355; ++deg) {
    double a = deg * 3.14159265358979 / 180.0;
    Color c = t.At(150 + static_cast<int>(std::lround(50 * std::cos(a))), 150 + static_cast<int>(std::lround(50 * std::sin(a))));
    (Inked(c) ? inked : empty) += 1;
  }
  EXPECT_GT(inked, 10);
  EXPECT_GT(empty, 5);
}

// Dash ends are rounded half away from zero and kept in the int32 range, a point of no number at 0.
// A straight line's dashes held to a stretch along it are the whole walk's dashes that reach the
// stretch, with the same ends and in the same order: over lines in every direction and of every
// length, in and beyond the clip, and stretches before, across, within and past them.
TEST(WalkLineDashesTest, AStretchGivesTheWholeWalksDashesThatReachIt) {
  struct Dash {
    PointI first, last;
    bool operator==(const Dash& o) const { return SamePoint(first, o.first) && SamePoint(last, o.last); }
  };
  std::mt19937 random(17);
  const RectI clip{-60, -60, 260, 260};
  int32_t kept = 0, passed = 0;
  for (int t = 0; t < 4000; ++t) {
    const PointI from{int32_t(random() % 400) - 100, int32_t(random() % 400) - 100};
    const int32_t length = t % 5 == 0 ? int32_t(random() % 12) : int32_t(random() % 600);
    const double angle = double(random() % 3600) / 1800.0 * kPainterPi;
    const PointI line[2] = {from, {from.x + RoundToPixel(length * std::cos(angle)),
                                   from.y + RoundToPixel(length * std::sin(angle))}};
    const int32_t on = 3 + int32_t(random() % 12), off = 2 + int32_t(random() % 8);
    std::vector<Dash> whole;
    WalkDashes(line, 2, on, off, clip, [&](const PointI*, int32_t, PointI a, PointI b) { whole.push_back({a, b}); });
    const double full = SegmentLength(line[0], line[1]);
    const double lo = double(int32_t(random() % 700)) - 100, hi = lo + double(random() % 120);
    std::vector<Dash> held;
    WalkLineDashes(line, on, off, clip, lo, hi, [&](const PointI*, int32_t, PointI a, PointI b) { held.push_back({a, b}); });
    // Every dash held is one of the whole walk's, in its order.
    size_t at = 0;
    for (const Dash& d : held) {
      while (at < whole.size() && !(whole[at] == d)) ++at;
      ASSERT_LT(at, whole.size()) << "line " << t;
      ++at;
    }
    // Every dash of the whole walk that lies a pixel or more within the stretch is held.
    for (const Dash& d : whole) {
      const auto along = [&](PointI p) {
        return full > 0 ? ((double(p.x) - line[0].x) * (double(line[1].x) - line[0].x) +
                           (double(p.y) - line[0].y) * (double(line[1].y) - line[0].y)) / full
                        : 0.0;
      };
      const double a = std::min(along(d.first), along(d.last)), b = std::max(along(d.first), along(d.last));
      if (b < lo + 1 || a > hi - 1) {
        ++passed;
        continue;
      }
      ++kept;
      EXPECT_NE(std::find(held.begin(), held.end(), d), held.end()) << "line " << t << " dash at " << a;
    }
  }
  EXPECT_GT(kept, 1000);
  EXPECT_GT(passed, 1000);
}

TEST(RoundToPixelTest, HalfAwayFromZeroWithinTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int32_t want;
  } cases[] = {
      {0.0, 0},          {-0.0, 0},          {0.49999999999999994, 0}, {-0.49999999999999994, 0},
      {0.5, 1},          {-0.5, -1},         {1.5, 2},                 {-1.5, -2},
      {2.5, 3},          {-2.5, -3},         {2.4999999999999996, 2},  {-2.4999999999999996, -2},
      {1e-300, 0},       {7.0, 7},           {-7.0, -7},               {123456.75, 123457},
      {2147483646.5, 2147483647},            {-2147483646.5, -2147483647},
      {2147483647.0, INT32_MAX},             {-2147483647.0, -2147483647},
      {2147483647.4, INT32_MAX},             {-2147483647.5, INT32_MIN},
      {-2147483648.0, INT32_MIN},            {3e9, INT32_MAX},          {-3e9, INT32_MIN},
      {inf, INT32_MAX},  {-inf, INT32_MIN},  {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToPixel(c.v), c.want) << c.v;
  // Points along a segment land on the rounded pixel.
  EXPECT_EQ(Along(PointI{0, 0}, PointI{10, -10}, 5.0, 20.0).x, 3);
  EXPECT_EQ(Along(PointI{0, 0}, PointI{10, -10}, 5.0, 20.0).y, -3);
  EXPECT_EQ(Along(PointI{3, 4}, PointI{9, 4}, 2.0, 0.0).x, 3);
}

}  // namespace
}  // namespace Vantir
