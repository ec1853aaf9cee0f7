// "cells.cat", the quadtree and cell selection against hand-worked catalogues.
#include "chartdata/cell_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "chartdata/source_cache.h"
#include "tests/chartdata/cell_test_util.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"
#include "tests/support/spatial_store_writer.h"

namespace Vantir {
namespace {

using namespace TestSupport;
using ChartTest::TempFolder;

// p = 0.25 mm per pixel: 4 pixels a millimetre, D = 4000 / scale at the equator.
constexpr float kPixel = 0.25f;

// Turns a scale denominator into a view scale by inverting D = 4000 / scale. For d = 20000 the
// scale is 0.2 pixels per unit, so the 1000 pixel width spans 5000 units.
Viewport ViewAtDenominator(double d) {
  Viewport v;
  v.snapScale = false;
  v.screenWidth = 1000;
  v.screenHeight = 800;
  v.scale = 4000.0 / d;
  v.offsetX = 500;
  v.offsetY = 400;
  return v;
}

// The box is a square given by its centre and half its side, so a half of 100 makes a cell 200
// units wide. Fields not set here, such as type, flag and the scale limits, keep their defaults
// until a test changes them.
CatalogEntrySpec Entry(const std::string& name, double cx, double cy, double half, int32_t scale, uint8_t level) {
  CatalogEntrySpec e;
  e.name = name;
  e.x1 = cx - half;
  e.x2 = cx + half;
  e.y1 = cy - half;
  e.y2 = cy + half;
  e.compilationScale = scale;
  e.level = level;
  return e;
}

// Keeps the order of the list, which lets the drawing-order test compare whole sequences. Tests
// that care only about membership sort the result first.
std::vector<std::string> Names(const std::vector<const CellEntry*>& list) {
  std::vector<std::string> out;
  for (const CellEntry* e : list) out.push_back(e->name);
  return out;
}

class CellCatalogTest : public ::testing::Test {
 protected:
  // Replaces the whole cells.cat. A catalogue that already exists sees the new entries only after
  // another Load().
  bool Write(const std::vector<CatalogEntrySpec>& entries, uint8_t ellipsoid = 0) {
    return WriteFileBytes(dir_.File("cells.cat"), CellCatalogBytes(entries, ellipsoid));
  }
  TempFolder dir_;
};

TEST_F(CellCatalogTest, LoadsEntriesAndEllipsoid) {
  CatalogEntrySpec a = Entry("A1", 0, 0, 1000, 50000, 3);
  a.type = 1;
  a.hidden = 1;
  a.flag = 1;
  a.largestScale = 8000;
  a.smallestScale = 90000;
  a.orderKey = 4;
  ASSERT_TRUE(Write({a, Entry("B2", 10, 10, 5, 8000, 5)}, 1));
  CellCatalog catalog(dir_.Path());
  ASSERT_TRUE(catalog.Load());
  ASSERT_EQ(catalog.Entries().size(), 2u);
  const CellEntry& e = *catalog.Entries().at("A1");
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.hidden, 1);
  EXPECT_EQ(e.flag, 1);
  EXPECT_EQ(e.x2, 1000);
  EXPECT_EQ(e.largestScale, 8000);
  EXPECT_EQ(e.smallestScale, 90000);
  EXPECT_EQ(e.orderKey, 4);
  EXPECT_TRUE(IsCellHidden(&e));
  EXPECT_FALSE(IsCellHidden(catalog.Entries().at("B2").get()));
  EXPECT_FALSE(IsCellHidden(nullptr));
  // Kind 1 gives an eccentricity of zero, a sphere, in both the projection and the reference
  // ellipsoid. Reset has to restore WGS 84 as well as drop the entries, or the next catalogue
  // would start with the wrong projection.
  EXPECT_EQ(catalog.EllipsoidKind(), 1);
  EXPECT_EQ(catalog.Projection().eccentricitySquared, 0);
  EXPECT_EQ(catalog.ReferenceEllipsoid().e2, 0);
  catalog.Reset();
  EXPECT_EQ(catalog.EllipsoidKind(), 0);
  EXPECT_EQ(catalog.Projection().eccentricitySquared, Mercator::kWgs84E2);
  EXPECT_TRUE(catalog.Entries().empty());
}

TEST_F(CellCatalogTest, DamagedCataloguesLeaveItEmpty) {
  std::vector<uint8_t> good = CellCatalogBytes({Entry("A", 0, 0, 10, 1, 1), Entry("B", 0, 0, 10, 1, 1)});
  LeBytes tooLong;
  // Layout: three letters, five bytes, the entry count at offset 8, then a length before each
  // record body. All 257 bytes of this body are present, so the length itself is refused and not a
  // truncated file.
  tooLong.Raw("CAT", 3).Zeros(5).I32(1).I32(257).Zeros(257);
  // The two boxes differ, so the repeated name alone makes the load fail. The first entry is not
  // kept either.
  auto dup = CellCatalogBytes({Entry("A", 0, 0, 10, 1, 1), Entry("A", 5, 5, 10, 1, 1)});
  // A body shorter than its name says.
  std::vector<uint8_t> body = CatalogRecordBody(Entry("LONGNAME", 0, 0, 1, 1, 1));
  LeBytes shortBody;
  // The stated length agrees with the bytes that follow, so the error shows up only while the body
  // is being read.
  shortBody.Raw("CAT", 3).Zeros(5).I32(1).I32(int32_t(body.size() - 4)).Raw(body.data(), body.size() - 4);
  auto hugeCount = good;
  // Offset 11 is the top byte of the little-endian count, which becomes 0x7F000002, over two
  // billion entries for a file that holds two.
  hugeCount[11] = 0x7F;
  std::vector<std::vector<uint8_t>> cases = {tooLong.bytes, dup, shortBody.bytes, hugeCount};
  // The cuts fall at 3, 14, 25 and so on, which ends the file right after the letters, inside the
  // first record and at later points up to the end.
  for (size_t cut = 3; cut < good.size(); cut += 11) cases.emplace_back(good.begin(), good.begin() + long(cut));
  for (size_t i = 0; i < cases.size(); ++i) {
    // A good catalogue is loaded first, so a failed load must also clear the entries and the tree
    // left from before. Starting from an empty catalogue would not show stale data.
    ASSERT_TRUE(WriteFileBytes(dir_.File("cells.cat"), good));
    CellCatalog catalog(dir_.Path());
    ASSERT_TRUE(catalog.Load());
    ASSERT_TRUE(WriteFileBytes(dir_.File("cells.cat"), cases[i]));
    EXPECT_FALSE(catalog.Load()) << i;
    EXPECT_TRUE(catalog.Entries().empty()) << i;
    std::vector<const CellEntry*> out;
    catalog.SelectCellsInView(ViewAtDenominator(10000), kPixel, &out);
    EXPECT_TRUE(out.empty());
  }
}

// A catalogue is data from outside: a name that would open a file beside or above the data folder
// (a cell or a store placed there to be picked up) is refused when the catalogue is read, and only
// that entry; the caches refuse such a name too, whoever asks.
TEST(CellCatalogNames, NamesLeavingTheDataFolderAreSkippedAndTheRestKept) {
  TempFolder root;
  const std::string data = root.File("data/");
  ASSERT_TRUE(std::filesystem::create_directories(data));
  ASSERT_TRUE(std::filesystem::create_directories(data + "sub"));
  // Real cells stand where the refused names lead. A null result further down therefore comes from
  // the name check and not from a missing file.
  for (const std::string& cell : {root.File("outside.vtc"), data + "GOOD.vtc", data + "sub/IN.vtc"}) {
    CellWriter w(1);
    IndexRecord r;
    r.objectCode = 42;
    r.primitive = 3;
    w.SetIndexRecord(0, r);
    ASSERT_TRUE(w.WriteTo(cell)) << cell;
  }
  SpatialStoreWriter store;
  ASSERT_TRUE(store.Create(root.File("outsidestore.vtd")));
  ASSERT_TRUE(store.AddLayer("layer", 100, {}));

  const std::string absolute = root.File("outside");
  std::vector<CatalogEntrySpec> entries;
  // The explicit length 5 keeps the embedded zero byte in the last name; built from the bare
  // literal, the string would end at "GO".
  for (const std::string& name : {std::string("GOOD"), std::string("../outside"), absolute, std::string("sub/IN"),
                                  std::string("..\\outside"), std::string(".."), std::string("."), std::string(),
                                  std::string("GO\0OD", 5)}) {
    entries.push_back(Entry(name, 0, 0, 10, 1, 1));
  }
  CatalogEntrySpec storeEntry = Entry("../outsidestore", 0, 0, 10, 1, 1);
  storeEntry.type = 1;
  entries.push_back(storeEntry);
  // This entry comes after all the refused ones and shows that reading goes on past them: of
  // eleven entries, GOOD and LAST remain.
  entries.push_back(Entry("LAST", 5, 5, 10, 1, 1));
  ASSERT_TRUE(WriteFileBytes(data + "cells.cat", CellCatalogBytes(entries)));

  CellCatalog catalog(data);
  ASSERT_TRUE(catalog.Load());
  std::vector<std::string> names;
  for (const auto& [name, e] : catalog.Entries()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"GOOD", "LAST"}));
  EXPECT_NE(catalog.OpenCell(*catalog.Entries().at("GOOD")), nullptr);

  // These entries are built by hand and bypass the check made while loading, so the cell cache has
  // to refuse them itself. "sub/IN" lies inside the data folder and is refused all the same,
  // because a name may not contain a folder part.
  for (const std::string& name : {std::string("../outside"), absolute, std::string("sub/IN")}) {
    CellEntry hostile;
    hostile.name = name;
    EXPECT_EQ(catalog.OpenCell(hostile), nullptr) << name;
  }
  CellEntry hostileStore;
  // Type 1 sends the request to the store files, whose cache needs the same check as the one for
  // cells.
  hostileStore.type = 1;
  hostileStore.name = "../outsidestore";
  EXPECT_EQ(OpenChartSource(catalog, hostileStore), nullptr);
  catalog.CloseSourceCache();
}

TEST_F(CellCatalogTest, DrawingOrder) {
  auto b = Entry("B", 0, 0, 5000, 50000, 3);
  auto a = Entry("A", 0, 0, 5000, 50000, 3);
  auto keyed = Entry("K", 0, 0, 5000, 900000, 1);
  keyed.orderKey = 3;
  auto coarse = Entry("C", 0, 0, 5000, 90000, 3);
  auto store = Entry("0S", 0, 0, 5000, 50000, 3);
  store.type = 1;
  auto lowLevel = Entry("Z", 0, 0, 5000, 50000, 2);
  ASSERT_TRUE(Write({b, a, keyed, coarse, store, lowLevel}));
  CellCatalog catalog(dir_.Path());
  ASSERT_TRUE(catalog.Load());
  std::vector<const CellEntry*> out;
  catalog.SelectCells(ViewAtDenominator(40000), kPixel, RectD{-100, -100, 100, 100}, &out);
  // The order key decides first, so K comes last despite its coarse scale. Next, larger
  // denominators go first: C at 90000 precedes Z although Z has the lower level. Z then precedes A
  // and B by level. Cells come before the store at equal scale and level, although "0S" sorts
  // before "A", and names settle the rest.
  EXPECT_EQ(Names(out), (std::vector<std::string>{"C", "Z", "A", "B", "0S", "K"}));
}

TEST_F(CellCatalogTest, FinerCellUnderGeneralCellIsDropped) {
  // Both centred on the equator, so k = 1 and D follows from the view scale alone.
  auto general = Entry("M", 0, 0, 50000, 50000, 3);
  auto fine = Entry("C", 1000, 0, 2500, 8000, 5);
  ASSERT_TRUE(Write({general, fine}));
  CellCatalog catalog(dir_.Path());
  ASSERT_TRUE(catalog.Load());
  std::vector<const CellEntry*> out;
  RectD all{-1e6, -1e6, 1e6, 1e6};
  // At 1:20000 the fine cell, 5000 units wide, still covers 250 mm of screen, so it is not dropped
  // for being small. The general cell that contains it is the cause, as the flagged case below
  // confirms at the same scale.
  catalog.SelectCells(ViewAtDenominator(20000), kPixel, all, &out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"M"}));
  catalog.SelectCells(ViewAtDenominator(12000), kPixel, all, &out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"M", "C"}));

  // A flagged general cell, or one not containing the fine cell, hides nothing.
  general.flag = 1;
  ASSERT_TRUE(Write({general, fine}));
  ASSERT_TRUE(catalog.Load());
  catalog.SelectCells(ViewAtDenominator(20000), kPixel, all, &out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"M", "C"}));
  general.flag = 0;
  // The right side now passes the general cell's edge at 50000, so the fine cell is no longer
  // contained and both are drawn.
  fine.x2 = 60000;
  ASSERT_TRUE(Write({general, fine}));
  ASSERT_TRUE(catalog.Load());
  catalog.SelectCells(ViewAtDenominator(20000), kPixel, all, &out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"M", "C"}));
}

TEST_F(CellCatalogTest, ScaleLimits) {
  auto limited = Entry("U", 0, 0, 50000, 50000, 2);
  // Both limits are denominators. largestScale is the highest at which U is shown and
  // smallestScale the lowest at which S is shown, so the two cells swap around 100000.
  limited.largestScale = 100000;
  auto floor = Entry("S", 0, 0, 50000, 50000, 2);
  floor.smallestScale = 100000;
  auto tiny = Entry("T", 0, 0, 100, 50000, 2);  // 200 m: under 30 mm of screen at 1:40000
  ASSERT_TRUE(Write({limited, floor, tiny}));
  CellCatalog catalog(dir_.Path());
  ASSERT_TRUE(catalog.Load());
  RectD all{-1e6, -1e6, 1e6, 1e6};
  std::vector<const CellEntry*> out;
  struct Case {
    double d;
    std::vector<std::string> names;
  };
  // At 100000.5 U is still selected, so the upper limit has a small tolerance, while 99998 is
  // already too low for S. T measures 5 mm at 1:40000 and 100 mm at 1:2000, which is why it
  // appears only in the last case.
  for (const Case& c : {Case{200000, {"S"}}, Case{100000, {"S", "U"}}, Case{100000.5, {"S", "U"}},
                        Case{99998, {"U"}}, Case{40000, {"U"}}, Case{2000, {"T", "U"}}}) {
    catalog.SelectCells(ViewAtDenominator(c.d), kPixel, all, &out);
    std::vector<std::string> names = Names(out);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << c.d;
  }
}

TEST_F(CellCatalogTest, QuadtreeQueryMatchesBruteForce) {
  // The fixed seed makes a failing query number reproducible with the same standard library.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-2e6, 2e6), size(10, 3e5);
  std::vector<CatalogEntrySpec> entries;
  for (int i = 0; i < 1500; ++i) {
    CatalogEntrySpec e = Entry("E" + std::to_string(i), pos(rng), pos(rng), size(rng), 10000, 2);
    entries.push_back(e);
  }
  // Two hundred identical boxes can never be separated by splitting a node, so a tree that split
  // on entry count alone would not stop.
  for (int i = 0; i < 200; ++i) entries.push_back(Entry("same" + std::to_string(i), 5, 5, 50, 1, 1));
  ASSERT_TRUE(Write(entries));
  CellCatalog catalog(dir_.Path());
  ASSERT_TRUE(catalog.Load());
  for (int q = 0; q < 50; ++q) {
    double x = pos(rng), y = pos(rng), s = size(rng) * 3;
    RectD r{x - s, y - s, x + s, y + s};
    // This small rectangle lies inside all the identical boxes, which reach from -45 to 55, so the
    // first query has to return every one of them.
    if (q == 0) r = RectD{0, 0, 10, 10};
    std::vector<const CellEntry*> got;
    catalog.CollectIntersecting(catalog.Root(), r, &got);
    std::vector<std::string> expected;
    for (const auto& [name, e] : catalog.Entries()) {
      // The comparisons are strict: boxes that only touch do not intersect. Here top is the
      // smaller y and bottom the larger.
      if (e->x1 < r.right && r.left < e->x2 && e->y1 < r.bottom && r.top < e->y2) expected.push_back(name);
    }
    std::vector<std::string> names = Names(got);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << q;
  }
}

TEST(ChartFileNames, ClassifyAndBaseName) {
  struct Case {
    const char* name;
    int kind;
    const char* base;
  };
  // Kinds 2 and 4 are recognised by extension and give a base name cut at the last dot. Kinds 1, 3
  // and 5 are whole fixed names and give none. Case matters, so "C1.VTC" and "Cells.cat" are kind
  // 0.
  for (const Case& c : {Case{"C1.vtc", 2, "C1"}, Case{"C1.VTC", 0, ""}, Case{"cells.cat", 1, ""},
                        Case{"global.smc", 3, ""}, Case{"global.ftb", 5, ""}, Case{"a.b.vtd", 4, "a.b"},
                        Case{".vtc", 0, ""}, Case{"readme.txt", 0, ""}, Case{"Cells.cat", 0, ""},
                        // Names unpacked from an archive made on Windows: a leading drive is part of
                        // the name, and a name with a backslash is no chart file (the catalogue
                        // could not name it); neither is ever taken for the cell after the cut.
                        Case{"C:CN123.vtc", 2, "C:CN123"}, Case{"D:a.b.vtd", 4, "D:a.b"},
                        Case{"old\\CN123.vtc", 0, ""}, Case{"C:\\charts\\CN123.vtc", 0, ""},
                        Case{"old\\cells.cat", 0, ""}, Case{"x\\global.smc", 0, ""}, Case{"old/CN123.vtd", 0, ""}}) {
    // The preset text shows whether the function clears the output when there is no base name to
    // return.
    std::string base = "stale";
    EXPECT_EQ(ClassifyChartFile(c.name, &base), c.kind) << c.name;
    EXPECT_EQ(base, c.base) << c.name;
  }
  // Unlike the classification above, this function removes folders with either slash and a leading
  // drive, so "D:name" becomes "name". A dot at the start of the name does not begin an extension,
  // so ".vtc" stays whole.
  EXPECT_EQ(FileBaseName("/data/x/a.b.vtd"), "a.b");
  EXPECT_EQ(FileBaseName("C:\\charts\\K.vtc"), "K");
  EXPECT_EQ(FileBaseName("dir/.vtc"), ".vtc");
  EXPECT_EQ(FileBaseName("D:name"), "name");
  EXPECT_EQ(FileBaseName(""), "");
}

}  // namespace
}  // namespace Vantir
