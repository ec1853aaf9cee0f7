// Polygon clipper: rings against the window, polylines into visible runs, the segment clip, and
// hostile input (rings crossing the window thousands of times, damaged ring sizes).
#include "render/geometry/polygon_clipper.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace Vantir {
namespace {

std::vector<PointI> Out(const PolygonClipper& c) {
  return std::vector<PointI>(c.output.Points(), c.output.Points() + c.output.PointCount());
}

bool Same(const std::vector<PointI>& a, const std::vector<PointI>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

std::vector<int32_t> Parts(const PolygonClipper& c) {
  return std::vector<int32_t>(c.output.PartSizes(), c.output.PartSizes() + c.output.PartCount());
}

class PolygonClipperTest : public ::testing::Test {
 protected:
  void SetUp() override { clipper_.SetClipWindow(RectI{0, 0, 100, 100}); }
  PolygonClipper clipper_;
};

TEST_F(PolygonClipperTest, RingsInsideOutsideAndAroundTheWindow) {
  std::vector<PointI> inside{{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  clipper_.Clip(inside.data(), 4);
  EXPECT_TRUE(Same(Out(clipper_), inside));
  EXPECT_EQ(clipper_.output.PartCount(), 0);

  std::vector<PointI> outside{{200, 10}, {300, 10}, {300, 90}, {200, 90}};
  clipper_.Clip(outside.data(), 4);
  EXPECT_EQ(clipper_.output.PointCount(), 0);

  // A ring around the whole window leaves its corners (edges run along the window).
  std::vector<PointI> around{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}};
  clipper_.Clip(around.data(), 4);
  std::set<std::pair<int, int>> corners;
  for (const PointI& p : Out(clipper_)) corners.insert({p.x, p.y});
  EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));

  // One point or no array: nothing.
  clipper_.Clip(inside.data(), 1);
  EXPECT_EQ(clipper_.output.PointCount(), 0);
  clipper_.Clip(nullptr, 4);
  EXPECT_EQ(clipper_.output.PointCount(), 0);
}

TEST_F(PolygonClipperTest, RightAndBottomEdgesAreOutsideLeftAndTopInside) {
  // A triangle with one corner on each kind of edge.
  // (Each of the four stages emits a ring's first point last, so a triangle comes out turned by
  // one point.)
  std::vector<PointI> onLeftTop{{0, 0}, {50, 0}, {0, 50}};
  clipper_.Clip(onLeftTop.data(), 3);
  EXPECT_TRUE(Same(Out(clipper_), (std::vector<PointI>{{50, 0}, {0, 50}, {0, 0}})));
  // The corner on the right edge is outside: it is replaced by crossings (at x = 100 again).
  std::vector<PointI> onRight{{50, 40}, {100, 50}, {50, 60}};
  clipper_.Clip(onRight.data(), 3);
  std::vector<PointI> out = Out(clipper_);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].x, 100);
  EXPECT_EQ(out[2].x, 100);
  // The same corner on the left edge stays as it is.
  std::vector<PointI> onLeft{{50, 40}, {0, 50}, {50, 60}};
  clipper_.Clip(onLeft.data(), 3);
  EXPECT_EQ(clipper_.output.PointCount(), 3);
}

TEST_F(PolygonClipperTest, CrossingsAreRoundedHalfAwayFromZero) {
  // The edge (90, 10)-(110, 15) meets x = 100 at y = 12.5.
  std::vector<PointI> ring{{90, 10}, {110, 15}, {90, 20}};
  clipper_.Clip(ring.data(), 3);
  std::vector<PointI> out = Out(clipper_);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[1].x, 100);
  EXPECT_EQ(out[1].y, 13);
}

TEST_F(PolygonClipperTest, ClipRingsDropsRingsClippedAwayAndSurvivesDamagedSizes) {
  std::vector<PointI> pts{{10, 10}, {50, 10}, {50, 50},            // inside
                          {200, 200}, {300, 200}, {300, 300},      // outside: no part
                          {60, 60}, {80, 60}, {80, 80}, {60, 80}};  // inside
  int32_t sizes[] = {3, 3, 4};
  clipper_.ClipRings(pts.data(), 10, sizes, 3);
  EXPECT_EQ(Parts(clipper_), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(clipper_.output.PointCount(), 7);
  // Sizes that claim more points than there are stop at the end of the array.
  int32_t damaged[] = {3, 1000, -5};
  clipper_.ClipRings(pts.data(), 10, damaged, 3);
  EXPECT_EQ(clipper_.output.PartCount(), 2);  // the first ring, then the rest as one ring
  for (const PointI& p : Out(clipper_)) EXPECT_TRUE(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100);
}

TEST_F(PolygonClipperTest, HostileRingGrowsTheOutputInsteadOfLosingPoints) {
  // A zig-zag of 4000 points, every edge leaving and re-entering the window through its corners'
  // neighbourhood, so that each input point yields several output points.
  std::vector<PointI> ring;
  for (int i = 0; i < 2000; ++i) {
    ring.push_back(PointI{-1000, -900 + (i % 7)});
    ring.push_back(PointI{1000, 1000 - (i % 5)});
  }
  clipper_.Clip(ring.data(), static_cast<int32_t>(ring.size()));
  std::vector<PointI> out = Out(clipper_);
  ASSERT_FALSE(out.empty());
  for (const PointI& p : out) {
    EXPECT_TRUE(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100) << p.x << "," << p.y;
  }
  // Every input edge crosses the window: two crossings each survive.
  EXPECT_GE(out.size(), ring.size());

  // A star of spikes through the window and out again: every spike enters and leaves, so each
  // input point yields its crossings, and the result stays inside the window.
  std::vector<PointI> star;
  for (int i = 0; i < 50; ++i) {
    star.push_back(PointI{50, 50});
    star.push_back(PointI{i % 2 ? 500 : -400, (i * 37) % 300 - 100});
  }
  clipper_.Clip(star.data(), static_cast<int32_t>(star.size()));
  EXPECT_GE(clipper_.output.PointCount(), 150);
  for (const PointI& p : Out(clipper_)) EXPECT_TRUE(p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100);
}

TEST_F(PolygonClipperTest, PolylinesSplitIntoVisibleRuns) {
  // Leaves through the right edge and comes back: two parts.
  std::vector<PointI> line{{10, 50}, {150, 50}, {150, 60}, {20, 60}};
  clipper_.ClipPolyline(line.data(), 4);
  EXPECT_EQ(Parts(clipper_), (std::vector<int32_t>{2, 2}));
  std::vector<PointI> out = Out(clipper_);
  EXPECT_EQ(out[1].x, 100);
  EXPECT_EQ(out[2].x, 100);
  // Wholly inside: one part with every point.
  std::vector<PointI> in{{10, 10}, {20, 30}, {40, 30}, {50, 90}};
  clipper_.ClipPolyline(in.data(), 4);
  EXPECT_EQ(Parts(clipper_), (std::vector<int32_t>{4}));
  EXPECT_TRUE(Same(Out(clipper_), in));
  // A part of one point yields nothing; the others are clipped on their own.
  std::vector<PointI> parts{{10, 10}, {5, 5}, {20, 20}, {30, 30}};
  int32_t sizes[] = {1, 3};
  clipper_.ClipPolylineParts(parts.data(), 4, sizes, 2);
  EXPECT_EQ(Parts(clipper_), (std::vector<int32_t>{3}));
  EXPECT_EQ(Out(clipper_)[0].x, 5);
}

TEST(ClipSegmentToRangeTest, Cases) {
  struct Case {
    int32_t a0, b0, a1, b1;
    SegmentClip result;
    int32_t ra0, rb0, ra1, rb1;
  } cases[] = {
      {-10, 0, -5, 9, SegmentClip::kGone, -10, 0, -5, 9},
      {110, 0, 120, 9, SegmentClip::kGone, 110, 0, 120, 9},
      {10, 0, 90, 80, SegmentClip::kUntouched, 10, 0, 90, 80},
      {-10, 0, 10, 20, SegmentClip::kMoved, 0, 10, 10, 20},
      {-10, 0, 110, 120, SegmentClip::kMoved, 0, 10, 100, 110},
      {110, 0, 90, 20, SegmentClip::kMoved, 100, 10, 90, 20},
      {50, 0, 150, 100, SegmentClip::kMoved, 50, 0, 100, 50},
      {50, 0, -50, 100, SegmentClip::kMoved, 50, 0, 0, 50},
      {0, 5, 100, 5, SegmentClip::kUntouched, 0, 5, 100, 5},  // bounds are inclusive
      {20, -50, 20, 500, SegmentClip::kUntouched, 20, -50, 20, 500},  // constant a: no division
  };
  for (const Case& c : cases) {
    int32_t a0 = c.a0, b0 = c.b0, a1 = c.a1, b1 = c.b1;
    EXPECT_EQ(ClipSegmentToRange(a0, b0, a1, b1, 0, 100), c.result) << c.a0 << "," << c.b0;
    EXPECT_EQ(a0, c.ra0);
    EXPECT_EQ(b0, c.rb0);
    EXPECT_EQ(a1, c.ra1);
    EXPECT_EQ(b1, c.rb1);
  }
  // A vertical segment clipped in y (y passed first) keeps its x.
  int32_t y0 = -40, x0 = 33, y1 = 140, x1 = 33;
  EXPECT_EQ(ClipSegmentToRange(y0, x0, y1, x1, 0, 100), SegmentClip::kMoved);
  EXPECT_EQ(x0, 33);
  EXPECT_EQ(x1, 33);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(y1, 100);
}

}  // namespace
}  // namespace Vantir
