// Offset exclusion list: loading from JSON (all-or-nothing) and the inclusive membership test.
#include <gtest/gtest.h>

#include <string>

#include "foundation/china_offset.h"

using namespace Vantir;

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
  EXPECT_FALSE(IsOffsetExcluded(3.0000001, 3));

  // A second load replaces the list.
  LoadOffsetExcludeRects(R"({"exclude": [[10, 10, 20, 20]]})");
  ASSERT_EQ(OffsetExcludeRects().size(), 1u);
  EXPECT_FALSE(IsOffsetExcluded(121.5, 25.0));
  EXPECT_TRUE(IsOffsetExcluded(15, 15));
}

TEST(ChinaOffset, MalformedDocumentsLeaveTheListEmpty) {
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
  EXPECT_FALSE(IsOffsetExcluded(0, 7));
}
