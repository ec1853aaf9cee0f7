// Planar geometry: exact orientation where doubles fail, point-in-ring and segment tests, quad
// overlap, parallel offsets, midpoints, label anchors, arcs and bounds on hand-worked shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/planar_geometry.h"
#include "tests/support/point_list.h"

namespace Vantir {
namespace {

int Int128Sign(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const __int128 v = __int128{x1} * y2 - __int128{y1} * x2;
  return (v > 0) - (v < 0);
}

using TestSupport::Pts;

std::vector<int32_t> Flat(const std::vector<PointI>& pts) {
  std::vector<int32_t> v;
  for (const PointI& p : pts) {
    v.push_back(p.x);
    v.push_back(p.y);
  }
  return v;
}

TEST(DeterminantSign, ExactWhereDoubleProductsRoundAway) {
  const double two32 = 4294967296.0;
  struct Case {
    double x1, y1, x2, y2;
    int sign;
  } cases[] = {
      {3, 5, 6, 10, 0},
      {2147483648.0, 1, 2147483647.0, 1, 1},
      {0, 5, -2, 7, 1},
      {5, 0, 0, 3, 1},
      {0, 0, 0, 0, 0},
      // (2^32 + 1)(2^32 - 1) - 2^64 = -1: the double product rounds to 2^64 and gives 0.
      {two32 + 1, two32, two32, two32 - 1, -1},
      // (2^32 + 1)^2 - (2^32 + 2) 2^32 = 1.
      {two32 + 1, two32 + 2, two32, two32 + 1, 1},
      // Non-integers: (1 + 2^-52)(1 - 2^-53) - 1 = 2^-53 - 2^-105 > 0, lost by double rounding.
      {1 + 0x1p-52, 1, 1, 1 - 0x1p-53, 1},
      {0.1, 0.2, 0.2, 0.4, 0},
      // Products that overflow or underflow in double.
      {1e200, 1e200, -1e200, 1e200, 1},
      {1e300, 1e300, 1e300, 1e300, 0},
      {5e-324, 0, 0, 5e-324, 1},
      {NAN, 1, 1, 1, 0},
      {INFINITY, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeterminantSign(c.x1, c.y1, c.x2, c.y2), c.sign)
        << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
  }
  // The near-2^32 cases really are beyond a plain double product.
  volatile double p = (two32 + 1) * (two32 - 1), q = two32 * two32;
  EXPECT_EQ(p - q, 0.0);
}

TEST(DeterminantSign, AgreesWithWideIntegersForScaledOperands) {
  // Scaling every operand by the same power of two keeps the sign; scaled down they are no longer
  // integers and scaled up they exceed 2^62, so every route of the function is exercised.
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<int64_t> near32(-(int64_t{1} << 33), int64_t{1} << 33);
  std::uniform_int_distribution<int64_t> wide(-(int64_t{1} << 52), int64_t{1} << 52);
  for (int i = 0; i < 4000; ++i) {
    auto& dist = (i % 2) ? near32 : wide;
    int64_t v[4] = {dist(rng), dist(rng), dist(rng), dist(rng)};
    if (i % 5 == 0) {  // a collinear quadruple: (x2, y2) = k (x1, y1)
      v[0] >>= 24;
      v[1] >>= 24;
      v[2] = v[0] * 3;
      v[3] = v[1] * 3;
    }
    const int want = Int128Sign(v[0], v[1], v[2], v[3]);
    for (int scale : {0, -60, 70, -1000}) {
      EXPECT_EQ(DeterminantSign(std::ldexp(double(v[0]), scale), std::ldexp(double(v[1]), scale),
                                std::ldexp(double(v[2]), scale), std::ldexp(double(v[3]), scale)),
                want)
          << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << " scale " << scale;
    }
  }
}

TEST(PointInPolygon, InsideStrictlyAndBoundaryOutside) {
  const auto square = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto closed = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  const auto u_shape = Pts({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
  struct Case {
    double x, y;
    bool in_square, in_u;
  } cases[] = {
      {5, 5, true, true},     {0, 5, false, false},   {10, 10, false, false}, {5, 0, false, false},
      {15, 5, false, true},   {-1, 5, false, false},  {9.5, 9.5, true, true}, {10.5, 5, false, true},
      {15, 20, false, false}, {5, 20, false, true},   {25, 30, false, false}, {15, 10, false, false},
      {20, 20, false, false}, {0.001, 0.001, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInPolygon(c.x, c.y, square.data(), 4), c.in_square) << c.x << "," << c.y;
    EXPECT_EQ(PointInPolygon(c.x, c.y, closed.data(), 5), c.in_square) << c.x << "," << c.y;
    EXPECT_EQ(PointInPolygon(c.x, c.y, u_shape.data(), 8), c.in_u) << c.x << "," << c.y;
  }
  EXPECT_FALSE(PointInPolygon(5, 5, square.data(), 0));
  EXPECT_FALSE(PointInPolygon(5, 5, nullptr, 4));
  EXPECT_FALSE(PointInPolygon(NAN, 5, square.data(), 4));

  // The whole int32 plane: differences reach 2^32 and products 2^64.
  const int32_t m = 2147483647;
  const auto huge = Pts({{-m, -m}, {m, -m}, {m, m}, {-m, m}});
  EXPECT_TRUE(PointInPolygon(0, 0, huge.data(), 4));
  EXPECT_TRUE(PointInPolygon(m - 1, m - 1, huge.data(), 4));
  EXPECT_FALSE(PointInPolygon(m, 0, huge.data(), 4));
  // A query one lattice step inside a long edge, far from both of its ends: the cross products are
  // near 2^62 and differ by 1, which double products lose (they would call it "on the edge").
  const auto triangle = Pts({{-m, -m}, {1168036353, 1581771265}, {-m, m}});
  EXPECT_TRUE(PointInPolygon(-488409948, -281378559, triangle.data(), 3));
  EXPECT_FALSE(PointInPolygon(-488409948, -281378560, triangle.data(), 3));
}

TEST(SegmentIntersection, CrossingsTouchesAndOverlaps) {
  const PointI a{0, 0}, b{10, 0};
  struct Case {
    PointI q1, q2;
    int result;
  } cases[] = {
      {{5, 0}, {15, 0}, 2},   {{10, 0}, {20, 0}, 1},  {{20, 0}, {10, 0}, 1}, {{-5, 0}, {0, 0}, 1},
      {{5, -5}, {5, 5}, 1},   {{11, 0}, {20, 0}, 0},  {{2, 0}, {3, 0}, 2},   {{-5, 0}, {15, 0}, 2},
      {{0, 1}, {10, 1}, 0},   {{5, 0}, {5, 9}, 1},    {{5, 1}, {5, 9}, 0},   {{10, 0}, {10, 0}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentIntersection(a, b, c.q1, c.q2), c.result) << c.q1.x << "," << c.q1.y;
    EXPECT_EQ(SegmentIntersection(c.q1, c.q2, a, b), c.result) << "swapped " << c.q1.x << "," << c.q1.y;
  }
  EXPECT_EQ(SegmentIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}), 1);
  EXPECT_EQ(SegmentIntersection({0, 0}, {10, 10}, {10, 0}, {6, 3}), 0);  // boxes overlap, lines miss
}

TEST(IntersectsQuad, OverlapByCornerEdgeOrContainment) {
  const RectI rect{0, 0, 10, 10};
  struct Case {
    PointI q[4];
    bool hit;
    const char* what;
  } cases[] = {
      {{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, true, "quad contains the rectangle"},
      {{{5, 5}, {20, 5}, {20, 20}, {5, 20}}, true, "a quad corner inside"},
      {{{5, -3}, {13, 5}, {5, 13}, {-3, 5}}, true, "diamond edges cross the sides"},
      {{{-5, 4}, {15, 4}, {15, 6}, {-5, 6}}, true, "band through the middle"},
      {{{20, 20}, {30, 20}, {30, 30}, {20, 30}}, false, "disjoint"},
      {{{16, 5}, {20, 1}, {24, 5}, {20, 9}}, false, "disjoint diamond"},
      {{{11, -5}, {25, 9}, {25, 9}, {11, -5}}, false, "degenerate quad beside the corner"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectsQuad(rect, c.q), c.hit) << c.what;
  }
}

TEST(OffsetPolyline, StraightMitredInnerAndRingOffsets) {
  std::vector<int32_t> out, sizes;
  struct Case {
    std::vector<PointI> in;
    int32_t d;
    std::vector<PointI> want;
    const char* what;
  } cases[] = {
      {Pts({{0, 0}, {10, 0}, {20, 0}}), 2, Pts({{0, -2}, {10, -2}, {20, -2}}), "straight"},
      {Pts({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 0}}), 2, Pts({{0, -2}, {10, -2}, {20, -2}}),
       "repeated points dropped"},
      {Pts({{0, 0}, {10, 0}, {10, 10}}), 2, Pts({{0, -2}, {12, -2}, {12, 10}}), "outer mitre"},
      {Pts({{0, 0}, {10, 0}, {10, 10}}), -2, Pts({{0, 2}, {8, 2}, {8, 10}}), "inner corner"},
      {Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), -2,
       Pts({{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}), "closed ring inset"},
      {Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 2,
       Pts({{-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-2, -2}}), "closed ring outset"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetPolyline(c.in.data(), int32_t(c.in.size()), c.d, out, sizes), int32_t(c.want.size()))
        << c.what;
    EXPECT_EQ(out, Flat(c.want)) << c.what;
    EXPECT_TRUE(sizes.empty()) << c.what;
  }
}

TEST(OffsetPolyline, SharpOuterTurnIsBevelledIntoTwoParts) {
  const auto hairpin = Pts({{0, 0}, {100, 0}, {0, 5}});
  std::vector<int32_t> out, sizes;
  ASSERT_EQ(OffsetPolyline(hairpin.data(), 3, 3, out, sizes), 4);
  EXPECT_EQ(out, Flat(Pts({{0, -3}, {100, -3}, {100, 3}, {0, 8}})));
  EXPECT_EQ(sizes, (std::vector<int32_t>{2, 2}));
}

TEST(OffsetPolyline, ZeroDistanceCopiesAndDegenerateInputGivesNothing) {
  std::vector<int32_t> out{9, 9}, sizes{9};
  const auto dup = Pts({{1, 1}, {1, 1}, {4, 5}});
  EXPECT_EQ(OffsetPolyline(dup.data(), 3, 0, out, sizes), 3);
  EXPECT_EQ(out, Flat(dup));
  EXPECT_TRUE(sizes.empty());

  const auto same = Pts({{1, 1}, {1, 1}, {1, 1}});
  EXPECT_EQ(OffsetPolyline(same.data(), 3, 4, out, sizes), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(OffsetPolyline(same.data(), 1, 4, out, sizes), 0);
  EXPECT_EQ(OffsetPolyline(nullptr, 3, 4, out, sizes), 0);
}

TEST(PolylineMidpoint, WalksHalfTheLength) {
  struct Case {
    std::vector<PointI> in;
    PointI want;
  } cases[] = {
      {Pts({{0, 0}, {10, 0}, {10, 10}}), {10, 0}},
      {Pts({{0, 0}, {0, 0}, {30, 0}}), {15, 0}},
      {Pts({{0, 0}, {5, 0}}), {3, 0}},  // 2.5 rounds away from zero
      {Pts({{0, 0}, {-5, 0}}), {-3, 0}},
      {Pts({{3, 4}, {3, 4}}), {3, 4}},
      {Pts({{7, -8}}), {7, -8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolylineMidpoint(c.in.data(), int32_t(c.in.size())), c.want);
  }
  EXPECT_EQ(PolylineMidpoint(nullptr, 3), (PointI{0, 0}));
}

TEST(PolygonLabelPoint, CentroidOrScanLineInsideTheRing) {
  RectI box;
  const auto u_shape = Pts({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
  // The centroid (15, 14) lies in the notch; the scan line x = 15 crosses at y = 0 and 10.
  EXPECT_EQ(PolygonLabelPoint(u_shape.data(), 8, &box), (PointI{15, 5}));
  EXPECT_EQ(box, (RectI{0, 0, 30, 30}));

  const auto triangle = Pts({{0, 0}, {30, 0}, {0, 30}});
  const auto reversed = Pts({{0, 0}, {0, 30}, {30, 0}});
  EXPECT_EQ(PolygonLabelPoint(triangle.data(), 3, &box), (PointI{10, 10}));
  EXPECT_EQ(PolygonLabelPoint(reversed.data(), 3, &box), (PointI{10, 10}));

  const auto flat = Pts({{0, 0}, {10, 0}, {20, 0}});
  EXPECT_EQ(PolygonLabelPoint(flat.data(), 3, &box), (PointI{10, 0}));
  EXPECT_EQ(box, (RectI{0, 0, 20, 0}));

  // A wide C shape: centroid outside, horizontal box, vertical scan line at x = 50 meets the two
  // arms; the lower stretch (0..10) and upper (40..50) are equally far from y = 25: the first wins.
  const auto c_shape = Pts({{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 40}, {100, 40}, {100, 50}, {0, 50}});
  EXPECT_EQ(PolygonLabelPoint(c_shape.data(), 8, &box), (PointI{50, 5}));

  box = RectI{1, 2, 3, 4};
  EXPECT_EQ(PolygonLabelPoint(nullptr, 4, &box), (PointI{0, 0}));
  EXPECT_EQ(box, (RectI{}));
}

TEST(MultiPolygonLabelPoint, ScanLineThroughTheLargestRing) {
  // Outer square with a hole, plus a small ring elsewhere. Scan line x = 150 crosses at 100, 140,
  // 160 and 200: stretches 100..140 and 160..200 tie around y = 150 and the first wins.
  const auto pts = Pts({{0, 0}, {4, 0}, {4, 4},
                        {100, 100}, {200, 100}, {200, 200}, {100, 200},
                        {140, 140}, {160, 140}, {160, 160}, {140, 160}});
  const int32_t sizes[] = {3, 4, 4};
  RectI box;
  EXPECT_EQ(MultiPolygonLabelPoint(pts.data(), 11, sizes, 3, &box), (PointI{150, 120}));
  EXPECT_EQ(box, (RectI{100, 100, 200, 200}));

  const int32_t with_empty[] = {3, 0, 8};
  EXPECT_EQ(MultiPolygonLabelPoint(pts.data(), 11, with_empty, 3, &box), (PointI{0, 0}));
  EXPECT_EQ(box, (RectI{}));
  const int32_t too_many[] = {3, 4, 5};  // sizes run past the points
  EXPECT_EQ(MultiPolygonLabelPoint(pts.data(), 11, too_many, 3, &box), (PointI{0, 0}));
  EXPECT_EQ(MultiPolygonLabelPoint(pts.data(), 11, sizes, 0, &box), (PointI{0, 0}));
}

TEST(ArcPoints, PointsOfArcsAndDegenerateArcs) {
  std::vector<int32_t> out;
  ArcPoints(10, 20, 100, 0, 90, 2, out);
  EXPECT_EQ(out, (std::vector<int32_t>{110, 20, 81, 91, 10, 120}));

  out.assign({7, 7});  // appends after what is there
  ArcPoints(5, 5, 0, 0, 360, 72, out);
  EXPECT_EQ(out, (std::vector<int32_t>{7, 7, 5, 5, 5, 5}));

  out.clear();
  ArcPoints(0, 0, 10, 0, 720, 4, out);  // sweep clamped to a full turn
  EXPECT_EQ(out, (std::vector<int32_t>{10, 0, 0, 10, -10, 0, 0, -10, 10, 0}));

  out.clear();
  ArcPoints(3, 4, 50, 30, 90, 0, out);
  EXPECT_EQ(out, (std::vector<int32_t>{46, 29, 46, 29}));

  out.clear();
  ArcPoints(0, 0, 150000, 0, 360, 72, out);
  ASSERT_EQ(out.size(), 73u * 2);
  EXPECT_EQ(out[0], out[144]);
  EXPECT_EQ(out[1], out[145]);

  out.clear();
  ArcPoints(0, 0, 1, 0, 360, 72, out);  // a tiny circle: repeated points dropped
  EXPECT_LT(out.size(), 73u * 2);
  EXPECT_GE(out.size(), 4u);
  for (size_t i = 2; i < out.size(); i += 2) {
    EXPECT_TRUE(out[i] != out[i - 2] || out[i + 1] != out[i - 1]);
  }
}

TEST(BoundingRect, MinimumAndMaximumOfEveryPoint) {
  EXPECT_EQ(BoundingRect({}), (RectI{}));
  EXPECT_EQ(BoundingRect(Pts({{5, -3}, {-7, 9}, {2, 2}})), (RectI{-7, -3, 5, 9}));
}

TEST(ProjectOnSegmentTest, FootSideAndWhereAlongTheSegment) {
  struct Case {
    PointD p, a, b;
    int32_t result;
    double distance;
    PointD foot;
  };
  const Case cases[] = {
      {{5, -3}, {0, 0}, {10, 0}, 0, 3, {5, 0}},      // right of a -> b (y up): positive
      {{5, 3}, {0, 0}, {10, 0}, 0, -3, {5, 0}},      // left: negative
      {{14, 0}, {0, 0}, {10, 0}, 1, 0, {14, 0}},     // beyond b: the foot runs on past it
      {{-2, 1}, {0, 0}, {10, 0}, -1, -1, {-2, 0}},   // before a
      {{3, 4}, {1, 1}, {1, 1 + 1e-7}, -1, std::hypot(2, 3), {1, 1}},  // a and b coincide
  };
  for (const Case& c : cases) {
    double distance = 0;
    PointD foot;
    EXPECT_EQ(ProjectOnSegment(c.p, c.a, c.b, &distance, &foot), c.result);
    EXPECT_NEAR(distance, c.distance, 1e-9);
    EXPECT_NEAR(foot.x, c.foot.x, 1e-9);
    EXPECT_NEAR(foot.y, c.foot.y, 1e-9);
  }
}

}  // namespace
}  // namespace Vantir
