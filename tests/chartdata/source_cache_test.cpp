// Source cache of open spatial layer stores: least-recently-used eviction at ten stores, failed
// names remembered, and the manager's hooks that close one store or all of them.
#include "chartdata/source_cache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chartdata/cell_catalog.h"
#include "tests/chartdata/spatial_temp_folder.h"
#include "tests/support/spatial_store_writer.h"

namespace Vantir {
namespace {

// Fills a temporary folder with small stores and checks which of them SourceCache keeps open.
// WriteStore derives the file and layer names from one short name, so a test can tell that the
// right store was opened. UseList runs from the oldest use to the newest, and InUse searches it.
// The last test goes through CellCatalog and the shared cache instead of a local one.
void WriteStore(const SpatialTempFolder& dir, const std::string& name) {
  TestSupport::SpatialStoreWriter w;
  ASSERT_TRUE(w.Create(dir.File(name + ".vtd")));
  ASSERT_TRUE(w.AddLayer("layer_" + name, 100, {}));
}

bool InUse(const SourceCache& cache, const std::string& name) {
  return std::find(cache.UseList().begin(), cache.UseList().end(), name) != cache.UseList().end();
}

TEST(SourceCache, EvictsTheLeastRecentlyUsedStoreBeyondTen) {
  SpatialTempFolder dir;
  // Twelve stores are two more than the cache holds, which leaves s10 and s11 to force one
  // eviction each.
  for (int i = 0; i < 12; ++i) WriteStore(dir, "s" + std::to_string(i));
  SourceCache cache(dir.Path());  // no trailing separator given
  EXPECT_EQ(cache.DataFolder(), dir.Path() + "/");

  DataSource* first = nullptr;
  for (int i = 0; i < 10; ++i) {
    DataSource* s = cache.OpenSource("s" + std::to_string(i));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->FindLayer("layer_s" + std::to_string(i)), nullptr);
    if (i == 0) first = s;
  }
  // Touching s0 again makes s1 the oldest.
  EXPECT_EQ(cache.OpenSource("s0"), first);
  ASSERT_NE(cache.OpenSource("s10"), nullptr);
  EXPECT_EQ(cache.UseList().size(), SourceCache::kMaxOpenSources);
  EXPECT_TRUE(InUse(cache, "s0"));
  EXPECT_FALSE(InUse(cache, "s1"));
  // An evicted store loses its entry too, unlike a failed name, which keeps one.
  EXPECT_EQ(cache.EntryCount(), 10u);
  // The order before this call is s2 to s9, s0, s10. Opening s11 drops s2, so s3 comes to the
  // front.
  ASSERT_NE(cache.OpenSource("s11"), nullptr);
  EXPECT_FALSE(InUse(cache, "s2"));
  EXPECT_EQ(cache.UseList().front(), "s3");
  EXPECT_EQ(cache.UseList().back(), "s11");
  // An evicted store opens again.
  DataSource* again = cache.OpenSource("s1");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->FindLayer("layer_s1"), nullptr);
}

TEST(SourceCache, FailedNamesStayFailedUntilClosed) {
  SpatialTempFolder dir;
  SourceCache cache(dir.Path() + "/");
  EXPECT_EQ(cache.OpenSource("late"), nullptr);
  EXPECT_FALSE(cache.HasOpenSource());
  WriteStore(dir, "late");
  EXPECT_EQ(cache.OpenSource("late"), nullptr);  // not tried again
  // A failed name has an entry but no place in the use list, so it does not count as an open
  // store.
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_TRUE(cache.UseList().empty());
  // Closing a failed name succeeds because it forgets the failure, and only then is the file tried
  // again.
  EXPECT_TRUE(cache.CloseSource("late"));
  EXPECT_FALSE(cache.CloseSource("late"));
  ASSERT_NE(cache.OpenSource("late"), nullptr);
  EXPECT_TRUE(cache.HasOpenSource());
  cache.CloseAll();
  EXPECT_EQ(cache.EntryCount(), 0u);
  EXPECT_FALSE(cache.HasOpenSource());
}

TEST(SourceCache, ManagerCreatesItOnFirstUseAndClosesItThroughItsHooks) {
  SpatialTempFolder dir;
  WriteStore(dir, "harbour");
  CellCatalog catalog(dir.Path());
  // The current cache is shared by the whole process, so it is closed first to start from a known
  // state.
  catalog.CloseSourceCache();
  EXPECT_EQ(CurrentSourceCache(), nullptr);

  CellEntry entry;
  entry.type = 1;
  entry.name = "harbour";
  DataSource* store = OpenChartSource(catalog, entry);
  ASSERT_NE(store, nullptr);
  ASSERT_NE(CurrentSourceCache(), nullptr);
  EXPECT_EQ(OpenChartSource(catalog, entry), store);

  SourceCacheHooks hooks = CurrentSourceCacheHooks();
  ASSERT_TRUE(hooks.hasOpenSource && hooks.closeSource && hooks.closeAll);
  EXPECT_TRUE(hooks.hasOpenSource());
  EXPECT_TRUE(hooks.closeSource("harbour"));
  EXPECT_FALSE(hooks.hasOpenSource());
  EXPECT_FALSE(hooks.closeSource("harbour"));

  ASSERT_NE(OpenChartSource(catalog, entry), nullptr);
  catalog.CloseSourceCache();
  EXPECT_EQ(CurrentSourceCache(), nullptr);
  // The hooks can still be called when no cache exists, and then report nothing open.
  EXPECT_FALSE(CurrentSourceCacheHooks().hasOpenSource());
}

}  // namespace
}  // namespace Vantir
