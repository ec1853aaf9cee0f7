// Offset exclusion list: loading from JSON (all-or-nothing) and the inclusive membership test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/china_offset.h"

using namespace Vantir;

// The rectangle list is shared by the loader, the membership test and GcjOffset, and it outlives a
// test, so each test loads its own first. Rectangles are left, top, right, bottom with longitude
// as x, and IsOffsetExcluded takes longitude before latitude.
TEST(ChinaOffset, LoadsRectanglesAndTestsMembershipInclusively) {
  LoadOffsetExcludeRects(R"({"exclude": [[119.3, 21.8, 122.1, 25.4], [1, 2, 3, 4]], "other": true})");
  ASSERT_EQ(OffsetExcludeRects().size(), 2u);
  EXPECT_TRUE(RectD::NearlyEquals(OffsetExcludeRects()[0], RectD::FromLtrb(119.3, 21.8, 122.1, 25.4)));
  EXPECT_TRUE(RectD::NearlyEquals(OffsetExcludeRects()[1], RectD::FromLtrb(1, 2, 3, 4)));
  EXPECT_TRUE(IsOffsetExcluded(121.5, 25.0));
  EXPECT_FALSE(IsOffsetExcluded(121.5, 25.5));
  EXPECT_TRUE(IsOffsetExcluded(119.3, 21.8));  // corners and edges count
  EXPECT_TRUE(IsOffsetExcluded(122.1, 25.4));
  EXPECT_TRUE(IsOffsetExcluded(3, 3));
  // Membership has no tolerance: a ten-millionth past the right edge at 3 is already outside.
  EXPECT_FALSE(IsOffsetExcluded(3.0000001, 3));

  // A second load replaces the list.
  LoadOffsetExcludeRects(R"({"exclude": [[10, 10, 20, 20]]})");
  ASSERT_EQ(OffsetExcludeRects().size(), 1u);
  EXPECT_FALSE(IsOffsetExcluded(121.5, 25.0));
  EXPECT_TRUE(IsOffsetExcluded(15, 15));
}

TEST(ChinaOffset, MalformedDocumentsLeaveTheListEmpty) {
  // The first case pairs a good rectangle with a three-number one, and the good one must not
  // survive alone.
  const char* bad[] = {
      R"({"exclude": [[1, 2, 3, 4], [5, 6, 7]]})",
      R"({"exclude": [[1, 2, 3, "4"]]})",
      R"({"exclude": [[1, 2, 3, 4, 5]]})",
      R"({"exclude": [[1, 2, 3, null]]})",
      R"({"exclude": [[1, 2, 3, true]]})",
      R"({"exclude": [5]})",
      R"({"exclude": []})",
      R"({"exclude": {"a": [1, 2, 3, 4]}})",
      R"({"other": [[1, 2, 3, 4]]})",
      R"([[1, 2, 3, 4]])",
      R"({"exclude": [[1, 2, 3, 4]])",
      "",
      "not json",
  };
  // Each round first loads one rectangle, so an empty list afterwards proves that the bad text
  // cleared it.
  for (const char* text : bad) {
    LoadOffsetExcludeRects(R"({"exclude": [[0, 0, 1, 1]]})");
    ASSERT_EQ(OffsetExcludeRects().size(), 1u);
    LoadOffsetExcludeRects(text);
    EXPECT_TRUE(OffsetExcludeRects().empty()) << text;
    EXPECT_FALSE(IsOffsetExcluded(0.5, 0.5)) << text;
  }
  // Integers and reversed corners are taken as they stand.
  LoadOffsetExcludeRects(R"({"exclude": [[5, 6, -7, 8e1]]})");
  ASSERT_EQ(OffsetExcludeRects().size(), 1u);
  EXPECT_EQ(OffsetExcludeRects()[0].right, -7.0);
  EXPECT_EQ(OffsetExcludeRects()[0].bottom, 80.0);
  // With left 5 and right -7 no longitude can lie between them. Were the corners sorted, (0, 7)
  // would be inside.
  EXPECT_FALSE(IsOffsetExcluded(0, 7));
}

TEST(GcjOffset, ShiftsPointsInsideTheBoxAndLeavesOthersAlone) {
  LoadOffsetExcludeRects(R"({"exclude": [[119.3, 21.8, 122.1, 25.4]]})");
  // GcjOffset takes latitude first, the reverse of IsOffsetExcluded.
  double lat, lon;
  // The usual offset near Beijing: about 0.00624 degrees east and 0.00140 degrees north.
  GcjOffset(39.91, 116.39, &lat, &lon);
  EXPECT_NEAR(lon - 116.39, 0.00624, 0.00003);
  EXPECT_NEAR(lat - 39.91, 0.00140, 0.00003);
  // Elsewhere inside the box the shift keeps its order of magnitude (a few hundred metres).
  GcjOffset(29.0, 124.5, &lat, &lon);
  EXPECT_GT(std::fabs(lon - 124.5) + std::fabs(lat - 29.0), 0.001);
  EXPECT_LT(std::fabs(lon - 124.5) + std::fabs(lat - 29.0), 0.02);

  struct Unchanged {
    const char* why;
    double lat, lon;
  };
  // Points on the box's own edges stay unshifted, while points on an excluded area's edges count
  // as excluded; both give the input back.
  const Unchanged cases[] = {
      {"east of the box", 39.91, 140.0},       {"north of the box", 60.0, 116.39},
      {"on the western edge", 39.91, 73.66},   {"on the eastern edge", 39.91, 135.05},
      {"on the southern edge", 3.86, 116.39},  {"on the northern edge", 53.55, 116.39},
      {"inside an excluded area", 25.0, 121.5}, {"on an excluded area's corner", 21.8, 119.3},
  };
  for (const Unchanged& c : cases) {
    // The outputs still hold the previous result, so exact equality shows they are written even
    // when nothing is shifted.
    GcjOffset(c.lat, c.lon, &lat, &lon);
    EXPECT_EQ(lat, c.lat) << c.why;
    EXPECT_EQ(lon, c.lon) << c.why;
  }
  // Just 0.0001 degrees inside the western edge the shift already applies.
  GcjOffset(39.91, 73.6601, &lat, &lon);
  EXPECT_NE(lon, 73.6601);
  // Empties the shared list so that no exclusion leaks into later tests.
  LoadOffsetExcludeRects("{\"exclude\": []}");
}
