// Cell header, index CRC, and the spatial-index walk.
#include "chartdata/cell_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

IndexedEntry PointAt(int32_t x, int32_t y, uint32_t offset) {
  return IndexedEntry{x, y, x, y, PointEntryBytes(x, y, 0x03, offset)};
}

IndexedEntry BoxAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t offset) {
  return IndexedEntry{x1, y1, x2, y2, LineEntryBytes(x1, y1, x2, y2, offset, 16)};
}

std::vector<uint32_t> WalkOffsets(VTCFile& cell, const IndexRecord& rec, const RectI* rect = nullptr) {
  FeatureIterator it;
  if (rect) {
    it.InitInRect(&cell, rec, *rect);
  } else {
    it.InitAll(&cell, rec);
  }
  std::vector<uint32_t> out;
  while (it.Next()) {
    out.push_back(it.EntrySize() == kLineEntrySize ? it.CurrentLine().geometryOffset : it.CurrentPoint().recordOffset);
  }
  return out;
}

TEST(CellFile, OpensHeaderAndIndex) {
  TempFolder dir;
  CellWriter w(2);
  w.extent = RectD{100, 200, 300, 400};
  w.soundingDivisor = 10;
  IndexRecord a = w.IndexEntries(75, 1, {PointAt(1, 2, 11)});
  a.style1 = 3;
  a.scaleMinimum = 22000;
  w.SetIndexRecord(0, a);
  w.SetIndexRecord(1, w.IndexEntries(129, 1, {IndexedEntry{5, 6, 5, 6, SoundingEntryBytes(5, 6, 123, 0xC0, 77)}}));
  ASSERT_TRUE(w.WriteTo(dir.File("a.vtc")));

  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("a.vtc")));
  EXPECT_EQ(cell.IndexRecordCount(), 2);
  EXPECT_EQ(cell.IndexRecords()[0].objectCode, 75u);
  EXPECT_EQ(cell.IndexRecords()[0].style1, 3);
  EXPECT_EQ(cell.IndexRecords()[0].scaleMinimum, 22000);
  EXPECT_EQ(cell.SoundingDivisor(), 10u);
  EXPECT_EQ(cell.Extent().left, 100);
  EXPECT_EQ(cell.Extent().bottom, 400);
  EXPECT_EQ(cell.HeaderByte3(), 1);
  EXPECT_EQ(cell.HeaderField96(), 96u);
  EXPECT_EQ(cell.HeaderByte106(), 106);
  EXPECT_EQ(cell.HeaderByte116(), 116u);

  FeatureIterator it;
  it.InitAll(&cell, cell.IndexRecords()[1]);
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.EntrySize(), kSoundingEntrySize);
  PointEntry s = it.CurrentPoint();
  EXPECT_EQ(s.depth, 123);
  EXPECT_EQ(s.flags, 0xC0);
  EXPECT_EQ(s.recordOffset, 77u);
  EXPECT_FALSE(it.Next());
}

TEST(CellFile, RefusesBadLettersCrcAndTruncation) {
  TempFolder dir;
  CellWriter w(1);
  w.SetIndexRecord(0, w.IndexEntries(42, 3, {BoxAt(0, 0, 10, 10, 5)}));
  std::vector<uint8_t> good = w.Build();
  VTCFile cell;
  ASSERT_TRUE(WriteFileBytes(dir.File("g.vtc"), good));
  ASSERT_TRUE(cell.Open(dir.File("g.vtc")));

  auto letters = good;
  letters[2] = 'D';
  auto changedIndex = good;
  changedIndex[kCellHeaderSize + 12] ^= 1;  // scale minimum of the index record
  auto hugeCount = good;
  hugeCount[92] = 0xFF;
  hugeCount[93] = 0xFF;
  hugeCount[94] = 0xFF;
  hugeCount[95] = 0x0F;
  for (const auto& [name, bytes] :
       std::vector<std::pair<const char*, std::vector<uint8_t>>>{{"letters", letters},
                                                                 {"crc", changedIndex},
                                                                 {"count", hugeCount},
                                                                 {"short header", {good.begin(), good.begin() + 100}},
                                                                 {"short index", {good.begin(), good.begin() + 150}}}) {
    ASSERT_TRUE(WriteFileBytes(dir.File("b.vtc"), bytes));
    EXPECT_FALSE(cell.Open(dir.File("b.vtc"))) << name;
    EXPECT_FALSE(cell.IsOpen()) << name;
    EXPECT_EQ(cell.IndexRecordCount(), 0) << name;
  }
  EXPECT_FALSE(cell.Open(dir.File("missing.vtc")));
}

TEST(CellFile, EmptyIndexOpensOnlyWithZeroCrc) {
  TempFolder dir;
  CellWriter w(0);
  std::vector<uint8_t> bytes = w.Build();
  ASSERT_TRUE(WriteFileBytes(dir.File("e.vtc"), bytes));
  VTCFile cell;
  EXPECT_TRUE(cell.Open(dir.File("e.vtc")));
  bytes[108] = 1;
  ASSERT_TRUE(WriteFileBytes(dir.File("e.vtc"), bytes));
  EXPECT_FALSE(cell.Open(dir.File("e.vtc")));
}

TEST(CellFile, FeatureLinkOffsetOnlyAfterFormatDate) {
  TempFolder dir;
  for (auto [date, expected] : {std::pair{20170810, 0}, std::pair{20170811, 500}}) {
    CellWriter w(0);
    w.formatDate = date;
    w.SetFeatureLinkOffset(500);
    ASSERT_TRUE(w.WriteTo(dir.File("f.vtc")));
    VTCFile cell;
    ASSERT_TRUE(cell.Open(dir.File("f.vtc")));
    EXPECT_EQ(cell.FeatureLinkTableOffset(), expected) << date;
  }
}

TEST(FeatureIterator, SingleBlockYieldsItsEntriesAndRewinds) {
  TempFolder dir;
  CellWriter w(1);
  w.SetIndexRecord(0, w.IndexEntries(75, 1, {PointAt(1, 1, 10), PointAt(2, 2, 20), PointAt(3, 3, 30)}));
  ASSERT_TRUE(w.WriteTo(dir.File("c.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("c.vtc")));
  ASSERT_EQ(cell.IndexRecords()[0].nodeFlag, 0);
  ASSERT_EQ(cell.IndexRecords()[0].count, 3);

  FeatureIterator it;
  it.InitAll(&cell, cell.IndexRecords()[0]);
  std::vector<uint32_t> first, second;
  while (it.Next()) first.push_back(it.CurrentPoint().recordOffset);
  it.Rewind();
  while (it.Next()) second.push_back(it.CurrentPoint().recordOffset);
  EXPECT_EQ(first, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(second, first);
}

// Blocks of 255 entries of 24 bytes overflow a buffer sized for 8 and an int8 entry index.
TEST(FeatureIterator, WalksFullBlocksThroughANodeTree) {
  TempFolder dir;
  CellWriter w(2);
  std::vector<IndexedEntry> lines, points;
  for (int i = 0; i < 600; ++i) {
    lines.push_back(BoxAt(i * 10, 0, i * 10 + 5, 5, uint32_t(i)));
    points.push_back(PointAt(i, i, uint32_t(i)));
  }
  w.SetIndexRecord(0, w.IndexEntries(42, 2, lines, 255, true));
  w.SetIndexRecord(1, w.IndexEntries(75, 1, points, 255, true));
  ASSERT_TRUE(w.WriteTo(dir.File("t.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("t.vtc")));
  for (int r = 0; r < 2; ++r) {
    std::vector<uint32_t> got = WalkOffsets(cell, cell.IndexRecords()[size_t(r)]);
    ASSERT_EQ(got.size(), 600u);
    for (uint32_t i = 0; i < 600; ++i) EXPECT_EQ(got[i], i);
  }
}

TEST(FeatureIterator, FilterKeepsBorderPointsButNotTouchingBoxes) {
  TempFolder dir;
  CellWriter w(2);
  w.SetIndexRecord(0, w.IndexEntries(75, 1, {PointAt(100, 100, 1), PointAt(200, 150, 2), PointAt(201, 150, 3)}));
  w.SetIndexRecord(1, w.IndexEntries(42, 2,
                                     {BoxAt(200, 100, 300, 200, 1),  // touches the right border only
                                      BoxAt(199, 100, 300, 200, 2), BoxAt(0, 0, 99, 99, 3)}));
  ASSERT_TRUE(w.WriteTo(dir.File("r.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("r.vtc")));
  RectI rect{100, 100, 200, 200};
  EXPECT_EQ(WalkOffsets(cell, cell.IndexRecords()[0], &rect), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(WalkOffsets(cell, cell.IndexRecords()[1], &rect), (std::vector<uint32_t>{2}));
  RectI away{5000, 5000, 6000, 6000};
  EXPECT_TRUE(WalkOffsets(cell, cell.IndexRecords()[0], &away).empty());
}

TEST(FeatureIterator, NodeTreeSkipsSubtreesOutsideTheRectangle) {
  TempFolder dir;
  CellWriter w(1);
  uint32_t blockA = w.AddBlock({PointAt(10, 10, 1)});
  uint32_t blockB = w.AddBlock({PointAt(1000, 1000, 2)});
  uint32_t leaf = w.AddNode(0, {{0, 0, 20, 20, blockA, 1}, {990, 990, 1010, 1010, blockB, 1}});
  uint32_t root = w.AddNode(1, {{0, 0, 1010, 1010, leaf, 2}});
  IndexRecord rec;
  rec.objectCode = 75;
  rec.primitive = 1;
  rec.x2 = rec.y2 = 1010;
  rec.nodeFlag = 1;
  rec.offset = root;
  rec.count = 1;
  w.SetIndexRecord(0, rec);
  ASSERT_TRUE(w.WriteTo(dir.File("n.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("n.vtc")));
  RectI near{900, 900, 2000, 2000};
  FeatureIterator it;
  it.InitInRect(&cell, cell.IndexRecords()[0], near);
  EXPECT_EQ(it.BlockCount(), 1);
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.CurrentPoint().recordOffset, 2u);
  EXPECT_FALSE(it.Next());
}

// A node that names itself, and a chain deeper than any sound cell, must not hang or overflow.
TEST(FeatureIterator, CyclicAndDeepNodeChainsAreBounded) {
  TempFolder dir;
  CellWriter w(2);
  uint32_t block = w.AddBlock({PointAt(1, 1, 9)});
  // Node 1 (inner) lists itself and a leaf. Its offset is the next append position.
  uint32_t selfAt = w.Append({});
  uint32_t leafAt = selfAt + 1 + 2 * 21;
  uint32_t self = w.AddNode(1, {{0, 0, 10, 10, selfAt, 2}, {0, 0, 10, 10, leafAt, 1}});
  ASSERT_EQ(self, selfAt);
  ASSERT_EQ(w.AddNode(0, {{0, 0, 10, 10, block, 1}}), leafAt);
  IndexRecord cyc;
  cyc.objectCode = 75;
  cyc.primitive = 1;
  cyc.x2 = cyc.y2 = 10;
  cyc.nodeFlag = 1;
  cyc.offset = self;
  cyc.count = 2;
  w.SetIndexRecord(0, cyc);
  // A chain of 200 inner nodes, each naming the next; the last is a leaf.
  uint32_t next = w.AddNode(0, {{0, 0, 10, 10, block, 1}});
  for (int i = 0; i < 200; ++i) next = w.AddNode(1, {{0, 0, 10, 10, next, 1}});
  IndexRecord deep = cyc;
  deep.offset = next;
  deep.count = 1;
  w.SetIndexRecord(1, deep);
  ASSERT_TRUE(w.WriteTo(dir.File("cyc.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("cyc.vtc")));
  EXPECT_EQ(WalkOffsets(cell, cell.IndexRecords()[0]), (std::vector<uint32_t>{9}));
  EXPECT_TRUE(WalkOffsets(cell, cell.IndexRecords()[1]).empty());
}

// Nodes may overlap one another in a damaged file, and every leaf may name the same full block, so a
// few kilobytes could make the walk yield millions of entries on every draw: here 255 leaves, read at
// every 21st byte of one run of identical node entries, each naming one 255-entry block 255 times
// (16.5 million entries from a 20 KB file). A sound index has every node and block in bytes of its
// own, so a walk never reads more node and block bytes than the file holds.
TEST(FeatureIterator, OverlappingNodesYieldNoMoreEntriesThanTheFileHolds) {
  TempFolder dir;
  CellWriter w(1);
  std::vector<IndexedEntry> points;
  for (int i = 0; i < 255; ++i) points.push_back(PointAt(1, 1, uint32_t(i)));
  const uint32_t block = w.AddBlock(points);
  // Kind byte 0, then 510 copies of one entry naming the block; the entry ends in its count (255),
  // which reads as a leaf's kind byte, so a leaf of 255 such entries starts at every 21st byte.
  const NodeEntry same{0, 0, 10, 10, block, 255};
  const uint32_t leaves = w.AddNode(0, std::vector<NodeEntry>(510, same));
  std::vector<NodeEntry> children;
  for (uint32_t k = 0; k < 255; ++k) children.push_back({0, 0, 10, 10, leaves + 21 * k, 255});
  IndexRecord record;
  record.objectCode = 75;
  record.primitive = 1;
  record.x2 = record.y2 = 10;
  record.nodeFlag = 1;
  record.offset = w.AddNode(1, children);
  record.count = 255;
  w.SetIndexRecord(0, record);
  ASSERT_TRUE(w.WriteTo(dir.File("overlap.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("overlap.vtc")));
  const size_t entries = WalkOffsets(cell, cell.IndexRecords()[0]).size();
  EXPECT_GT(entries, 0u);
  EXPECT_LE(entries * kPointEntrySize, cell.File().Size());
  const RectI around{0, 0, 10, 10};
  EXPECT_LE(WalkOffsets(cell, cell.IndexRecords()[0], &around).size() * kPointEntrySize, cell.File().Size());
}

TEST(FeatureIterator, UnreadableNodesAndBlocksEndCleanly) {
  TempFolder dir;
  CellWriter w(3);
  IndexRecord nodeOutside;
  nodeOutside.primitive = 1;
  nodeOutside.x2 = nodeOutside.y2 = 10;
  nodeOutside.nodeFlag = 1;
  nodeOutside.offset = 0x7FFFFFF0;
  nodeOutside.count = 255;
  w.SetIndexRecord(0, nodeOutside);
  IndexRecord blockOutside = nodeOutside;
  blockOutside.nodeFlag = 0;
  w.SetIndexRecord(1, blockOutside);
  // A block whose count runs past the end of the file.
  uint32_t block = w.AddBlock({BoxAt(0, 0, 1, 1, 3)});
  IndexRecord longBlock;
  longBlock.primitive = 2;
  longBlock.x2 = longBlock.y2 = 10;
  longBlock.offset = block;
  longBlock.count = 200;
  w.SetIndexRecord(2, longBlock);
  ASSERT_TRUE(w.WriteTo(dir.File("u.vtc")));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("u.vtc")));
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(WalkOffsets(cell, cell.IndexRecords()[size_t(r)]).empty()) << r;
}

}  // namespace
}  // namespace Vantir
