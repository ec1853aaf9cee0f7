// Value types: rounding, clamping, tolerance and overflow-free integer rectangle arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/value_types.h"

using namespace Vantir;

// Checks colours, points and rectangles against exact expected values, mostly at the edges of
// their number ranges. Conversions between metres and centimetres go through rounding and
// clamping, first for single values and points and then for whole rectangles. The rectangle tests
// cover sizes and centres that would overflow the coordinate type, then growing, moving and
// uniting, and finally how boxes relate to each other. Some operations change the rectangle in
// place, so later expectations in those tests build on earlier steps.
TEST(ValueTypes, ColorFactoriesAndEquality) {
  Color c = Color::FromRgb(10, 20, 30);
  EXPECT_EQ(c.a, 255);
  // Zero is fully transparent, so it differs from opaque black in alpha alone.
  EXPECT_TRUE(Color::NotEquals(Color::Zero(), Color::FromRgba(0, 0, 0, 255)));
  EXPECT_TRUE(Color::Equals(Color::WithAlpha(c, 7), Color::FromRgba(10, 20, 30, 7)));
  EXPECT_TRUE(Color::NotEquals(c, Color::FromRgb(10, 20, 31)));
  EXPECT_EQ(Color{}, Color::Zero());
  EXPECT_EQ(sizeof(Color), 4u);
}

TEST(ValueTypes, MetresToCentimetresRoundsHalfAwayFromZeroAndClamps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y;
    int32_t cx, cy;
  } cases[] = {
      {0.125, -0.125, 13, -13},
      {0.004, -0.004, 0, 0},
      {0.025, -0.025, 3, -3},  // 2.5 cm -> 3, -2.5 cm -> -3 (0.025 * 100 is exactly 2.5)
      {123.45, -123.45, 12345, -12345},
      {3.0e7, -3.0e7, 2147483647, -2147483647},
      {inf, -inf, 2147483647, -2147483647},
      {nan, nan, 0, 0},
  };
  for (const Case& c : cases) {
    // 0.125 m is 12.5 cm and rounds to 13. 3.0e7 m would be 3000000000 cm, beyond int32_t, so it
    // clamps. The lower limit is -2147483647 rather than the type's minimum, which keeps the range
    // symmetric, and NaN becomes 0.
    PointI p = PointToCentimetres(c.x, c.y);
    EXPECT_EQ(p.x, c.cx) << c.x;
    EXPECT_EQ(p.y, c.cy) << c.y;
  }
  // Each side is converted on its own and the sides are not put in order: left stays 13 although
  // right becomes 0.
  RectI r = RectD::FromLtrb(0.125, -3.0e7, nan, -0.004).ToCentimetreRect();
  EXPECT_EQ(r, RectI::FromLtrb(13, -2147483647, 0, 0));
}

TEST(ValueTypes, RoundingTable) {
  struct Case {
    double v;
    int32_t want;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {0.4, 0}, {-0.4, 0}, {0.5, 1}, {-0.5, -1}, {1e12, 2147483647}, {-1e12, -2147483647}};
  // -0.5 must give -1; adding 0.5 and truncating would give 0.
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.v), c.want) << c.v;
  EXPECT_EQ(PointI::FromPointD(PointD::FromXy(-1.5, 1.49)), PointI::FromXy(-2, 1));
}

TEST(ValueTypes, CentimetresToMetresIsTrueDivision) {
  // Integer division would give 123 and 0 here, losing the centimetres.
  PointD p = PointFromCentimetres(12345, -1);
  EXPECT_DOUBLE_EQ(p.x, 123.45);
  EXPECT_DOUBLE_EQ(p.y, -0.01);
  RectD r = RectI::FromLtrb(1, 2, 3, 12345).ToMetreRect();
  EXPECT_DOUBLE_EQ(r.bottom, 123.45);
  EXPECT_DOUBLE_EQ(ToCentimetres(1.5), 150.0);
  EXPECT_DOUBLE_EQ(FromCentimetres(150.0), 1.5);
}

TEST(ValueTypes, IntegerRectanglesDoNotOverflow) {
  RectI big = RectI::FromLtrb(-2147483647, -2147483647, 2147483647, 2147483647);
  // 2147483647 - (-2147483647) is 4294967294, which does not fit in 32 bits, so the subtraction
  // has to be done in a wider type.
  EXPECT_EQ(big.Height(), 4294967294LL);
  EXPECT_EQ(big.Width(), 4294967294LL);
  RectI edge = RectI::FromLtrb(2147483647, 2147483647, 2147483647, 2147483647);
  // The two sides add up to 4294967294 before halving, so the sum needs the wider type as well.
  EXPECT_EQ(edge.Center(), PointI::FromXy(2147483647, 2147483647));
  EXPECT_EQ(big.Center(), PointI::FromXy(0, 0));

  RectS s = RectS::FromLtrb(-3, 32767, 0, 32767);
  // (-3 + 0) / 2 is -1.5 and gives -1, where a right shift would give -2.
  EXPECT_EQ(s.Center().x, -1);  // truncation toward zero
  EXPECT_EQ(s.Center().y, 32767);
  EXPECT_EQ(RectS::FromLtrb(0, -32768, 0, 32767).Height(), 65535);
}

TEST(ValueTypes, PointDToleranceIsInclusive) {
  EXPECT_FALSE(PointD::NotEquals(PointD::FromXy(1.0, 1.0), PointD::FromXy(1.000001, 1.0)));
  EXPECT_TRUE(PointD::NotEquals(PointD::FromXy(1.0, 1.0), PointD::FromXy(1.00001, 1.0)));
  EXPECT_TRUE(PointD::NotEquals(PointD::FromXy(1.0, 1.0), PointD::FromXy(1.0, 0.99998)));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so a plain "difference greater than tolerance" test would call
  // these points equal.
  EXPECT_TRUE(PointD::NotEquals(PointD::FromXy(nan, 0), PointD::FromXy(nan, 0)));
}

TEST(ValueTypes, RectDZeroNearlyEqualsAndContains) {
  EXPECT_TRUE(RectD::Zero().IsAllZero());
  // Negative zero compares equal to zero, although its bits differ.
  EXPECT_TRUE(RectD::FromLtrb(-0.0, 0.0, -0.0, 0.0).IsAllZero());
  EXPECT_FALSE(RectD::FromLtrb(0, 0, std::nan(""), 0).IsAllZero());
  // The zero test has no tolerance: even 1e-300 counts as non-zero.
  EXPECT_FALSE(RectD::FromLtrb(0, 0, 1e-300, 0).IsAllZero());

  RectD a = RectD::FromLtrb(1, 2, 3, 4);
  EXPECT_TRUE(RectD::NearlyEquals(a, RectD::FromLtrb(1.0000005, 2, 3, 4.0000009)));
  EXPECT_FALSE(RectD::NearlyEquals(a, RectD::FromLtrb(1, 2, 3.00001, 4)));

  EXPECT_TRUE(a.Contains(1, 2));  // bounds inclusive
  EXPECT_TRUE(a.Contains(PointD::FromXy(3, 4)));
  EXPECT_FALSE(a.Contains(3.0000001, 4));
  RectI ri = RectI::FromLtrb(-5, -5, 5, 5);
  EXPECT_TRUE(ri.Contains(5, -5));
  EXPECT_FALSE(ri.Contains(PointI::FromXy(6, 0)));

  RectD g = a;
  // The arguments are signed amounts added to left, top, right and bottom, so negative values for
  // the first two enlarge the box: 1-1, 2-1, 3+1, 4+2.
  g.Grow(-1, -1, 1, 2);
  EXPECT_TRUE(RectD::NearlyEquals(g, RectD::FromLtrb(0, 1, 4, 6)));
  RectD fromI;
  fromI.AssignRectI(RectI::FromLtrb(2147483647, -2147483647, 1, 2));
  EXPECT_EQ(fromI.left, 2147483647.0);
  EXPECT_EQ(fromI.top, -2147483647.0);
}

TEST(ValueTypes, RectSUniteAndRectFOperations) {
  RectS s = RectS::FromLtrb(0, 0, 10, 10);
  RectS small = RectS::FromLtrb(2, 3, 4, 5);
  RectS u = s;
  u.Unite(small, false);
  EXPECT_EQ(u, s);
  // Each side takes the outer of the two values: left -1, top 0, right 20, bottom 10.
  u.Unite(RectS::FromLtrb(-1, 4, 20, 9), false);
  EXPECT_EQ(u, RectS::FromLtrb(-1, 0, 20, 10));
  // With true the old box is discarded and the argument takes its place, even though it is
  // smaller.
  u.Unite(small, true);
  EXPECT_EQ(u, small);

  RectF f = RectF::FromLtrb(1, 2, 5, 10);
  EXPECT_FLOAT_EQ(f.Width(), 4);
  EXPECT_FLOAT_EQ(f.Height(), 8);
  EXPECT_FLOAT_EQ(f.Center().x, 3);
  EXPECT_FLOAT_EQ(f.Center().y, 6);
  f.Offset(1, -2);
  EXPECT_FLOAT_EQ(f.left, 2);
  EXPECT_FLOAT_EQ(f.bottom, 8);
  // This starts from the box already moved to (2, 0, 6, 8), so the sides end at 1, -1, 7 and 9.
  f.Grow(-1, -1, 1, 1);
  EXPECT_FLOAT_EQ(f.left, 1);
  EXPECT_FLOAT_EQ(f.top, -1);
  EXPECT_FLOAT_EQ(f.right, 7);
  EXPECT_FLOAT_EQ(f.bottom, 9);
  // float conversion rounds to nearest: 16777217 is not representable.
  EXPECT_FLOAT_EQ(RectF::FromRectI(RectI::FromLtrb(16777217, 0, 0, 0)).left, 16777216.0f);
}

TEST(ValueTypes, WorldHalfExtent) {
  EXPECT_EQ(WorldHalfExtentCm, 2003750834);
  EXPECT_EQ(PointToCentimetres(20037508.3427892, 0).x, 2003750834);
}

// The screen-box tests the ship layers and the sounding placement share: boxes that only touch do
// not meet, a box on the edge of another is inside it, and an empty box has no area.
TEST(ValueTypes, IntegerRectangleRelations) {
  const RectI screen = RectI::FromLtrb(0, 0, 100, 50);
  struct Case {
    RectI box;
    bool meets, inside;
  };
  const Case cases[] = {
      {RectI::FromLtrb(10, 10, 20, 20), true, true},
      {RectI::FromLtrb(0, 0, 100, 50), true, true},       // the whole screen
      {RectI::FromLtrb(-10, 10, 0, 20), false, false},    // touches the left edge
      {RectI::FromLtrb(100, 10, 110, 20), false, false},  // touches the right edge
      {RectI::FromLtrb(10, 50, 20, 60), false, false},    // touches the bottom edge
      {RectI::FromLtrb(-10, 10, 1, 20), true, false},     // one pixel over the left edge
      {RectI::FromLtrb(90, 45, 101, 51), true, false},
      {RectI::FromLtrb(-10, -10, 110, 60), true, false},  // holds the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom);
    EXPECT_EQ(c.box.Meets(screen), c.meets);
    // Meeting must give the same answer whichever box is asked; being inside has a direction, so
    // it is checked one way only.
    EXPECT_EQ(screen.Meets(c.box), c.meets);
    EXPECT_EQ(c.box.Inside(screen), c.inside);
  }
  EXPECT_TRUE(screen.HasArea());
  EXPECT_FALSE(RectI::FromLtrb(5, 5, 5, 9).HasArea());
  // The width is 4 but the height is -4, so a box with its sides reversed has no area either.
  EXPECT_FALSE(RectI::FromLtrb(5, 9, 9, 5).HasArea());
  EXPECT_EQ(screen.Grown(3), RectI::FromLtrb(-3, -3, 103, 53));
  // A negative margin moves each side inwards: 0+3 on the left and top, 100-3 and 50-3 on the
  // right and bottom.
  EXPECT_EQ(screen.Grown(-3), RectI::FromLtrb(3, 3, 97, 47));
  EXPECT_EQ(screen.Moved(PointI{-4, 7}), RectI::FromLtrb(-4, 7, 96, 57));
  // A point on the far corner is contained, unlike a box that only touches the edge, which does
  // not meet the screen.
  EXPECT_TRUE(screen.Contains(PointI{100, 50}));
  EXPECT_FALSE(screen.Contains(PointI{101, 50}));
}
