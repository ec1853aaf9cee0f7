// The geometry blob: what Serialize writes (area rings closed and padded), that the readers give
// the shape back, and that damaged or truncated blobs are refused cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/shape.h"
#include "tests/support/geometry_blob_writer.h"
#include "tests/support/point_list.h"

namespace Vantir {
namespace {

using TestSupport::GeometryBlobFields;
using TestSupport::Pts;
using TestSupport::ShapeViewOf;
using TestSupport::SoundGeometryBlob;
using TestSupport::WriteGeometryBlob;

// Each row is serialised and compared byte for byte with a blob that WriteGeometryBlob assembles
// from the fields in want, so the expected bytes do not come from Serialize itself. Areas gain a
// closing point for each open ring and at least three points per ring; lines and points keep their
// input.
TEST(GeometryBlobSerialize, WritesPointsAndLinesAsTheyAreAndClosesAreaRings) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::vector<PointI> pts;
    std::vector<int32_t> sizes;
    // Rows give these fields as point count, part count, part sizes, points and kind. A view
    // without sizes is stored with part count 0 and no size entries.
    GeometryBlobFields want;
  } cases[] = {
      {"open square ring gets its first point again", kShapeArea,
       Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {},
       {5, 0, {}, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), kShapeArea}},
      {"one-point area padded to three", kShapeArea, Pts({{5, 5}}), {},
       {3, 0, {}, Pts({{5, 5}, {5, 5}, {5, 5}}), kShapeArea}},
      {"two-point area padded to three", kShapeArea, Pts({{1, 2}, {3, 4}}), {},
       {3, 0, {}, Pts({{1, 2}, {3, 4}, {1, 2}}), kShapeArea}},
      {"closed ring unchanged", kShapeArea, Pts({{0, 0}, {9, 0}, {0, 9}, {0, 0}}), {},
       {4, 0, {}, Pts({{0, 0}, {9, 0}, {0, 9}, {0, 0}}), kShapeArea}},
      {"each ring of an area corrected on its own", kShapeArea,
       Pts({{0, 0}, {10, 0}, {10, 10}, {0, 0}, {20, 20}, {30, 30}}), {4, 2},
       {7, 2, {4, 3}, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 0}, {20, 20}, {30, 30}, {20, 20}}), kShapeArea}},
      {"closed rings keep the view's sizes", kShapeArea,
       Pts({{0, 0}, {10, 0}, {0, 10}, {0, 0}, {5, 5}, {6, 5}, {5, 6}, {5, 5}}), {4, 4},
       {8, 2, {4, 4}, Pts({{0, 0}, {10, 0}, {0, 10}, {0, 0}, {5, 5}, {6, 5}, {5, 6}, {5, 5}}), kShapeArea}},
      {"line parts unchanged", kShapeLine, Pts({{0, 0}, {1, 1}, {5, 5}, {6, 6}, {7, 7}}), {2, 3},
       {5, 2, {2, 3}, Pts({{0, 0}, {1, 1}, {5, 5}, {6, 6}, {7, 7}}), kShapeLine}},
      {"open line not closed", kShapeLine, Pts({{0, 0}, {1, 1}}), {},
       {2, 0, {}, Pts({{0, 0}, {1, 1}}), kShapeLine}},
      {"points written as they are", kShapePoint, Pts({{-7, INT32_MIN}, {INT32_MAX, 3}}), {},
       {2, 0, {}, Pts({{-7, INT32_MIN}, {INT32_MAX, 3}}), kShapePoint}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out{0xAA};  // Serialize appends
    // n covers only the bytes this call appended, so it must equal want.size() while out is one
    // byte longer because of the leading 0xAA.
    const size_t n = ShapeViewOf(c.kind, c.pts, c.sizes).Serialize(out);
    const std::vector<uint8_t> want = WriteGeometryBlob(c.want);
    EXPECT_EQ(n, want.size()) << c.what;
    // Fatal, because the checks below index out[0] and start a range at begin() + 1.
    ASSERT_EQ(out.size(), want.size() + 1) << c.what;
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.end()), want) << c.what;
  }
  // The sizes quoted for the common shapes.
  std::vector<uint8_t> out;
  // out is not cleared between these calls, so the results are bytes added per call, not the
  // vector's total. A blob takes 8 bytes for the two counts, 4 per stored part size, 8 per point
  // and 1 for the kind: the closed square has 5 points, so 8 + 40 + 1 = 49.
  EXPECT_EQ(ShapeViewOf(kShapeArea, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}})).Serialize(out), 49u);
  EXPECT_EQ(ShapeViewOf(kShapeArea, Pts({{5, 5}})).Serialize(out), 33u);
  // Two stored sizes add 8 bytes: 8 + 8 + 40 + 1 = 57.
  EXPECT_EQ(ShapeViewOf(kShapeLine, Pts({{0, 0}, {1, 1}, {5, 5}, {6, 6}, {7, 7}}), {2, 3}).Serialize(out), 57u);
}

TEST(GeometryBlobSerialize, InvalidViewsWriteNothing) {
  const auto pts = Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The sizes in empty_part and negative still add up to the 4 points (0 + 4 and 5 - 1), so a
  // check of the sum alone would accept them; each size must be above zero too. short_sum totals 3
  // and long_sum 5.
  const std::vector<int32_t> short_sum{2, 1}, long_sum{2, 3}, empty_part{0, 4}, negative{5, -1};
  ShapeView null_sizes = ShapeViewOf(kShapeArea, pts);
  // The view was made without sizes, so nothing backs a part count of 2.
  null_sizes.partCount = 2;
  ShapeView null_points = ShapeViewOf(kShapeLine, pts);
  null_points.points = nullptr;
  ShapeView negative_count = ShapeViewOf(kShapeLine, pts);
  negative_count.pointCount = -4;
  ShapeView negative_parts = ShapeViewOf(kShapeLine, pts);
  negative_parts.partCount = -2;
  struct Case {
    ShapeView v;
    const char* what;
  } cases[] = {
      {ShapeView{}, "empty view"},
      {ShapeViewOf(0, pts), "kind 0"},
      {ShapeViewOf(4, pts), "kind 4"},
      {ShapeViewOf(kShapeArea, pts, short_sum), "sizes below the point count"},
      {ShapeViewOf(kShapeArea, pts, long_sum), "sizes above the point count"},
      {ShapeViewOf(kShapeArea, pts, empty_part), "a part of no points"},
      {ShapeViewOf(kShapeArea, pts, negative), "a negative part size"},
      {null_sizes, "parts without sizes"},
      {null_points, "no points"},
      {negative_count, "negative point count"},
      {negative_parts, "negative part count"},
  };
  for (const Case& c : cases) {
    // Existing bytes show that a refused view leaves the output alone, neither clearing it nor
    // leaving a half-written header behind.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(c.v.Serialize(out), 0u) << c.what;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.what;
  }
}

TEST(GeometryBlobRead, GivesBackWhatWasWritten) {
  // Extreme and negative coordinates must survive the round trip. The first and last points
  // differ, so an area would come back with a sixth, closing point; the rows therefore use only
  // points and lines, and their sizes add up to 5.
  const auto pts = Pts({{INT32_MIN, INT32_MAX}, {0, -1}, {7, 8}, {100000, -200000}, {1, 1}});
  struct Case {
    uint8_t kind;
    std::vector<int32_t> sizes;
  } cases[] = {{kShapePoint, {}}, {kShapeLine, {}}, {kShapeLine, {2, 3}}, {kShapePoint, {1, 1, 3}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> blob;
    ASSERT_GT(ShapeViewOf(c.kind, pts, c.sizes).Serialize(blob), 0u);

    GeometryI g;
    uint8_t kind = 0;
    // The copying reader fills g and kind; the in-place reader below must report the same shape
    // from the same bytes.
    ASSERT_TRUE(ReadGeometryBlob(blob.data(), blob.size(), &g, &kind));
    EXPECT_EQ(kind, c.kind);
    ASSERT_EQ(g.PointCount(), 5);
    EXPECT_EQ(std::vector<PointI>(g.Points(), g.Points() + 5), pts);
    EXPECT_EQ(g.PartCount(), int32_t(c.sizes.size()));
    if (!c.sizes.empty()) {
      EXPECT_EQ(std::vector<int32_t>(g.PartSizes(), g.PartSizes() + g.PartCount()), c.sizes);
    }

    ShapeView v;
    ASSERT_TRUE(ViewGeometryBlob(blob.data(), blob.size(), &v));
    EXPECT_EQ(v.kind, c.kind);
    ASSERT_EQ(v.pointCount, 5);
    EXPECT_EQ(std::vector<PointI>(v.points, v.points + 5), pts);
    EXPECT_EQ(v.partCount, int32_t(c.sizes.size()));
    // A view of a blob serialises to the same blob.
    std::vector<uint8_t> again;
    // The result is not checked here: a refused view would leave again empty, and the comparison
    // with the non-empty blob would fail.
    v.Serialize(again);
    EXPECT_EQ(again, blob);
  }

  // A stored part count of 1 means one part without sizes.
  GeometryBlobFields one{2, 1, {}, Pts({{1, 2}, {3, 4}}), kShapeLine};
  // The part count is 1 but no size entry follows, so the blob is 8 + 16 + 1 = 25 bytes long. It
  // reads back with part count 0, the form used for a single part.
  const auto blob = WriteGeometryBlob(one);
  GeometryI g;
  uint8_t kind = 0;
  ASSERT_TRUE(ReadGeometryBlob(blob.data(), blob.size(), &g, &kind));
  EXPECT_EQ(g.PointCount(), 2);
  EXPECT_EQ(g.PartCount(), 0);

  // An area is read back closed.
  std::vector<uint8_t> area;
  // Three open points are stored as four, the last repeating (0, 0).
  ShapeViewOf(kShapeArea, Pts({{0, 0}, {4, 0}, {4, 4}})).Serialize(area);
  ASSERT_TRUE(ReadGeometryBlob(area.data(), area.size(), &g, &kind));
  EXPECT_EQ(g.PointCount(), 4);
  EXPECT_EQ(g.Points()[3], (PointI{0, 0}));
  // (3, 1) lies strictly inside the triangle, below the diagonal y = x and left of x = 4, so the
  // closed ring works for hit tests as read.
  EXPECT_TRUE(ShapeView::FromGeometry(kind, g).HitTest({3, 1}, 0));
}

// The counts are given apart from the arrays, so a row can claim more or less than the blob holds.
// Two rows defeat a plain sum check: 6 - 1 = 5 hides a negative size, and INT32_MAX + INT32_MAX +
// 7 = 2^32 + 5 wraps to 5 in 32 bits.
TEST(GeometryBlobRead, RefusesDamagedBlobs) {
  const auto two = Pts({{1, 1}, {2, 2}});
  const auto five = Pts({{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 6}});
  struct Case {
    const char* what;
    GeometryBlobFields f;
  } cases[] = {
      {"negative point count", {-1, 0, {}, {}, kShapePoint}},
      {"no points", {0, 0, {}, {}, kShapePoint}},
      {"point count one more than stored", {3, 0, {}, two, kShapeLine}},
      {"point count one less than stored", {1, 0, {}, two, kShapeLine}},
      {"huge point count", {INT32_MAX, 0, {}, two, kShapeLine}},
      {"most negative point count", {INT32_MIN, 0, {}, two, kShapeLine}},
      {"negative part count", {2, -1, {}, two, kShapeLine}},
      {"most negative part count", {2, INT32_MIN, {}, two, kShapeLine}},
      {"huge part count", {5, INT32_MAX, {2, 3}, five, kShapeLine}},
      {"part count without its sizes", {2, 2, {}, two, kShapeLine}},
      {"sizes summing below the points", {5, 2, {2, 2}, five, kShapeLine}},
      {"sizes summing above the points", {5, 2, {2, 4}, five, kShapeLine}},
      {"an empty part", {5, 3, {0, 2, 3}, five, kShapeLine}},
      {"a negative size balanced by another", {5, 2, {6, -1}, five, kShapeLine}},
      {"sizes whose int32 sum wraps to the point count", {5, 3, {INT32_MAX, INT32_MAX, 7}, five, kShapeLine}},
      {"kind 0", {2, 0, {}, two, 0}},
      {"kind 4", {2, 0, {}, two, 4}},
      {"kind 255", {2, 0, {}, two, 255}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> blob = WriteGeometryBlob(c.f);
    GeometryI g;
    g.AddPoint(9, 9);  // replaced (emptied) even when the blob is refused
    // 77 matches no kind in the rows, so a write to it during a refused read would show.
    uint8_t kind = 77;
    GeometryBlobInfo info;
    ShapeView v;
    // All three entry points must refuse the same blob, or a caller that inspects first could get
    // a different answer from the reader.
    EXPECT_FALSE(InspectGeometryBlob(blob.data(), blob.size(), &info)) << c.what;
    EXPECT_FALSE(ReadGeometryBlob(blob.data(), blob.size(), &g, &kind)) << c.what;
    EXPECT_FALSE(ViewGeometryBlob(blob.data(), blob.size(), &v)) << c.what;
    // The outputs differ on failure: the geometry ends up empty, while kind keeps the caller's
    // value.
    EXPECT_EQ(g.PointCount(), 0) << c.what;
    EXPECT_EQ(kind, 77) << c.what;
    EXPECT_EQ(v.points, nullptr) << c.what;
  }
  GeometryI g;
  uint8_t kind;
  // 25 is the length of a sound two-point blob without parts, so the length gives no reason to
  // refuse it.
  EXPECT_FALSE(ReadGeometryBlob(nullptr, 25, &g, &kind));
}

TEST(GeometryBlobRead, RefusesEveryTruncationAndTrailingBytes) {
  const std::vector<uint8_t> blob = SoundGeometryBlob(kShapeLine, Pts({{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 6}}), {2, 3});
  GeometryBlobInfo info;
  ASSERT_TRUE(InspectGeometryBlob(blob.data(), blob.size(), &info));
  // Two 4-byte counts and two 4-byte part sizes come before the points: 8 + 8 = 16.
  EXPECT_EQ(info.pointsOffset, 16u);
  // Runs from no bytes at all up to 56 of the 57, so cuts fall inside the counts, the sizes, the
  // points and just before the kind.
  for (size_t len = 0; len < blob.size(); ++len) {
    // A fresh, exactly sized copy so that the sanitizer sees any read past the end.
    std::vector<uint8_t> cut(blob.begin(), blob.begin() + len);
    GeometryI g;
    uint8_t kind;
    EXPECT_FALSE(ReadGeometryBlob(cut.data(), cut.size(), &g, &kind)) << "length " << len;
  }
  std::vector<uint8_t> longer = blob;
  // The added byte is itself a valid kind, so checking the last byte would not catch it; the
  // length has to match the counts exactly.
  longer.push_back(kShapeLine);
  EXPECT_FALSE(InspectGeometryBlob(longer.data(), longer.size(), &info));
}

TEST(GeometryBlobRead, InPlaceViewNeedsAlignedBytesButCopyingReadDoesNot) {
  const std::vector<uint8_t> blob = SoundGeometryBlob(kShapePoint, Pts({{3, 4}, {5, 6}}));
  // The vector's storage is aligned for int32, so starting one byte in gives an address that is
  // not.
  std::vector<uint8_t> shifted(blob.size() + 1);
  std::memcpy(shifted.data() + 1, blob.data(), blob.size());
  ShapeView v;
  // A view points straight into the bytes as PointI, which needs their alignment; the copying read
  // below takes the same address.
  EXPECT_FALSE(ViewGeometryBlob(shifted.data() + 1, blob.size(), &v));
  GeometryI g;
  uint8_t kind = 0;
  ASSERT_TRUE(ReadGeometryBlob(shifted.data() + 1, blob.size(), &g, &kind));
  EXPECT_EQ(g.Points()[1], (PointI{5, 6}));
}

}  // namespace
}  // namespace Vantir
