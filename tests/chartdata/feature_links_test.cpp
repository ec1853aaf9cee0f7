// "global.ftb" and the join with a cell's feature-link table.
#include "chartdata/feature_links.h"

#include <gtest/gtest.h>

#include "chartdata/cell_file.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

// The four arguments are point ids, sounding entries, line ids and area ids. The line and area ids
// differ just in their third part, so a lookup that skipped that part or mixed the kinds would
// show up in the tests.
std::vector<uint8_t> StandardTable() {
  return SuppressionTableBytes({FeatureIdBytes(1, 2, 3)}, {{FeatureIdBytes(7, 0, 0), {{1100, 900}, {5000, 5000}}}},
                               {FeatureIdBytes(4, 0, 1)}, {FeatureIdBytes(4, 0, 2)});
}

TEST(FeatureLinkTables, LoadsAllFourKinds) {
  TempFolder dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("global.ftb"), StandardTable()));
  FeatureLinkTables t;
  ASSERT_TRUE(t.Load(dir.File("global.ftb")));
  EXPECT_TRUE(t.HasPoint(FeatureId{1, 2, 3}));
  EXPECT_FALSE(t.HasPoint(FeatureId{1, 2, 4}));
  EXPECT_TRUE(t.HasLine(FeatureId{4, 0, 1}));
  EXPECT_TRUE(t.HasArea(FeatureId{4, 0, 2}));
  ASSERT_NE(t.Soundings(FeatureId{7, 0, 0}), nullptr);
  EXPECT_EQ(t.Soundings(FeatureId{7, 0, 0})->size(), 2u);
}

// Each damaged file is loaded into an object that already holds the good table. Finding it empty
// afterwards therefore proves that a failed Load clears earlier contents, not merely that it adds
// nothing.
TEST(FeatureLinkTables, DamagedFilesLeaveTablesEmpty) {
  TempFolder dir;
  std::vector<uint8_t> good = StandardTable();
  auto oldVersion = SuppressionTableBytes({FeatureIdBytes(1, 2, 3)}, {}, {}, {}, 20170818);
  // A sounding entry with no positions makes the whole file fail, although its point id is well
  // formed.
  auto zeroItems = SuppressionTableBytes({FeatureIdBytes(1, 2, 3)}, {{FeatureIdBytes(7, 0, 0), {}}}, {}, {});
  auto letters = good;
  letters[0] = 'X';
  auto hugeCount = good;
  // Bytes 8 to 11 become FF FF FF 7F, which read as a little-endian int32 is 2147483647, so a size
  // computed from it is far beyond the file and can overflow 32 bits.
  hugeCount[8] = 0xFF;
  hugeCount[9] = 0xFF;
  hugeCount[10] = 0xFF;
  hugeCount[11] = 0x7F;
  std::vector<std::vector<uint8_t>> cases = {oldVersion, zeroItems, letters, hugeCount};
  // Prefixes of 4, 13, 22 and so on bytes are added, so the cut falls at varied places within the
  // table, and each one has to be refused.
  for (size_t cut = 4; cut < good.size(); cut += 9) cases.emplace_back(good.begin(), good.begin() + long(cut));
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(WriteFileBytes(dir.File("global.ftb"), cases[i]));
    FeatureLinkTables t;
    ASSERT_TRUE(WriteFileBytes(dir.File("good.ftb"), good));
    ASSERT_TRUE(t.Load(dir.File("good.ftb")));
    EXPECT_FALSE(t.Load(dir.File("global.ftb"))) << i;
    EXPECT_TRUE(t.Empty()) << i;
  }
  FeatureLinkTables t;
  EXPECT_FALSE(t.Load(dir.File("missing.ftb")));
}


// The links pair a feature id with its number in the cell. Id (9, 9, 9) has no partner in
// StandardTable, so 1010 must drop out of the join; the other four numbers match one table entry
// each.
std::vector<uint8_t> CellWithLinks(int32_t formatDate) {
  CellWriter w(0);
  w.formatDate = formatDate;
  w.SetFeatureLinkTable({{{FeatureIdBytes(1, 2, 3), 1000}, {FeatureIdBytes(9, 9, 9), 1010}},
                         {{FeatureIdBytes(7, 0, 0), 2000}},
                         {{FeatureIdBytes(4, 0, 1), 3000}},
                         {{FeatureIdBytes(4, 0, 2), 4000}}});
  return w.Build();
}

// The join matches on feature id, but its result is queried by the cell's own number: (1, 2, 3) is
// in both tables, so 1000 is suppressed. The first argument of SuppressesFeature picks the kind: 1
// for points, 2 for lines, 3 for areas.
TEST(FeatureLinks, JoinBuildsSuppressionSets) {
  TempFolder dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("global.ftb"), StandardTable()));
  FeatureLinkTables tables;
  ASSERT_TRUE(tables.Load(dir.File("global.ftb")));
  ASSERT_TRUE(WriteFileBytes(dir.File("c.vtc"), CellWithLinks(20180101)));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("c.vtc")));
  ASSERT_TRUE(cell.LoadFeatureLinks(tables));
  const FeatureSuppressionSets* s = cell.Suppression();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->SuppressesFeature(1, 1000));
  EXPECT_FALSE(s->SuppressesFeature(1, 1010));
  EXPECT_TRUE(s->SuppressesFeature(2, 3000));
  // Number 3000 belongs to a line, so asking for it as an area finds nothing; the sets are kept
  // apart by kind.
  EXPECT_FALSE(s->SuppressesFeature(3, 3000));
  EXPECT_TRUE(s->SuppressesFeature(3, 4000));
  // Both axes differ by exactly 100 here, so the limit is inclusive and applies to each axis
  // separately; the straight-line distance would be about 141.
  EXPECT_TRUE(s->SuppressesSounding(2000, 1000, 1000));   // (1100, 900) within 100
  EXPECT_FALSE(s->SuppressesSounding(2000, 999, 1000));   // 101 away in x
  EXPECT_FALSE(s->SuppressesSounding(2001, 1100, 900));   // another feature
}

TEST(FeatureLinks, NoJoinForOldCellsEmptyTablesOrDamage) {
  TempFolder dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("global.ftb"), StandardTable()));
  FeatureLinkTables tables;
  ASSERT_TRUE(tables.Load(dir.File("global.ftb")));

  // The link table is the same as in the join test, so the earlier format date alone causes the
  // refusal.
  ASSERT_TRUE(WriteFileBytes(dir.File("old.vtc"), CellWithLinks(20170810)));
  VTCFile cell;
  ASSERT_TRUE(cell.Open(dir.File("old.vtc")));
  EXPECT_FALSE(cell.LoadFeatureLinks(tables));
  EXPECT_EQ(cell.Suppression(), nullptr);

  // With empty tables the cell's table is not read at all: even a damaged one passes.
  auto damaged = CellWithLinks(20180101);
  // Header bytes 112 to 115 hold the table's position as a little-endian int32. The four bytes
  // patched at 8 past that position then read as 0x0FFFFFFF.
  int32_t linkAt = int32_t(damaged[112] | damaged[113] << 8 | damaged[114] << 16 | damaged[115] << 24);
  damaged[size_t(linkAt) + 8] = 0xFF;
  damaged[size_t(linkAt) + 9] = 0xFF;
  damaged[size_t(linkAt) + 10] = 0xFF;
  damaged[size_t(linkAt) + 11] = 0x0F;
  ASSERT_TRUE(WriteFileBytes(dir.File("bad.vtc"), damaged));
  ASSERT_TRUE(cell.Open(dir.File("bad.vtc")));
  FeatureLinkTables empty;
  // The same open cell gives true for empty tables and false for filled ones, which shows that the
  // damage is noticed when the table is read and not in Open.
  EXPECT_TRUE(cell.LoadFeatureLinks(empty));
  EXPECT_FALSE(cell.LoadFeatureLinks(tables));
  EXPECT_EQ(cell.Suppression(), nullptr);

  auto cut = CellWithLinks(20180101);
  // Open still accepts the file with its last five bytes gone; the loss surfaces in
  // LoadFeatureLinks, which leaves no suppression sets behind.
  cut.resize(cut.size() - 5);
  ASSERT_TRUE(WriteFileBytes(dir.File("cut.vtc"), cut));
  ASSERT_TRUE(cell.Open(dir.File("cut.vtc")));
  EXPECT_FALSE(cell.LoadFeatureLinks(tables));
  EXPECT_EQ(cell.Suppression(), nullptr);
}

}  // namespace
}  // namespace Vantir
