// Feature records, their extras and the geometry records of lines and areas.
#include "chartdata/feature_record.h"

#include <gtest/gtest.h>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

bool LoadRecord(FeatureRecord* record, const std::vector<uint8_t>& bytes) {
  return record->LoadBytes(bytes.data(), bytes.size());
}

// The length field counts the body without its own four bytes, so the smallest record has a length
// of 14 and takes 18 bytes.
TEST(FeatureRecord, MinimalRecordLoadsAndShortOneFails) {
  FeatureRecord r;
  std::vector<uint8_t> minimal = FeatureRecordBytes({});
  ASSERT_EQ(minimal.size(), 18u);  // length 14 + the length field
  EXPECT_TRUE(LoadRecord(&r, minimal));
  EXPECT_EQ(r.BodyLength(), 14);
  EXPECT_EQ(r.AttributeCount(), 0);
  EXPECT_EQ(r.Extra(), nullptr);

  // All 13 announced bytes are present, so the record fails for being below the minimum of 14 and
  // not for running past the buffer.
  LeBytes thirteen;
  thirteen.I32(13).Zeros(13);
  // A good record goes in first so that the checks below show the failed load wiping its length
  // and attribute 87.
  ASSERT_TRUE(LoadRecord(&r, FeatureRecordBytes({{87, "5"}})));
  EXPECT_FALSE(LoadRecord(&r, thirteen.bytes));
  EXPECT_EQ(r.BodyLength(), 0);
  std::string v;
  EXPECT_FALSE(r.GetAttribute(87, &v));
}

// An absent code returns false and leaves the output string alone, while a present but empty value
// returns true and overwrites it. Callers can tell the two apart by the result.
TEST(FeatureRecord, AttributesByCodeLaterWins) {
  FeatureRecord r;
  ASSERT_TRUE(LoadRecord(&r, FeatureRecordBytes({{116, "A"}, {87, ""}, {116, "Name B"}})));
  std::string v = "untouched";
  EXPECT_FALSE(r.GetAttribute(5, &v));
  EXPECT_EQ(v, "untouched");
  EXPECT_TRUE(r.GetAttribute(87, &v));
  EXPECT_EQ(v, "");
  EXPECT_TRUE(r.GetAttribute(116, &v));
  EXPECT_EQ(v, "Name B");
}

// Each number n from the list sets bit n of a 32-bit mask. Commas and slashes separate items,
// blanks and empty items are skipped, and trailing letters are ignored, so "5x/9" sets bits 5 and
// 9. Values that don't fit the mask, such as 33 and -1, are dropped without failing the call,
// while 31 still counts.
TEST(FeatureRecord, ParseListAttributeCases) {
  struct Case {
    const char* value;
    uint32_t flags;
  };
  for (const Case& c : {Case{"4,6", (1u << 4) | (1u << 6)}, Case{" 3 ", 1u << 3}, Case{"1/2", (1u << 1) | (1u << 2)},
                        Case{"33,2", 1u << 2}, Case{"", 0}, Case{" , 7 ,,", 1u << 7}, Case{"-1,31", 1u << 31},
                        Case{"5x/9", (1u << 5) | (1u << 9)}}) {
    FeatureRecord r;
    ASSERT_TRUE(LoadRecord(&r, FeatureRecordBytes({{75, c.value}})));
    // Starting from all ones proves that the mask is written afresh: the empty value has to bring
    // it to 0.
    uint32_t flags = 0xFFFFFFFF;
    EXPECT_TRUE(r.ParseListAttribute(75, &flags)) << c.value;
    EXPECT_EQ(flags, c.flags) << c.value;
  }
  FeatureRecord r;
  ASSERT_TRUE(LoadRecord(&r, FeatureRecordBytes({{75, "1"}})));
  uint32_t flags = 7;
  // Unlike GetAttribute, a missing code here still changes the output, turning 7 into 0.
  EXPECT_FALSE(r.ParseListAttribute(76, &flags));
  EXPECT_EQ(flags, 0u);
  EXPECT_FALSE(r.ParseListAttribute(0, &flags));
}

// Comparing serialized bytes covers all the fields of each kind without a comparison per type, and
// SerializedSize must agree with what WriteTo really appends.
TEST(FeatureRecord, ExtrasRoundTripThroughTheRecord) {
  ExtraByte byte;
  byte.value = 1;
  ExtraPairList pairs;
  // One pair carries kValueNotGiven, which has to come back with the same bytes as an ordinary
  // number would.
  pairs.pairs = {{1.5, kValueNotGiven}, {3, 4}};
  ExtraDepthList depths;
  depths.flag = 2;
  depths.depths = {5, 10.5};
  ExtraEdgeDepths edges;
  edges.edgeCount = 3;
  // Codes take four bits per edge, low half first: 0x31 gives edge 0 code 1 and edge 1 code 3, and
  // the low half of 0x02 gives edge 2 code 2.
  edges.codes = {0x31, 0x02};  // edge 0: 1, edge 1: 3, edge 2: 2 -> 1 + 2 + 1 values
  edges.values = {1, 2, 3, 4};
  // The list type is spelled out because the four pointers have different types, from which a
  // plain braced list could not be deduced.
  for (const FeatureExtra* e : std::initializer_list<const FeatureExtra*>{&byte, &pairs, &depths, &edges}) {
    std::vector<uint8_t> stored;
    e->WriteTo(&stored);
    EXPECT_EQ(stored.size(), e->SerializedSize());
    FeatureRecord r;
    ASSERT_TRUE(LoadRecord(&r, FeatureRecordBytes({{1, "x"}}, stored)));
    ASSERT_NE(r.Extra(), nullptr);
    EXPECT_EQ(r.Extra()->kind, e->kind);
    std::vector<uint8_t> again;
    r.Extra()->WriteTo(&again);
    EXPECT_EQ(again, stored);
  }
  EXPECT_EQ(edges.EdgeCode(1), 3);
  EXPECT_EQ(edges.EdgeCode(2), 2);
  EXPECT_EQ(ExtraEdgeDepths::ValueCount(edges.codes.data(), 3), 4);
}

// Counts that run past the record: the record fails (attributes, arrays) or the extra is
// dropped (extra data), never read past the buffer.
TEST(FeatureRecord, OverrunningCountsAreRefused) {
  FeatureRecord r;
  std::vector<uint8_t> good = FeatureRecordBytes({{1, "abc"}});
  auto attrCount = good;
  // The 4 skips the length field, so the other numbers in these offsets count from the start of
  // the body.
  attrCount[4 + 8] = 200;  // attribute count
  auto valueLength = good;
  valueLength[4 + 10 + 4] = 0xFF;  // first value's length
  auto arrayCount = FeatureRecordBytes({});
  // With no attributes the arrays follow the attribute count directly, which puts the first array
  // count at body offset 10.
  arrayCount[4 + 10] = 0xFF;  // first array count
  for (const auto& bytes : {attrCount, valueLength, arrayCount}) {
    EXPECT_FALSE(LoadRecord(&r, bytes));
    EXPECT_EQ(r.AttributeCount(), 0);
  }

  LeBytes pairCount;
  // The count promises 1000 pairs but only one pair of doubles follows.
  pairCount.U8(2).I32(1000).F64(1).F64(2);
  LeBytes bigPair;
  // At 16 bytes a pair, 0x40000001 pairs need 0x400000010 bytes, which wraps to 16 in 32 bits. The
  // count must be refused without trusting such a product.
  bigPair.U8(2).I32(0x40000001);
  LeBytes edgeCodes;
  // The halves 3, 3 and 3 give all three edges code 3. At two values for that code, as in the
  // round trip above, six doubles are needed and one is present.
  edgeCodes.U8(4).I32(3).U8(0x33).U8(0x03).F64(1);  // codes call for 5 values, 1 stored
  LeBytes unknownKind;
  unknownKind.U8(9).Zeros(4);
  for (const auto& extra : {pairCount.bytes, bigPair.bytes, edgeCodes.bytes, unknownKind.bytes}) {
    // Bad extra data costs just the extra: the record loads and its attribute stays readable.
    ASSERT_TRUE(LoadRecord(&r, FeatureRecordBytes({{1, "abc"}}, extra)));
    EXPECT_EQ(r.Extra(), nullptr);
    std::string v;
    EXPECT_TRUE(r.GetAttribute(1, &v));
  }
}

// AddPointFeature and Append return the offsets that Load takes. The second record claims
// 0x7FFFFFF0 bytes with 20 behind it, so its length has to be checked against the file before the
// body is read.
TEST(FeatureRecord, LoadFromCellChecksLengthAgainstFile) {
  TempFolder dir;
  CellWriter w(0);
  uint32_t good = w.AddPointFeature({{116, "Buoy"}});
  LeBytes lying;
  lying.I32(0x7FFFFFF0).Zeros(20);
  uint32_t bad = w.Append(lying.bytes);
  ASSERT_TRUE(w.WriteTo(dir.File("f.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("f.vtc")));
  FeatureRecord& r = FeatureRecord::Current();
  ASSERT_TRUE(r.Load(cell.File(), good));
  std::string v;
  EXPECT_TRUE(r.GetAttribute(116, &v));
  EXPECT_EQ(v, "Buoy");
  EXPECT_FALSE(r.Load(cell.File(), bad));
  // This offset lies near the top of the 32-bit range, where adding a length could wrap back to a
  // small position that looks valid.
  EXPECT_FALSE(r.Load(cell.File(), 0xFFFFFFF0u));
  EXPECT_EQ(r.BodyLength(), 0);
}

// Each edge holds a flag, an offset and a size. Reading the last of the five edges checks the step
// between entries, and ring sizes count edges, so {3, 2} uses up all five.
TEST(GeometryRecords, LineAndAreaRecordsReadEdgesAndRings) {
  TempFolder dir;
  CellWriter w(0);
  std::vector<EdgeRef> edges = {{0x20, 100, 16}, {0x03, 200, 24}, {0x90, 300, 8}, {0, 400, 8}, {0, 500, 8}};
  auto line = w.Append(GeometryRecordBytes(0x10, edges));
  // Read needs the record's size as well as its offset, so the same bytes are built again to
  // measure them.
  auto lineSize = int32_t(GeometryRecordBytes(0x10, edges).size());
  auto one = GeometryRecordBytes(0, edges, {1});
  auto oneAt = w.Append(one);
  auto two = GeometryRecordBytes(0, edges, {3, 2});
  auto twoAt = w.Append(two);
  ASSERT_TRUE(w.WriteTo(dir.File("g.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("g.vtc")));

  LineData l;
  ASSERT_TRUE(l.Read(cell.File(), line, lineSize));
  EXPECT_EQ(l.EdgeCount(), 5);
  EXPECT_EQ(l.FeatureFlags(), 0x10);
  EXPECT_EQ(l.EdgeFlag(0), 0x20);
  // A flag with its top bit set must come back as 0x90, not as a negative number.
  EXPECT_EQ(l.EdgeFlag(2), 0x90);
  EXPECT_EQ(l.EdgeOffset(1), 200u);
  EXPECT_EQ(l.EdgeSize(1), 24);
  EXPECT_EQ(l.EdgeOffset(4), 500u);

  AreaData a;
  ASSERT_TRUE(a.Read(cell.File(), oneAt, int32_t(one.size())));
  EXPECT_EQ(a.RingCount(), 1);
  ASSERT_TRUE(a.Read(cell.File(), twoAt, int32_t(two.size())));
  EXPECT_EQ(a.RingCount(), 2);
  EXPECT_EQ(a.RingSize(0), 3);
  EXPECT_EQ(a.RingSize(1), 2);
  EXPECT_EQ(a.EdgeOffset(4), 500u);
}

TEST(GeometryRecords, DamagedRecordsFail) {
  TempFolder dir;
  CellWriter w(0);
  std::vector<EdgeRef> edges = {{0, 100, 16}, {0, 200, 16}};
  // The sizes add up to 8 while the record has 2 edges, so following them would index past the
  // edge list.
  auto good = GeometryRecordBytes(0, edges, {3, 5});  // ring sizes sum past the edge count
  auto ringsAt = w.Append(good);
  auto manyRings = GeometryRecordBytes(0, edges, {40, 1}, false);
  manyRings.resize(manyRings.size() - 4);
  LeBytes count;
  count.I32(40).I32(500);  // 500 ring sizes that are not there
  // Skipping the first four bytes of count leaves just the 500, which replaces the integer cut off
  // above. The record keeps its size but now announces 500 rings.
  manyRings.insert(manyRings.end(), count.bytes.begin() + 4, count.bytes.end());
  auto manyAt = w.Append(manyRings);
  auto edgesPast = GeometryRecordBytes(0, edges);
  edgesPast[0] = 100;  // 100 edges in a record sized for 2
  auto pastAt = w.Append(edgesPast);
  ASSERT_TRUE(w.WriteTo(dir.File("d.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("d.vtc")));
  AreaData a;
  EXPECT_FALSE(a.Read(cell.File(), ringsAt, int32_t(good.size())));
  EXPECT_FALSE(a.Read(cell.File(), manyAt, int32_t(manyRings.size())));
  EXPECT_FALSE(a.Read(cell.File(), pastAt, int32_t(edgesPast.size())));
  EXPECT_EQ(a.EdgeCount(), 0);
  LineData l;
  EXPECT_FALSE(l.Read(cell.File(), pastAt, int32_t(edgesPast.size())));
  // The same record is refused with a size too small for its contents and with one that reaches
  // beyond the file.
  EXPECT_FALSE(l.Read(cell.File(), pastAt, 4));
  EXPECT_FALSE(l.Read(cell.File(), pastAt, 0x7FFFFFFF));

  PointArray pts;
  // This size is a multiple of 8, so it is the file's length and not a leftover part of a point
  // that rules it out.
  EXPECT_FALSE(pts.Read(cell.File(), 0, 0x7FFFFFF8));
  // Seven bytes hold no whole point, which counts as an empty array and not as an error.
  EXPECT_TRUE(pts.Read(cell.File(), 0, 7));
  EXPECT_EQ(pts.Count(), 0);
}

}  // namespace
}  // namespace Vantir
