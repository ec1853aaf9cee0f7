// Declutter planes and the coverage mask.
#include <gtest/gtest.h>

#include <vector>

#include "render/s52/coverage_mask.h"
#include "render/s52/declutter_plane.h"
#include "tests/support/point_list.h"

namespace Vantir {
namespace {

// Checks two structures that work on pixel rectangles. Plane collects rectangles and tells whether
// another one shares area with them; CoverageMask keeps one bit for each pixel of a target
// rectangle and sets bits as polygons are added. The mask tests call Reset first, which fixes the
// rectangle, and then pass polygons through Area, which pairs the points with their ring sizes.
// Rectangles leave out their right and bottom edges, while polygons include theirs.
TEST(PlaneTest, OverlapNeedsCommonAreaAndStorageGrowsByEight) {
  Plane plane;
  plane.Add(RectI{0, 0, 10, 10});
  EXPECT_FALSE(plane.Overlaps(RectI{10, 0, 20, 10}));  // shares an edge
  EXPECT_FALSE(plane.Overlaps(RectI{0, 10, 10, 20}));
  EXPECT_TRUE(plane.Overlaps(RectI{9, 9, 20, 20}));  // one pixel in common
  for (int i = 1; i < 8; ++i) plane.Add(RectI{100 * i, 0, 100 * i + 5, 5});
  // Eight rectangles of four values each fill the 32; the ninth makes room for eight more.
  EXPECT_EQ(plane.StorageSize(), 32u);
  plane.Add(RectI{1000, 0, 1005, 5});
  EXPECT_EQ(plane.StorageSize(), 64u);
  EXPECT_TRUE(plane.Overlaps(RectI{1001, 1, 1002, 2}));
  plane.Clear();
  EXPECT_FALSE(plane.Overlaps(RectI{0, 0, 2000, 2000}));
  // Clear forgets the rectangles but keeps the storage.
  EXPECT_EQ(plane.StorageSize(), 64u);
}

ShapeView Area(const std::vector<PointI>& pts, const std::vector<int32_t>& sizes = {}) {
  return TestSupport::ShapeViewOf(kShapeArea, pts, sizes);
}

TEST(CoverageMaskTest, EmptyRectangleAndTrailingBits) {
  CoverageMask mask;
  mask.Reset(RectI{5, 5, 5, 20});
  // A rectangle of zero width has no pixel left to cover, so it counts as full although no pixel
  // is covered.
  EXPECT_TRUE(mask.IsFull());
  EXPECT_FALSE(mask.IsCovered(5, 5));

  mask.Reset(RectI{0, 0, 10, 1});
  ASSERT_EQ(mask.Bits().size(), 2u);
  // Ten pixels need two bytes. Pixels 8 and 9 use the two low bits of the second; the six spare
  // bits start set, so they cannot keep the mask from becoming full.
  EXPECT_EQ(mask.Bits()[1], 0xFC);
  EXPECT_FALSE(mask.IsFull());
  std::vector<PointI> bar{{0, -1}, {9, -1}, {9, 2}, {0, 2}};
  mask.AddPolygon(Area(bar));
  EXPECT_TRUE(mask.IsFull());
  EXPECT_FALSE(mask.IsCovered(10, 0));  // outside the rectangle even though full
  EXPECT_FALSE(mask.IsCovered(-1, 0));
}

TEST(CoverageMaskTest, SquareIncludesItsBottomRowAndRightColumn) {
  CoverageMask mask;
  mask.Reset(RectI{0, 0, 8, 8});
  std::vector<PointI> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  mask.AddPolygon(Area(square));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(mask.IsCovered(x, y), x <= 4 && y <= 4) << x << "," << y;
    }
  }
}

TEST(CoverageMaskTest, RingsEvenOddShortRingsAndOffsets) {
  CoverageMask mask;
  mask.Reset(RectI{100, 200, 140, 240});  // offsets: pixel coordinates are the target's own
  // Outer 100..139, a 2-point ring (ignored, its points skipped), and a hole 110..129.
  std::vector<PointI> pts{{100, 200}, {139, 200}, {139, 239}, {100, 239},
                          {0, 0},     {5, 5},
                          {110, 210}, {129, 210}, {129, 229}, {110, 229}};
  // The skipped ring still uses up its two points; otherwise the hole would begin at (0, 0).
  mask.AddPolygon(Area(pts, {4, 2, 4}));
  EXPECT_TRUE(mask.IsCovered(100, 200));
  EXPECT_TRUE(mask.IsCovered(105, 220));
  EXPECT_FALSE(mask.IsCovered(120, 220));  // inside the hole
  EXPECT_TRUE(mask.IsCovered(135, 235));
  EXPECT_FALSE(mask.IsFull());

  // Fewer than three points: nothing.
  CoverageMask other;
  other.Reset(RectI{0, 0, 16, 16});
  std::vector<PointI> two{{0, 0}, {15, 15}};
  other.AddPolygon(Area(two));
  for (uint8_t b : other.Bits()) EXPECT_EQ(b, 0);
}

TEST(CoverageMaskTest, PolygonsPartlyOrWhollyOutside) {
  CoverageMask mask;
  mask.Reset(RectI{0, 0, 20, 20});
  std::vector<PointI> above{{0, -50}, {20, -50}, {20, -10}, {0, -10}};
  std::vector<PointI> right{{30, 0}, {50, 0}, {50, 20}, {30, 20}};
  mask.AddPolygon(Area(above));
  mask.AddPolygon(Area(right));
  // 20 by 20 pixels are 400 bits, exactly 50 bytes, so there are no preset spare bits and
  // untouched bytes are 0.
  for (uint8_t b : mask.Bits()) EXPECT_EQ(b, 0);
  // A big triangle half over the mask covers only pixels inside both.
  std::vector<PointI> tri{{-100, -100}, {100, 100}, {-100, 100}};
  // The slanted edge runs along x = y and the inside is where y is larger: (5, 10) is in, (15, 2)
  // is out.
  mask.AddPolygon(Area(tri));
  EXPECT_TRUE(mask.IsCovered(0, 19));
  EXPECT_TRUE(mask.IsCovered(5, 10));
  EXPECT_FALSE(mask.IsCovered(15, 2));
  // Huge coordinates do not overflow the scan.
  std::vector<PointI> huge{{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000},
                           {-2000000000, 2000000000}};
  // The corners lie 4000000000 apart, more than 32 bits hold with a sign, so differences need a
  // wider type.
  mask.AddPolygon(Area(huge));
  EXPECT_TRUE(mask.IsFull());
}

}  // namespace
}  // namespace Vantir
