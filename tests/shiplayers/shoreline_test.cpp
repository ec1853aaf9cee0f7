// Shoreline extraction from cells (which classes, shared edges taken once, short and damaged edges
// skipped) and the shoreline cache (which cell, when it is filled, eviction, entries kept by name,
// filled by the ship layer's frames).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "shiplayers/ship_layer.h"
#include "ais/ship_store.h"
#include "ais/shoreline_cache.h"
#include "ais/shoreline_extraction.h"
#include "render/frame/chart.h"
#include "tests/shiplayers/layer_picture.h"
#include "tests/shiplayers/shore_fixture.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

using namespace ShoreTest;

std::vector<int32_t> Flat(const std::vector<std::vector<PointI>>& lines) {
  std::vector<int32_t> out;
  for (const auto& line : lines)
    for (const PointI& p : line) out.insert(out.end(), {p.x, p.y});
  return out;
}

// The largest resident set of the process so far.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class ShorelineExtraction : public ::testing::Test {
 protected:
  std::unique_ptr<ShorelineEntry> Extract(const ShoreCell& cell) {
    EXPECT_TRUE(cell.writer.WriteTo(dir.File("s1.vtc")));
    WriteCatalog(dir, {CellSpec("s1", RectD{0, 0, 1000, 1000})});
    catalog = std::make_unique<CellCatalog>(dir.Path());
    EXPECT_TRUE(catalog->Load());
    return BuildShorelines(*catalog, *catalog->Entries().at("s1"));
  }
  TempFolder dir;
  std::unique_ptr<CellCatalog> catalog;
};

TEST_F(ShorelineExtraction, TakesEveryEdgeOfTheFourClassesOnce) {
  const std::vector<PointI> coast{{0, 0}, {100, 0}, {100, 100}}, quay{{100, 100}, {0, 100}},
      pier{{5, 5}, {6, 6}, {7, 7}}, depth{{1, 2}, {3, 4}}, single{{9, 9}}, dock{{50, 50}, {60, 50}},
      pontoon{{70, 70}, {80, 80}};
  ShoreCell cell(6);
  const EdgeRef coastEdge = cell.Edge(coast), quayEdge = cell.Edge(quay), depthEdge = cell.Edge(depth),
                singleEdge = cell.Edge(single), dockEdge = cell.Edge(dock), pontoonEdge = cell.Edge(pontoon);
  EdgeRef pierEdge = cell.Edge(pier);
  pierEdge.size = 20;  // two and a half points: two are taken
  cell.Record(0, kLandAreaClass, 3, {{coastEdge, quayEdge}});
  cell.Record(1, kShorelineConstructionClass, 2, {{quayEdge, pierEdge}});  // the quay shared with the land
  cell.Record(2, 42, 2, {{depthEdge}});  // a depth contour is no shoreline
  cell.Record(3, kPontoonClass, 3, {{singleEdge}, {pontoonEdge}});  // a one-point edge is no line
  cell.Record(4, kFloatingDockClass, 2, {{dockEdge}});
  cell.writer.SetIndexRecord(5, cell.writer.IndexEntries(kFloatingDockClass, 1,  // a point dock: no edges
                                                         {IndexedEntry{1, 1, 1, 1, TestSupport::PointEntryBytes(1, 1, 0, 0)}}));
  std::unique_ptr<ShorelineEntry> entry = Extract(cell);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->partSizes, (std::vector<int32_t>{3, 2, 2, 2, 2}));
  EXPECT_EQ(entry->points, Flat({coast, quay, {{5, 5}, {6, 6}}, pontoon, dock}));
  EXPECT_EQ(entry->inUse, 0);
}

TEST_F(ShorelineExtraction, ACellWithoutShorelinesGivesAnEmptyEntry) {
  ShoreCell cell(1);
  cell.Record(0, 42, 3, {{cell.Edge({{0, 0}, {10, 10}})}});
  std::unique_ptr<ShorelineEntry> entry = Extract(cell);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->partSizes.empty());
  EXPECT_TRUE(entry->points.empty());
}

TEST_F(ShorelineExtraction, ACellThatCannotBeOpenedGivesNone) {
  WriteCatalog(dir, {CellSpec("gone", RectD{0, 0, 1000, 1000})});
  CellCatalog missing(dir.Path());
  ASSERT_TRUE(missing.Load());
  EXPECT_EQ(BuildShorelines(missing, *missing.Entries().at("gone")), nullptr);
}

TEST_F(ShorelineExtraction, DamagedEdgeReferencesAreSkippedWithoutReadingPastTheFile) {
  const std::vector<PointI> good{{1, 1}, {2, 2}}, later{{3, 3}, {4, 4}};
  ShoreCell cell(2);
  const EdgeRef goodEdge = cell.Edge(good);
  const EdgeRef laterEdge = cell.Edge(later);
  const EdgeRef huge{0, goodEdge.offset + 1, 0x7FFFFFF8};  // claims 2 GiB of points
  const EdgeRef negative{0, goodEdge.offset + 2, -16};
  const EdgeRef pastTheEnd{0, 0xFFFFFF00u, 16};
  const EdgeRef runsOver{0, laterEdge.offset + 4, 1 << 20};  // starts inside, ends 1 MiB later
  cell.Record(0, kLandAreaClass, 2, {{huge, negative, pastTheEnd, goodEdge}, {runsOver, laterEdge}});
  // A feature whose geometry record lies past the end of the file, and one far too long.
  const uint32_t end = cell.writer.Append({0, 0, 0, 0});
  cell.writer.SetIndexRecord(1, cell.writer.IndexEntries(kPontoonClass, 3, {ShoreCell::LineFeature(end + 4096, 40),
                                                                             ShoreCell::LineFeature(end, 0x7FFFFFF0)}));
  const long peakBefore = PeakResidentKb();
  std::unique_ptr<ShorelineEntry> entry = Extract(cell);
  EXPECT_LT(PeakResidentKb() - peakBefore, 64 * 1024) << "an edge size was trusted before it was checked";
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->partSizes, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(entry->points, Flat({good, later}));
}

// ---- cache ----

class ShorelineCacheTest : public TargetTest {
 protected:
  // Cells of 1 km square side by side east of the ship's first position, each with one land edge.
  void SetUp() override {
    TargetTest::SetUp();
    Mercator().Forward(kLon, kLat, &origin.x, &origin.y);
    std::vector<TestSupport::CatalogEntrySpec> specs;
    for (int i = 0; i < 4; ++i) {
      const RectD extent{origin.x + 1000.0 * i, origin.y, origin.x + 1000.0 * (i + 1), origin.y + 1000};
      ShoreCell cell(1);
      const PointI a = PointI::FromPointD(PointD{extent.left * 100 + 100, extent.top * 100 + 100});
      cell.Record(0, kLandAreaClass, 3, {{cell.Edge({a, PointI{a.x + 500, a.y}})}});
      ASSERT_TRUE(cell.writer.WriteTo(dir.File(Name(i) + ".vtc")));
      specs.push_back(CellSpec(Name(i), extent));
    }
    WriteCatalog(dir, specs);
    ASSERT_TRUE(catalog.Load());
  }
  static std::string Name(int i) { return "c" + std::to_string(i); }
  // Puts the own ship into the middle of cell i.
  void MoveInto(int i, uint8_t source = OwnShip::kSourceAis) {
    double lon, lat;
    Mercator().Inverse(origin.x + 1000.0 * i + 500, origin.y + 500, &lon, &lat);
    PlaceOwnShip(lon, lat, source);
  }
  static constexpr double kLon = 122, kLat = 30;
  PointD origin;
  TempFolder dir;
  CellCatalog catalog{dir.Path()};
  ShorelineCache cache{&catalog};
};

TEST_F(ShorelineCacheTest, OnlyAnOwnShipFromAisReportsFillsTheCache) {
  cache.Refresh();  // no own ship
  MoveInto(0, OwnShip::kSourceGps);
  cache.Refresh();
  EXPECT_EQ(cache.Size(), 0u);
  MoveInto(0, OwnShip::kSourceAis);
  cache.Refresh();
  EXPECT_TRUE(cache.Holds("c0"));
  const ShorelineEntry* entry = cache.Acquire("c0");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->partSizes, std::vector<int32_t>{2});
  cache.Release(entry);
  // Outside every cell, or without a valid position: nothing changes.
  PlaceOwnShip(kLon - 1, kLat);
  cache.Refresh();
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    OwnShip::Instance().record.lat = 91000000;
  }
  cache.Refresh();
  EXPECT_EQ(cache.Size(), 1u);
}

TEST_F(ShorelineCacheTest, EntriesAreKeptByCellNameAcrossACatalogueReload) {
  MoveInto(1);
  cache.Refresh();
  const ShorelineEntry* first = cache.Acquire("c1");
  cache.Release(first);
  cache.Refresh();  // back in a cached cell: not built again
  ASSERT_TRUE(catalog.Load());  // every catalogue entry is a new object now
  cache.Refresh();
  EXPECT_EQ(cache.Size(), 1u);
  const ShorelineEntry* again = cache.Acquire("c1");
  EXPECT_EQ(again, first);
  cache.Release(again);
}

TEST_F(ShorelineCacheTest, TheFourthCellEvictsTheOldestEntryNotInUse) {
  for (int i = 0; i < 3; ++i) {
    MoveInto(i);
    cache.Refresh();
  }
  ASSERT_EQ(cache.Size(), 3u);
  const ShorelineEntry* borrowed = cache.Acquire("c0");  // c0 becomes the newest
  MoveInto(3);
  cache.Refresh();
  EXPECT_EQ(cache.Size(), 3u);
  EXPECT_TRUE(cache.Holds("c0"));
  EXPECT_FALSE(cache.Holds("c1"));
  EXPECT_TRUE(cache.Holds("c3"));
  EXPECT_EQ(borrowed->partSizes, std::vector<int32_t>{2});
  cache.Release(borrowed);
}

TEST_F(ShorelineCacheTest, WithEveryEntryBorrowedTheCacheGrowsAndShrinksOnRelease) {
  std::vector<const ShorelineEntry*> borrowed;
  for (int i = 0; i < 3; ++i) {
    MoveInto(i);
    cache.Refresh();
    borrowed.push_back(cache.Acquire(Name(i)));
  }
  MoveInto(3);
  cache.Refresh();
  EXPECT_EQ(cache.Size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cache.Holds(Name(i)));
  cache.Release(borrowed[1]);  // c1 is now the oldest entry not in use
  EXPECT_EQ(cache.Size(), 3u);
  EXPECT_FALSE(cache.Holds("c1"));
  cache.Release(borrowed[0]);
  cache.Release(borrowed[2]);
  EXPECT_EQ(cache.Size(), 2u);  // each release trims while three or more are kept
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(ShorelineCacheTest, EveryShipLayerFrameFillsTheProcessWideCache) {
  CellCatalog& engine = CellCatalog::Instance();
  engine.SetDataFolder(dir.Path());
  ASSERT_TRUE(engine.Load());
  MoveInto(2);
  LayerTest::Picture picture(64, 64);
  Chart chart;
  ShipLayer ships(ShipStore::Instance());
  ships.Draw(picture.canvas, chart, picture.viewport);
  EXPECT_TRUE(ShorelineCache::Instance().Holds("c2"));
  ClearShipLayerCache();
  EXPECT_EQ(ShorelineCache::Instance().Size(), 0u);
  engine.Reset();
}

TEST(FindCellAt, TakesTheCellDrawnOnTop) {
  TempFolder dir;
  const RectD big{0, 0, 1000, 1000}, small{400, 400, 600, 600};
  struct Case {
    const char* name;
    std::vector<TestSupport::CatalogEntrySpec> specs;
    double x, y;
    const char* expected;
  } cases[] = {
      {"only one covers", {CellSpec("a", big), CellSpec("b", small)}, 100, 100, "a"},
      {"the more detailed scale on top", {CellSpec("a", big, 50000), CellSpec("b", small, 10000)}, 500, 500, "b"},
      {"a rank beats no rank", {CellSpec("a", big, 50000, 1), CellSpec("b", small, 10000, -1)}, 500, 500, "a"},
      {"the higher rank on top", {CellSpec("a", big, 10000, 3), CellSpec("b", small, 50000, 2)}, 500, 500, "a"},
      {"extent edges included", {CellSpec("a", big), CellSpec("b", small)}, 1000, 0, "a"},
      {"outside every cell", {CellSpec("a", big)}, 1000.001, 0, ""},
  };
  for (const Case& c : cases) {
    WriteCatalog(dir, c.specs);
    CellCatalog catalog(dir.Path());
    ASSERT_TRUE(catalog.Load());
    const std::optional<CellEntry> cell = FindCellAt(catalog, c.x, c.y);
    EXPECT_EQ(cell ? cell->name : "", c.expected) << c.name;
  }
  // Spatial layer stores are no cells.
  TestSupport::CatalogEntrySpec store = CellSpec("layer", big);
  store.type = 1;
  WriteCatalog(dir, {store});
  CellCatalog catalog(dir.Path());
  ASSERT_TRUE(catalog.Load());
  EXPECT_FALSE(FindCellAt(catalog, 500, 500).has_value());
}

}  // namespace
}  // namespace Vantir
