// The open-cell cache: eviction order, failed names, and the scale-minimum table.
#include "chartdata/cell_cache.h"

#include <gtest/gtest.h>

#include "chartdata/cell_catalog.h"
#include "chartdata/cell_file.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

// A cell with one depth-area record (scale minimum 12345) and one land-area record (scale 777),
// centred on the given latitude.
void WriteCell(const std::string& path, double latitude) {
  Mercator m;
  double x, y;
  // The centre lies at longitude 10 and the extent reaches 1000 projected units to each side, so
  // the latitude passed in decides the scale factor applied to this cell's table values.
  m.Forward(10, latitude, &x, &y);
  CellWriter w(2);
  w.extent = RectD{x - 1000, y - 1000, x + 1000, y + 1000};
  IndexRecord depth;
  depth.objectCode = 42;
  depth.primitive = 3;
  depth.scaleMinimum = 12345;
  IndexRecord land = depth;
  land.objectCode = 71;
  land.scaleMinimum = 777;
  w.SetIndexRecord(0, depth);
  w.SetIndexRecord(1, land);
  ASSERT_TRUE(w.WriteTo(path));
}

CellEntry Named(const std::string& name) {
  CellEntry e;
  e.name = name;
  return e;
}

TEST(CellCache, EvictsLeastRecentlyUsed) {
  TempFolder dir;
  for (int i = 0; i < 22; ++i) WriteCell(dir.File("c" + std::to_string(i) + ".vtc"), 0);
  Mercator m;
  CellCache cache(dir.Path(), &m);
  // Twenty cells fill the cache and leave c0 the oldest. Touching c0 moves it to the back, so c20
  // pushes out c1 and c2 comes to the front. The second touch of c0 keeps it at the back, and c21
  // then pushes out c2.
  for (int i = 0; i < 20; ++i) ASSERT_NE(cache.OpenCell("c" + std::to_string(i)), nullptr);
  VTCFile* first = cache.OpenCell("c0");  // touched: now the most recent
  ASSERT_NE(cache.OpenCell("c20"), nullptr);
  EXPECT_EQ(cache.EntryCount(), 20u);
  EXPECT_EQ(cache.UseList().front(), "c2");
  EXPECT_EQ(cache.OpenCell("c0"), first);  // still open
  ASSERT_NE(cache.OpenCell("c21"), nullptr);
  EXPECT_EQ(cache.UseList().front(), "c3");
  EXPECT_EQ(cache.UseList().size(), 20u);
}

TEST(CellCache, MissingCellStaysFailedUntilTablesReload) {
  TempFolder dir;
  Mercator m;
  CellCache cache(dir.Path(), &m);
  EXPECT_EQ(cache.OpenCell("late"), nullptr);
  WriteCell(dir.File("late.vtc"), 0);
  EXPECT_EQ(cache.OpenCell("late"), nullptr);  // remembered as failed
  EXPECT_FALSE(cache.HasOpenCell());
  // Reloading forgets the failed names even when both flags are false. Without this call the file
  // written above would stay unseen.
  cache.LoadTables(false, false);
  EXPECT_NE(cache.OpenCell("late"), nullptr);
  // The second close finds no open cell of that name and returns false. Closing also takes the
  // name off the use list.
  EXPECT_TRUE(cache.CloseCell("late"));
  EXPECT_FALSE(cache.CloseCell("late"));
  EXPECT_TRUE(cache.UseList().empty());
}

TEST(CellCache, ScaleMinimumsFollowTableLatitudeAndOverrides) {
  TempFolder dir;
  WriteCell(dir.File("n30.vtc"), 30);
  Mercator m;
  {
    CellCache cache(dir.Path(), &m);
    cache.LoadTables(true, true);  // no table: stored values stay
    VTCFile* cell = cache.OpenCell("n30");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->IndexRecords()[0].scaleMinimum, 12345);
    EXPECT_EQ(cell->IndexRecords()[1].scaleMinimum, 777);
  }
  struct Case {
    int32_t value;
    int32_t expected;
  };
  // The key (42, 3) occurs twice and the later row wins, so 5 has no effect; the row with
  // primitive 2 is another key. At latitude 30 the factor is cos 30° / sqrt(1 - e² sin² 30°),
  // about 0.86675, which turns 30000 into 26003. The values -1 and 0 come through unchanged.
  for (const Case& c : {Case{30000, 26003}, Case{-1, -1}, Case{0, 0}}) {
    ASSERT_TRUE(WriteFileBytes(dir.File("global.smc"), ScaleMinimumTableBytes({{42, 5, 3}, {42, c.value, 3}, {42, 9, 2}})));
    CellCache cache(dir.Path(), &m);
    cache.LoadTables(true, false);
    VTCFile* cell = cache.OpenCell("n30");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->IndexRecords()[0].scaleMinimum, c.expected) << c.value;
    EXPECT_EQ(cell->IndexRecords()[1].scaleMinimum, 777);
  }

  // The override source is set outside any cache and outlives each one, so it has to be cleared
  // after this block. Its value is scaled like a table row: 100000 * 0.86675 gives 86675, although
  // global.smc has no row for code 71.
  SetScaleOverrideSource([](ScaleMinimumMap* map) { (*map)[ScaleMinimumKey(71, 3)] = 100000; });
  {
    CellCache cache(dir.Path(), &m);
    cache.LoadTables(true, false);
    VTCFile* cell = cache.OpenCell("n30");
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->IndexRecords()[1].scaleMinimum, 86675, 1);
  }
  SetScaleOverrideSource(nullptr);

  // A short record empties the table: only overrides (none now) would remain.
  std::vector<uint8_t> cut = ScaleMinimumTableBytes({{42, 30000, 3}, {71, 5, 3}});
  // Losing two bytes damages just the second record, yet the complete first one is dropped as
  // well.
  cut.resize(cut.size() - 2);
  ASSERT_TRUE(WriteFileBytes(dir.File("global.smc"), cut));
  CellCache cache(dir.Path(), &m);
  cache.LoadTables(true, false);
  EXPECT_TRUE(cache.ScaleMinimums().empty());
}

TEST(CellCache, CatalogueCreatesCacheWithTables) {
  TempFolder dir;
  WriteCell(dir.File("A.vtc"), 0);
  ASSERT_TRUE(WriteFileBytes(dir.File("global.smc"), ScaleMinimumTableBytes({{42, 22000, 3}})));
  CellCatalog catalog(dir.Path());
  // The cache does not exist until the first OpenCell, which creates it and loads global.smc;
  // CloseCellCache removes it again.
  EXPECT_EQ(catalog.Cells(), nullptr);
  VTCFile* cell = catalog.OpenCell(Named("A"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->IndexRecords()[0].scaleMinimum, 22000);  // equator: k = 1
  EXPECT_EQ(catalog.OpenCell(Named("missing")), nullptr);
  catalog.CloseCellCache();
  EXPECT_EQ(catalog.Cells(), nullptr);
}

}  // namespace
}  // namespace Vantir
