// GeometryI buffers and growth, part lengths, the scratch copy, and ShapeView hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/shape.h"
#include "tests/support/point_list.h"

namespace Vantir {
namespace {

using TestSupport::Pts;
using TestSupport::ShapeViewOf;

// Points and parts have separate capacities, each grown only when its own argument asks for more.
// A request at or below what is there, such as 0 or -1, succeeds and changes nothing.
TEST(GeometryI, ReserveGrowsKeepsContentsAndRefusesImpossibleSizes) {
  GeometryI g;
  EXPECT_EQ(g.Points(), nullptr);
  ASSERT_TRUE(g.Reserve(2, 3));
  EXPECT_EQ(g.PointCapacity(), 2);
  EXPECT_EQ(g.PartCapacity(), 3);
  g.AddPoint(1, 2);
  g.AddPoint(3, 4);
  ASSERT_TRUE(g.AddPartSize(1));
  ASSERT_TRUE(g.AddPartSize(1));

  ASSERT_TRUE(g.Reserve(1000, 0));  // grows points only
  EXPECT_EQ(g.PointCapacity(), 1000);
  EXPECT_EQ(g.PartCapacity(), 3);
  ASSERT_TRUE(g.Reserve(5, -1));  // never shrinks
  EXPECT_EQ(g.PointCapacity(), 1000);

  // 2^30 part sizes of four bytes each come to 2^32 bytes. The refusal has to leave capacities,
  // counts and contents as they were, which the checks below confirm.
  EXPECT_FALSE(g.Reserve(0, 1 << 30));
  EXPECT_EQ(g.PartCapacity(), 3);
  EXPECT_EQ(g.PointCount(), 2);
  EXPECT_EQ(g.PartCount(), 2);
  // The second point was added before the growth to 1000, so finding it here shows that the old
  // contents were carried into the larger buffer.
  EXPECT_EQ(g.Points()[1], (PointI{3, 4}));
  EXPECT_EQ(g.PartSizes()[1], 1);
}

TEST(GeometryI, AddPointGrowsGeometricallyBeyondWhatWasReserved) {
  GeometryI g;
  ASSERT_TRUE(g.Reserve(2, 0));
  int growths = 0;
  int32_t capacity = g.PointCapacity();
  for (int32_t i = 0; i < 100000; ++i) {
    // AddPoint returns the point count after the addition, hence i + 1.
    ASSERT_EQ(g.AddPoint(i, -i), i + 1);
    if (g.PointCapacity() != capacity) {
      EXPECT_GE(g.PointCapacity(), 2 * capacity);
      capacity = g.PointCapacity();
      ++growths;
    }
  }
  // Doubling from 2 passes 65536 after 15 growths and reaches 131072 after 16, enough for 100000
  // points. The bound leaves one spare; growing by a fixed step would exceed it by far.
  EXPECT_LE(growths, 17);
  // Samples 101 indices from 0 to 99700. The two coordinates differ in sign, so swapping x and y
  // would show at each sample but the first.
  for (int32_t i = 0; i < 100000; i += 997) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(g.GetX(i, &x));
    ASSERT_TRUE(g.GetY(i, &y));
    EXPECT_EQ(x, i);
    EXPECT_EQ(y, -i);
  }

  GeometryI fresh;  // no buffer at all yet
  EXPECT_EQ(fresh.AddPoint(7, 8), 1);
  EXPECT_EQ(fresh.Points()[0], (PointI{7, 8}));
}

TEST(GeometryI, GetCoordinateRefusesIndicesOutsideThePoints) {
  GeometryI empty;
  // A marker value: refused reads must leave the output alone, so it is still 42 after all of
  // them.
  int32_t v = 42;
  EXPECT_FALSE(empty.GetX(0, &v));
  GeometryI g;
  g.AddPoint(5, 6);
  g.AddPoint(7, 8);
  // With two points the valid indices are 0 and 1. -1 and 2 are the nearest misses, and the
  // extremes would expose index arithmetic that overflows.
  for (int32_t i : {-1, 2, INT32_MAX, INT32_MIN}) {
    EXPECT_FALSE(g.GetX(i, &v));
    EXPECT_FALSE(g.GetY(i, &v));
  }
  EXPECT_EQ(v, 42);
  ASSERT_TRUE(g.GetY(1, &v));
  EXPECT_EQ(v, 8);
}

TEST(GeometryI, AssignCopiesEvenFromItsOwnBuffers) {
  GeometryI g;
  const auto pts = Pts({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  ASSERT_TRUE(g.AppendPoints(pts.data(), 5));
  // Source and destination share three points: indices 1 to 4 move to 0 to 3. Copying from the
  // back would overwrite {4, 4} with {5, 5} before it was read, and the error would spread down to
  // index 0.
  ASSERT_TRUE(g.Assign(g.Points() + 1, 4, nullptr, 0));
  ASSERT_EQ(g.PointCount(), 4);
  EXPECT_EQ(g.Points()[0], (PointI{2, 2}));
  EXPECT_EQ(g.Points()[3], (PointI{5, 5}));
  // Appending its own points grows the buffer underneath the source.
  ASSERT_TRUE(g.AppendPoints(g.Points(), 4));
  ASSERT_EQ(g.PointCount(), 8);
  EXPECT_EQ(g.Points()[7], (PointI{5, 5}));

  const int32_t bad_sizes[] = {2, 3};  // sum 5, not 4
  EXPECT_FALSE(g.Assign(pts.data(), 4, bad_sizes, 2));
  EXPECT_FALSE(g.Assign(nullptr, 3, nullptr, 0));
  // Both refused calls leave the eight points in place, so the arguments have to be checked before
  // the old contents are dropped.
  EXPECT_EQ(g.PointCount(), 8);

  // g is read after the move on purpose: it must end up empty with a null buffer, so that the two
  // objects do not both own the same memory.
  GeometryI moved(std::move(g));
  EXPECT_EQ(moved.PointCount(), 8);
  EXPECT_EQ(g.PointCount(), 0);
  EXPECT_EQ(g.Points(), nullptr);
}

TEST(GeometryI, CollectPartsLongerThanMeasuresEachPart) {
  std::vector<std::pair<const PointI*, int32_t>> out;
  GeometryI single;
  const auto path = Pts({{0, 0}, {3, 4}, {3, 10}});  // length 11
  // No part sizes are given, so the whole path is measured as one part: 5 + 6 = 11.
  single.AppendPoints(path.data(), 3);
  EXPECT_EQ(single.CollectPartsLongerThan(11.0, out), 0);  // strictly longer only
  EXPECT_EQ(single.CollectPartsLongerThan(10.999, out), 1);
  ASSERT_EQ(out.size(), 1u);
  // The result points into the geometry's own buffer and is not a copy, so it is good only as long
  // as that buffer stays in place.
  EXPECT_EQ(out[0].first, single.Points());
  EXPECT_EQ(out[0].second, 3);

  // Parts of 1, 2 and 3 points: the single point never counts.
  GeometryI multi;
  const auto pts = Pts({{9, 9}, {0, 0}, {0, 20}, {0, 0}, {5, 0}, {5, 5}});
  multi.AppendPoints(pts.data(), 6);
  multi.AddPartSize(1);
  multi.AddPartSize(2);
  multi.AddPartSize(3);
  out.clear();
  // The parts measure 0, 20 and 10. A limit of -1 would let a length of 0 through, so only the
  // rule on single points keeps the first part out. A limit of 12 then leaves just the 20.
  EXPECT_EQ(multi.CollectPartsLongerThan(-1.0, out), 2);
  EXPECT_EQ(multi.CollectPartsLongerThan(12.0, out), 1);
  // Results are appended to the list, two from the first call and one from the second; the return
  // value counts only what that call added.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].first, multi.Points() + 1);
  EXPECT_EQ(out[2].second, 2);

  // Segments longer than the int32 range are measured in double.
  GeometryI wide;
  wide.AddPoint(INT32_MIN, 0);
  wide.AddPoint(INT32_MAX, 0);
  out.clear();
  // The width is 2147483647 + 2147483648 = 4294967295, one more than the limit. Subtracting in
  // int32 would overflow.
  EXPECT_EQ(wide.CollectPartsLongerThan(4294967294.0, out), 1);

  // Part sizes that claim more points than there are stop the walk instead of reading past them.
  GeometryI lying;
  lying.AppendPoints(pts.data(), 6);
  lying.AddPartSize(2);
  lying.AddPartSize(100);
  out.clear();
  // The first part takes two points and is about 12.7 long, so it counts. The second claims 100
  // with only four left.
  EXPECT_EQ(lying.CollectPartsLongerThan(0.0, out), 1);
}

TEST(ShapeView, FromGeometryHidesASinglePart) {
  GeometryI g;
  g.AddPoint(1, 1);
  g.AddPoint(2, 2);
  g.AddPartSize(2);
  // A single part that covers all the points says nothing the point count doesn't, so the view
  // drops it.
  ShapeView one = ShapeView::FromGeometry(kShapeLine, g);
  EXPECT_EQ(one.kind, kShapeLine);
  EXPECT_EQ(one.pointCount, 2);
  EXPECT_EQ(one.partCount, 0);
  EXPECT_EQ(one.partSizes, nullptr);
  EXPECT_EQ(one.points, g.Points());

  g.AddPoint(3, 3);
  g.AddPartSize(1);
  ShapeView two = ShapeView::FromGeometry(kShapePoint, g);
  EXPECT_EQ(two.partCount, 2);
  // The view borrows the geometry's arrays, so it must not be used after the geometry has gone or
  // reallocated them.
  EXPECT_EQ(two.partSizes, g.PartSizes());
}

TEST(ShapeView, CopyToScratchGeometry) {
  const auto pts = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 0}, {20, 20}, {30, 30}});
  const std::vector<int32_t> sizes{4, 2};
  ASSERT_TRUE(ShapeViewOf(kShapeArea, pts, sizes).CopyToScratchGeometry());
  GeometryI& scratch = ScratchGeometry();
  ASSERT_EQ(scratch.PointCount(), 6);
  ASSERT_EQ(scratch.PartCount(), 2);
  EXPECT_EQ(scratch.Points()[4], (PointI{20, 20}));
  EXPECT_EQ(scratch.PartSizes()[1], 2);

  // A view of the scratch buffer itself has nothing to copy.
  EXPECT_FALSE(ShapeView::FromGeometry(kShapeArea, scratch).CopyToScratchGeometry());

  // A view into the middle of the scratch buffer: source and destination overlap.
  ShapeView tail;
  // The part fields keep their defaults, so the copy also has to clear the two parts the scratch
  // still holds.
  tail.kind = kShapeLine;
  tail.pointCount = 5;
  tail.points = scratch.Points() + 1;
  ASSERT_TRUE(tail.CopyToScratchGeometry());
  EXPECT_EQ(scratch.PointCount(), 5);
  EXPECT_EQ(scratch.PartCount(), 0);
  EXPECT_EQ(scratch.Points()[0], (PointI{10, 0}));
  EXPECT_EQ(scratch.Points()[4], (PointI{30, 30}));

  // Sizes that do not describe the points are not copied into a buffer others will walk.
  const std::vector<int32_t> wrong{4, 4};
  // The sizes add up to 8 for 6 points. The scratch keeps the five points of the previous copy.
  EXPECT_FALSE(ShapeViewOf(kShapeArea, pts, wrong).CopyToScratchGeometry());
  EXPECT_EQ(scratch.PointCount(), 5);
}

// Points beyond an end are measured to that end: {-3, 4} and {13, 4} both lie 3 along and 4
// across, giving 5. A segment of zero length is measured as a point, since projecting on it would
// divide by zero.
TEST(PointSegmentDistance, EndsPerpendicularAndDegenerateSegments) {
  struct Case {
    PointI p, a, b;
    double want;
  } cases[] = {
      {{0, 5}, {0, 0}, {10, 0}, 5},  // projection at u = 0 uses the end
      {{5, 5}, {0, 0}, {10, 0}, 5},
      {{-3, 4}, {0, 0}, {10, 0}, 5},
      {{13, 4}, {0, 0}, {10, 0}, 5},
      {{10, 7}, {0, 0}, {10, 0}, 7},
      {{3, 4}, {0, 0}, {0, 0}, 5},
      {{0, INT32_MAX}, {INT32_MIN, 0}, {INT32_MAX, 0}, 2147483647.0},
      {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN}, 4294967295.0 * std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    // The tolerance is relative: at the largest distance, about 6.07e9, it allows about 0.006,
    // while a fixed 1e-12 would be finer than a double can resolve there.
    EXPECT_NEAR(PointSegmentDistance(c.p, c.a, c.b), c.want, c.want * 1e-12) << c.p.x << "," << c.p.y;
  }
}

TEST(ShapeViewHitTest, PointsAndLinesWithinTheTolerance) {
  const auto pts = Pts({{0, 0}, {100, 100}});
  const ShapeView points = ShapeViewOf(kShapePoint, pts);
  EXPECT_TRUE(points.HitTest({3, 4}, 5.0));  // exactly t away: hit
  EXPECT_FALSE(points.HitTest({3, 4}, 4.999));
  EXPECT_TRUE(points.HitTest({103, 104}, 5.0));
  EXPECT_FALSE(points.HitTest({3, 4}, -5.0));  // a negative tolerance is never met

  const auto path = Pts({{0, 0}, {100, 0}, {100, 100}});
  const ShapeView line = ShapeViewOf(kShapeLine, path);
  EXPECT_TRUE(line.HitTest({50, 3}, 3.0));
  EXPECT_FALSE(line.HitTest({50, 3}, 2.9));
  EXPECT_TRUE(line.HitTest({103, 50}, 3.0));
  EXPECT_TRUE(line.HitTest({50, 0}, 0.0));
  // {50, 50} is 50 from both segments but lies on the diagonal from the last point back to the
  // first, so treating the line as closed would make it a hit.
  EXPECT_FALSE(line.HitTest({50, 50}, 10.0));  // a line has no inside
  EXPECT_FALSE(line.HitTest({0, 100}, 10.0));  // and no closing edge

  // Two parts are not joined by a segment between them.
  const auto two = Pts({{0, 0}, {10, 0}, {0, 100}, {10, 100}});
  const std::vector<int32_t> sizes{2, 2};
  // A segment joining the parts would run from {10, 0} to {0, 100} and pass about 4.98 from {10,
  // 50}, well within 10. The real parts are 50 away.
  EXPECT_FALSE(ShapeViewOf(kShapeLine, two, sizes).HitTest({10, 50}, 10.0));
  EXPECT_TRUE(ShapeViewOf(kShapeLine, two, sizes).HitTest({5, 98}, 2.0));
}

TEST(ShapeViewHitTest, AreasByEdgeToleranceAndEvenOddRings) {
  // Open outer square (closing edge implied) with a closed square hole.
  const auto pts = Pts({{0, 0}, {100, 0}, {100, 100}, {0, 100},
                        {40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}});
  const std::vector<int32_t> sizes{4, 5};
  const ShapeView area = ShapeViewOf(kShapeArea, pts, sizes);
  // {50, 50} is 10 from the hole's edges, so the tolerance alone decides between the first two
  // rows. {20, 20} is 20 from the nearest edge, so its hits come from the inside test: a ray to
  // the right crosses one edge, an odd count.
  struct Case {
    PointI q;
    double t;
    bool hit;
    const char* what;
  } cases[] = {
      {{50, 50}, 5, false, "inside the hole"},
      {{50, 50}, 10, true, "hole edge within tolerance"},
      {{20, 20}, 5, true, "between outer ring and hole"},
      {{150, 50}, 5, false, "outside"},
      {{103, 50}, 5, true, "outside but near an edge"},
      {{-2, 50}, 3, true, "near the implied closing edge"},
      {{50, 0}, 0, true, "on the boundary with zero tolerance"},
      {{20, 20}, -1, true, "inside needs no tolerance"},
  };
  for (const Case& c : cases) EXPECT_EQ(area.HitTest(c.q, c.t), c.hit) << c.what;

  // One ring, given with part count 1 and its size.
  const auto ring = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const std::vector<int32_t> one{4};
  EXPECT_TRUE(ShapeViewOf(kShapeArea, ring, one).HitTest({5, 5}, 0));
  EXPECT_TRUE(ShapeViewOf(kShapeArea, ring).HitTest({5, 5}, 0));
}

TEST(ShapeViewHitTest, InvalidViewsNeverHit) {
  const auto ring = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Against four points the sums are 3 and 5, then 1 + 3, which fits but leaves a line part with
  // one point, and lastly a single size of 3.
  const std::vector<int32_t> short_sum{2, 1}, long_sum{2, 3}, one_point_part{1, 3}, wrong_single{3};
  struct Case {
    ShapeView v;
    const char* what;
  } cases[] = {
      {ShapeViewOf(4, ring), "kind 4"},
      {ShapeViewOf(0, ring), "kind 0"},
      {ShapeViewOf(kShapeArea, ring, short_sum), "sizes below the point count"},
      {ShapeViewOf(kShapeArea, ring, long_sum), "sizes above the point count"},
      {ShapeViewOf(kShapeLine, ring, one_point_part), "line part of one point"},
      {ShapeViewOf(kShapeArea, ring, wrong_single), "single part size not the point count"},
      {ShapeViewOf(kShapeLine, Pts({{5, 5}})), "line of one point"},
      {ShapeView{}, "empty"},
  };
  // With a tolerance of 100, {5, 5} would hit any valid view of this ring, so a miss can only come
  // from the view being rejected.
  for (const Case& c : cases) EXPECT_FALSE(c.v.HitTest({5, 5}, 100)) << c.what;
  ShapeView no_sizes = ShapeViewOf(kShapeArea, ring);
  no_sizes.partCount = 2;
  EXPECT_FALSE(no_sizes.HitTest({5, 5}, 100));
  ShapeView no_points = ShapeViewOf(kShapePoint, ring);
  // The point count is still 4, so the null pointer has to be noticed before any point is read.
  no_points.points = nullptr;
  EXPECT_FALSE(no_points.HitTest({5, 5}, 100));
  // One-point parts are fine for points.
  EXPECT_TRUE(ShapeViewOf(kShapePoint, ring, {1, 3}).HitTest({0, 0}, 0));
}

}  // namespace
}  // namespace Vantir
