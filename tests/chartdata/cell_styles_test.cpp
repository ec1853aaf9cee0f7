// The style block of a cell: records bounded by the block, anchorage style numbers, the builder hook.
#include "chartdata/cell_styles.h"

#include <gtest/gtest.h>

#include "chartdata/cell_file.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

// Cells are written to disk with a chosen style block, opened again, and read back through
// ReadStyleBlock, AnchorageStyleNumbers and LoadStyles. Block joins ready-made record bytes end to
// end, so a test can damage the joined bytes before OpenWithBlock puts them into a file. A damaged
// block must still leave a cell that opens, since the failure is expected from ReadStyleBlock. The
// table builder is shared by the process, so the test that sets it clears it again.
std::vector<uint8_t> Block(const std::vector<std::vector<uint8_t>>& records) {
  LeBytes b;
  for (const auto& r : records) b.Raw(r);
  return b.bytes;
}

// Writes three index records, of which just the first should supply anchorage style numbers; the
// other two carry style 3, so a wrong filter shows up as a 3. A negative sizeOverride leaves the
// header as built.
bool OpenWithBlock(TempFolder& dir, VTCFile* cell, const std::vector<uint8_t>& block, int32_t sizeOverride = -1) {
  CellWriter w(3);
  IndexRecord anchorage;
  anchorage.objectCode = 4;
  anchorage.primitive = 3;
  anchorage.style1 = 2;
  anchorage.style2 = 1;
  w.SetIndexRecord(0, anchorage);
  anchorage.primitive = 2;  // lines of ACHARE do not count
  anchorage.style1 = 3;
  w.SetIndexRecord(1, anchorage);
  IndexRecord other;
  other.objectCode = 42;
  other.primitive = 3;
  other.style1 = 3;
  w.SetIndexRecord(2, other);
  if (!block.empty()) w.SetStyleBlock(block);
  std::vector<uint8_t> bytes = w.Build();
  // The four bytes from 12 are replaced low byte first: 0x7FFFFFF0 is stored as F0 FF FF 7F.
  if (sizeOverride >= 0) {
    bytes[12] = uint8_t(sizeOverride);
    bytes[13] = uint8_t(sizeOverride >> 8);
    bytes[14] = uint8_t(sizeOverride >> 16);
    bytes[15] = uint8_t(sizeOverride >> 24);
  }
  return WriteFileBytes(dir.File("s.vtc"), bytes) && cell->Open(dir.File("s.vtc"));
}

TEST(CellStyles, ReadsRecordsInBlockOrder) {
  TempFolder dir;
  VTCFile cell;
  ASSERT_TRUE(OpenWithBlock(dir, &cell,
                            Block({StyleRecordBytes(5, 'O', 1, 26010, {11, 1, 2, 3}),
                                   StyleRecordBytes(8, 'S', 4, -7, {}), StyleRecordBytes(1, 'O', 2, 0, {9})})));
  std::vector<uint8_t> block;
  std::vector<RawStyleRecord> records;
  ASSERT_TRUE(ReadStyleBlock(cell, &block, &records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].priority, 5);
  EXPECT_EQ(records[0].viewingGroup, 26010);
  EXPECT_EQ(records[0].instructionBytes, 4u);
  EXPECT_EQ(records[0].instructions[0], 11);
  EXPECT_EQ(records[1].radarFlag, 'S');
  EXPECT_EQ(records[1].viewingGroup, -7);
  EXPECT_EQ(records[1].instructionBytes, 0u);
  EXPECT_EQ(records[2].instructions[0], 9);
  // The record held 2 in style1 and 1 in style2, yet the numbers come back in ascending order.
  EXPECT_EQ(AnchorageStyleNumbers(cell), (std::vector<int32_t>{1, 2}));
}

TEST(CellStyles, DamagedBlocksFail) {
  TempFolder dir;
  auto good = Block({StyleRecordBytes(5, 'O', 1, 1, {1, 2, 3}), StyleRecordBytes(6, 'O', 1, 1, {4})});
  auto overrun = good;
  overrun[7] = 200;  // first record claims 200 instruction bytes
  auto cutHeader = good;
  cutHeader.resize(good.size() - 8);  // second record's header cut short
  struct Case {
    std::vector<uint8_t> block;
    int32_t size;
  };
  // An empty block means SetStyleBlock is not called at all. The last case keeps sound records but
  // claims a size far beyond the file. In the cut block the first record is whole, yet no records
  // may be returned.
  for (const Case& c : {Case{overrun, -1}, Case{cutHeader, -1}, Case{{}, -1}, Case{good, 0x7FFFFFF0}}) {
    VTCFile cell;
    ASSERT_TRUE(OpenWithBlock(dir, &cell, c.block, c.size));
    std::vector<uint8_t> block;
    std::vector<RawStyleRecord> records;
    EXPECT_FALSE(ReadStyleBlock(cell, &block, &records));
    EXPECT_TRUE(records.empty());
  }
}

TEST(CellStyles, LoadStylesUsesTheRegisteredBuilderOnce) {
  TempFolder dir;
  VTCFile cell;
  ASSERT_TRUE(OpenWithBlock(dir, &cell, Block({StyleRecordBytes(5, 'O', 1, 1, {})})));
  SetCellStyleTableBuilder(nullptr);
  EXPECT_FALSE(cell.LoadStyles());
  // Static, so that the lambda can count without a capture; set to 0 separately because it keeps
  // its value if the test is repeated in one process.
  static int calls;
  calls = 0;
  SetCellStyleTableBuilder([](VTCFile& c) {
    ++calls;
    // A table of two null entries still counts as loaded, which is why the second LoadStyles
    // succeeds without calling the builder.
    c.SetStyleTable({nullptr, nullptr});
    return true;
  });
  EXPECT_TRUE(cell.LoadStyles());
  EXPECT_TRUE(cell.LoadStyles());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cell.Style(0), nullptr);
  EXPECT_EQ(cell.Style(3), nullptr);  // past the table: no style
  SetCellStyleTableBuilder(nullptr);
  cell.Close();
  EXPECT_FALSE(cell.HasStyleTable());
}

}  // namespace
}  // namespace Vantir
