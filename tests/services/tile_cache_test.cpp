// The tile caches: the stored value's reader against damaged values, the memory put order and
// push-outs, the disk level's write-back, reload, trimming to its row capacity, restart and
// removal, and keys that carry SQL quote characters.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/sqlite_base.h"
#include "services/tile_memory_cache.h"
#include "services/tile_value.h"

namespace Vantir {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Key(int i) { return "12/" + std::to_string(i) + "/7"; }

class TileDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane_tiles_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "road.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Rows really in the file, read through a connection of its own.
  int64_t RowsOnDisk() const {
    SqliteBase db;
    if (!db.OpenConfig(path_)) return -1;
    sqlite3_stmt* stmt = db.Prepare("SELECT COUNT(*) FROM config");
    int64_t n = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
  }
  bool OnDisk(const std::string& key) const {
    SqliteBase db;
    bool has = false;
    return db.OpenConfig(path_) && db.HasConfigValue(key, &has) && has;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST(TileValue, RoundTripsEveryField) {
  TileCacheEntry in;
  in.expiry = 1767225600;
  in.lastModified = -1;
  in.etag = "\"abc-123\"";
  in.image = {0x89, 'P', 'N', 'G', 0, 1, 2};
  TileCacheEntry out;
  ASSERT_TRUE(DecodeTileValue(EncodeTileValue(in), out));
  EXPECT_EQ(out.expiry, in.expiry);
  EXPECT_EQ(out.lastModified, -1);
  EXPECT_EQ(out.etag, in.etag);
  EXPECT_EQ(out.image, in.image);
}

TEST(TileValue, DamagedValuesDoNotLoadAndLeaveTheEntryAlone) {
  TileCacheEntry tagged;
  tagged.expiry = 5;
  tagged.lastModified = 6;
  tagged.etag = "etag";
  const std::vector<uint8_t> good = EncodeTileValue(tagged);
  ASSERT_EQ(good.size(), kTileValueHeaderBytes + 4);

  struct Case {
    const char* name;
    std::vector<uint8_t> value;
  };
  const std::vector<Case> damaged = {
      {"empty", {}},
      {"17 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 17)},
      {"tag runs past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
  };
  for (const Case& c : damaged) {
    TileCacheEntry entry;
    entry.etag = "kept";
    EXPECT_FALSE(DecodeTileValue(c.value, entry)) << c.name;
    EXPECT_EQ(entry.etag, "kept") << c.name;
  }

  // Exactly the header: loads, no tag, no image (a tile known to be empty).
  std::vector<uint8_t> bare(good.begin(), good.begin() + 16);
  bare.push_back(0);
  bare.push_back(0);
  TileCacheEntry entry;
  ASSERT_TRUE(DecodeTileValue(bare, entry));
  EXPECT_EQ(entry.expiry, 5);
  EXPECT_EQ(entry.lastModified, 6);
  EXPECT_TRUE(entry.etag.empty());
  EXPECT_TRUE(entry.image.empty());
}

TEST(TileMemoryCache, PushesOutHalfTheLimitInPutOrderNotUseOrder) {
  TileMemoryCache cache;
  ASSERT_EQ(cache.Limit(), 500);
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(cache.Put(Key(i), Bytes("v" + std::to_string(i)), true));
  // Reading the first tile many times does not save it.
  for (int n = 0; n < 1000; ++n) ASSERT_NE(cache.Find(Key(0)), nullptr);
  ASSERT_EQ(cache.Size(), 500u);

  ASSERT_TRUE(cache.Put(Key(500), Bytes("v500"), true));
  EXPECT_EQ(cache.Size(), 251u);
  EXPECT_EQ(cache.Find(Key(0)), nullptr);
  EXPECT_EQ(cache.Find(Key(249)), nullptr);
  ASSERT_NE(cache.Find(Key(250)), nullptr);
  EXPECT_EQ(cache.Find(Key(250))->value, Bytes("v250"));
  EXPECT_EQ(cache.Order().front(), Key(250));
  EXPECT_EQ(cache.Order().back(), Key(500));
}

TEST(TileMemoryCache, ReplacingAKeyMakesItNewestAndEmptyValuesAreRefused) {
  TileMemoryCache cache;
  cache.SetLimit(3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Put(Key(i), Bytes("old"), true));
  ASSERT_TRUE(cache.Put(Key(0), Bytes("new"), false));
  EXPECT_EQ(cache.Size(), 3u);
  EXPECT_EQ(cache.Order().back(), Key(0));
  EXPECT_EQ(cache.Find(Key(0))->value, Bytes("new"));
  EXPECT_FALSE(cache.Find(Key(0))->dirty);

  EXPECT_FALSE(cache.Put(Key(9), {}, true));
  EXPECT_EQ(cache.Find(Key(9)), nullptr);

  // The fourth key pushes out one (half of 3 rounds down to 1): the oldest put, now Key(1).
  ASSERT_TRUE(cache.Put(Key(3), Bytes("x"), true));
  EXPECT_EQ(cache.Find(Key(1)), nullptr);
  EXPECT_NE(cache.Find(Key(0)), nullptr);

  EXPECT_TRUE(cache.Remove(Key(0), true));
  EXPECT_FALSE(cache.Remove(Key(0), true));
}

TEST_F(TileDiskTest, OpenChecksTheCapacityAgainstTheMemoryLimit) {
  TileMemoryCache cache;
  EXPECT_FALSE(cache.Open(path_, 999));
  EXPECT_EQ(cache.Disk(), nullptr);

  // Capacity 0: memory only, and a tile pushed out is simply gone.
  ASSERT_TRUE(cache.Open(path_, 0));
  EXPECT_EQ(cache.Disk(), nullptr);
  cache.SetLimit(1);
  ASSERT_TRUE(cache.Put(Key(1), Bytes("a"), true));
  ASSERT_TRUE(cache.Put(Key(2), Bytes("b"), true));
  std::vector<uint8_t> value;
  EXPECT_FALSE(cache.Load(Key(1), value));
  EXPECT_TRUE(cache.Load(Key(2), value));

  TileMemoryCache fresh;
  ASSERT_TRUE(fresh.Open(path_, 1000));
  ASSERT_NE(fresh.Disk(), nullptr);
  EXPECT_EQ(fresh.Disk()->RowCount(), 0);
  EXPECT_EQ(fresh.Disk()->MaxRows(), 1000);
}

TEST_F(TileDiskTest, PushedOutTilesReloadFromDiskAsNewestCleanEntries) {
  TileMemoryCache cache;
  cache.SetLimit(4);
  ASSERT_TRUE(cache.Open(path_, 100));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(cache.Put(Key(i), Bytes("tile" + std::to_string(i)), true));
  // Two of five left memory for the disk.
  EXPECT_EQ(cache.Size(), 3u);
  EXPECT_EQ(cache.Disk()->RowCount(), 2);
  EXPECT_EQ(RowsOnDisk(), 2);
  EXPECT_EQ(cache.Find(Key(0)), nullptr);

  std::vector<uint8_t> value;
  ASSERT_TRUE(cache.Load(Key(0), value));
  EXPECT_EQ(value, Bytes("tile0"));
  EXPECT_EQ(cache.Order().back(), Key(0));
  EXPECT_FALSE(cache.Find(Key(0))->dirty);
  EXPECT_FALSE(cache.Load(Key(77), value));
}

TEST_F(TileDiskTest, TrimKeepsTheDiskAtItsRowCapacityAndARestartCountsTheRows) {
  {
    TileMemoryCache cache;
    cache.SetLimit(4);
    ASSERT_TRUE(cache.Open(path_, 8));
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(cache.Put(Key(i), Bytes("t" + std::to_string(i)), true));
      ASSERT_LE(RowsOnDisk(), 8) << "after put " << i;
      ASSERT_EQ(cache.Disk()->RowCount(), RowsOnDisk()) << "after put " << i;
    }
    cache.Close();  // writes the dirty memory back, still within the capacity
    EXPECT_EQ(RowsOnDisk(), 8);
  }
  // The newest tiles were in memory at close and must have survived it.
  TileMemoryCache again;
  again.SetLimit(4);
  ASSERT_TRUE(again.Open(path_, 8));
  EXPECT_EQ(again.Disk()->RowCount(), 8);
  std::vector<uint8_t> value;
  ASSERT_TRUE(again.Load(Key(39), value));
  EXPECT_EQ(value, Bytes("t39"));

  // A lower capacity on the same file trims at once.
  ASSERT_TRUE(again.Open(path_, 8));
  again.SetLimit(2);
  ASSERT_TRUE(again.Open(path_, 5));
  EXPECT_EQ(RowsOnDisk(), 5);
  EXPECT_EQ(again.Disk()->RowCount(), 5);
}

TEST_F(TileDiskTest, RemoveLowersTheRowCountOnlyByRowsReallyDeleted) {
  TileMemoryCache cache;
  cache.SetLimit(2);
  ASSERT_TRUE(cache.Open(path_, 10));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Put(Key(i), Bytes("t"), true));
  ASSERT_EQ(cache.Disk()->RowCount(), 1);
  ASSERT_TRUE(OnDisk(Key(0)));

  EXPECT_TRUE(cache.Remove(Key(55), false));  // on neither level
  EXPECT_EQ(cache.Disk()->RowCount(), 1);
  EXPECT_TRUE(cache.Remove(Key(2), false));  // in memory only
  EXPECT_EQ(cache.Find(Key(2)), nullptr);
  EXPECT_EQ(cache.Disk()->RowCount(), 1);
  EXPECT_TRUE(cache.Remove(Key(0), false));  // on disk
  EXPECT_FALSE(OnDisk(Key(0)));
  EXPECT_EQ(cache.Disk()->RowCount(), 0);
  EXPECT_EQ(RowsOnDisk(), 0);
}

TEST_F(TileDiskTest, KeysWithQuotesAreStoredTrimmedAndRemovedIntact) {
  const std::string quoted = "1/2'); DROP TABLE config; --/\"3\"";
  TileMemoryCache cache;
  cache.SetLimit(2);
  ASSERT_TRUE(cache.Open(path_, 4));
  ASSERT_TRUE(cache.Put(quoted, Bytes("q"), true));
  ASSERT_TRUE(cache.Put(Key(1), Bytes("a"), true));
  ASSERT_TRUE(cache.Put(Key(2), Bytes("b"), true));  // pushes the quoted key to disk
  ASSERT_TRUE(OnDisk(quoted));

  std::vector<uint8_t> value;
  ASSERT_TRUE(cache.Load(quoted, value));  // back in memory, newest
  EXPECT_EQ(value, Bytes("q"));
  const int64_t rows = cache.Disk()->RowCount();
  EXPECT_TRUE(cache.Remove(quoted, false));
  EXPECT_FALSE(OnDisk(quoted));
  EXPECT_EQ(cache.Disk()->RowCount(), rows - 1);

  // A full disk, then a push-out while the quoted key sits in memory: the trim must still run.
  for (int i = 3; i < 10; ++i) ASSERT_TRUE(cache.Put(Key(i), Bytes("t"), true));
  ASSERT_EQ(RowsOnDisk(), 4);
  ASSERT_TRUE(cache.Put(quoted, Bytes("q2"), true));
  ASSERT_TRUE(cache.Put(Key(10), Bytes("t"), true));
  ASSERT_NE(cache.Find(quoted), nullptr);
  EXPECT_EQ(RowsOnDisk(), 4);
  EXPECT_EQ(cache.Disk()->RowCount(), 4);
}

TEST_F(TileDiskTest, DeleteFileNeedsAPathAndRemovesTheFile) {
  TileMemoryCache none;
  EXPECT_FALSE(none.DeleteFile());

  TileMemoryCache cache;
  cache.SetLimit(1);
  ASSERT_TRUE(cache.Open(path_, 2));
  ASSERT_TRUE(std::filesystem::exists(path_));
  EXPECT_TRUE(cache.DeleteFile());
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(cache.Disk(), nullptr);
  EXPECT_FALSE(cache.DeleteFile());
}

}  // namespace
}  // namespace Vantir
