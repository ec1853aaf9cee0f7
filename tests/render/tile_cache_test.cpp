// Tile cache: the three kinds of entry, encodings and their round trips, damaged blobs, the
// trimming budgets and the order in which levels lose their tiles; and the small-block pool.
#include "render/tiles/tile_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace Vantir {
namespace {

// Stores generated tiles through StoreTile, reads them back with DecodeTile or DecodeTileWindow,
// and checks the pixels, the kind of entry and the cache's counters. A fixture starts the
// small-block pool, configures the cache with a sea-coloured background, and empties the cache
// before the pool shuts down. The eviction tests derive from it: they overfill levels with cheap
// entries first, since trimming waits for the call to Evict, then look at which levels and keys
// are left. The pool tests stand apart, each with a pool of its own whose free blocks and heap
// bytes they count.
constexpr Color kSea{200, 220, 240, 255};

// Blue goes into the lowest byte and alpha into the highest, so on a little-endian machine the
// bytes lie in memory as B, G, R, A. kSea becomes 0xFFC8DCF0.
uint32_t Bgra(Color c) { return uint32_t{c.b} | uint32_t{c.g} << 8 | uint32_t{c.r} << 16 | uint32_t{c.a} << 24; }

struct Tile {
  // Rows have no padding: a tile of 32 has rows of 32 * 4 = 128 bytes, which is the stride the
  // fixture configures.
  explicit Tile(int size) : w(size), px(static_cast<size_t>(size) * size) {}
  void Fill(uint32_t v) { std::fill(px.begin(), px.end(), v); }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(px.data()); }
  int w;
  std::vector<uint32_t> px;
};

// A chart-like tile: sea with a land blob and a few depth contours (few colours, long runs).
Tile ChartTile(int size, uint32_t seed) {
  Tile t(size);
  t.Fill(Bgra(kSea));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The land's centre is at x = seed % size on the middle row, so seeds below `size` each give
      // a different tile. Size 32 and seed 5 put it at (5, 16).
      const int dx = x - static_cast<int>(seed % size), dy = y - size / 2;
      // Squared distance from the centre. At size 32 land is d < 64, a radius of 8, and d / 128 %
      // 7 is 0 for d up to 127 and again from 896 to 1023, so the first contour lies right against
      // the land.
      const int d = dx * dx + dy * dy;
      if (d < size * size / 16) t.px[y * size + x] = 0xFFE0C890;
      else if (d / (size * 4) % 7 == 0) t.px[y * size + x] = 0xFF506070;
    }
  return t;
}

// A tile of many colours (a photograph-like gradient): more than 64 colours.
Tile NoisyTile(int size, uint32_t seed, bool compressible) {
  Tile t(size);
  std::mt19937 rng(seed);
  // At size 32 the compressible form makes 256 groups of 4 equal pixels, which the modulo cuts to
  // 200 colours: too many for a palette, yet repetitive enough for LZ4. The other form is random
  // in its three colour bytes.
  for (int i = 0; i < size * size; ++i)
    t.px[i] = compressible ? 0xFF000000u | static_cast<uint32_t>((i / 4) % 200) : rng() | 0xFF000000u;
  return t;
}

class TileCacheTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so the tests can rely on a
  // configured cache.
  void SetUp() override {
    SmallBlockPool::Start();
    ASSERT_TRUE(cache.Configure(TileFormat{32, 32, 4, 128}, kSea));
  }
  // gtest destroys the fixture, and the cache in it, only after TearDown; the cache has to be
  // emptied while the pool is still running.
  void TearDown() override {
    cache.Clear();
    SmallBlockPool::Shutdown();
  }
  TileCache cache;
};

TEST_F(TileCacheTest, BackgroundSolidAndBlobEntries) {
  // The second argument decides what happens to a missing level: true creates it, false returns
  // null.
  TileStore* store = cache.GetStore(TileCache::LevelKey(0, 1024), true);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(cache.GetStore(TileCache::LevelKey(0, 1024), false), store);
  EXPECT_EQ(cache.GetStore(TileCache::LevelKey(1, 1024), false), nullptr);

  Tile sea(32);
  sea.Fill(Bgra(kSea));
  EXPECT_TRUE(cache.StoreTile(store, 1, sea.Bytes()));
  Tile red(32);
  red.Fill(0xFFFF0000);
  EXPECT_TRUE(cache.StoreTile(store, 2, red.Bytes()));
  Tile chart = ChartTile(32, 5);
  // StoreTile takes a writable pointer, so the expected pixels are copied beforehand and the
  // buffer is not relied on after the call.
  const Tile chartCopy = chart;
  EXPECT_TRUE(cache.StoreTile(store, 3, chart.Bytes()));
  EXPECT_EQ(cache.BackgroundCount(), 1);
  EXPECT_EQ(cache.SolidCount(), 1);
  EXPECT_EQ(cache.BlobCount(), 1);

  Tile out(32);
  // The marker value shows whether the decoder wrote anything. On a background hit it must still
  // be there, which leaves painting the background to the caller.
  out.Fill(0x12345678);
  EXPECT_EQ(cache.DecodeTile(store, 1, out.Bytes()), TileCache::kBackground);
  EXPECT_EQ(out.px[0], 0x12345678u) << "background leaves the pixels untouched";
  EXPECT_EQ(cache.DecodeTile(store, 2, out.Bytes()), TileCache::kSolid);
  EXPECT_EQ(out.px[0], 0xFFFF0000u);
  EXPECT_EQ(out.px[32 * 32 - 1], 0xFFFF0000u);
  EXPECT_EQ(cache.DecodeTile(store, 3, out.Bytes()), TileCache::kDecoded);
  EXPECT_EQ(out.px, chartCopy.px);
  // Key 4 was never stored, and a null store is what GetStore returns for a missing level. Both
  // count as an ordinary miss, so a caller need not test the store first.
  EXPECT_EQ(cache.DecodeTile(store, 4, out.Bytes()), TileCache::kNotCached);
  EXPECT_EQ(cache.DecodeTile(nullptr, 3, out.Bytes()), TileCache::kNotCached);

  const TileStore::Entry e = store->Find(3);
  ASSERT_EQ(e.kind, TileStore::kBlob);
  EXPECT_EQ(e.blob->Encoding(), TileBlob::kLz4Palette);
}

TEST_F(TileCacheTest, SameKeyTwiceKeepsTheFirstEntry) {
  TileStore* store = cache.GetStore(7, true);
  Tile a = ChartTile(32, 1), b = ChartTile(32, 9);
  const Tile aCopy = a;
  EXPECT_TRUE(cache.StoreTile(store, 10, a.Bytes()));
  // A key already present makes StoreTile return false, with the stored pixels and the counters
  // unchanged. New content for a key cannot be put in this way.
  EXPECT_FALSE(cache.StoreTile(store, 10, b.Bytes()));
  Tile red(32);
  red.Fill(0xFFFF0000);
  EXPECT_TRUE(cache.StoreTile(store, 11, red.Bytes()));
  red.Fill(0xFF00FF00);
  EXPECT_FALSE(cache.StoreTile(store, 11, red.Bytes()));
  Tile sea(32);
  sea.Fill(Bgra(kSea));
  EXPECT_TRUE(cache.StoreTile(store, 12, sea.Bytes()));
  // Filled again because the first call had write access to the buffer; the second must offer a
  // true background tile.
  sea.Fill(Bgra(kSea));
  EXPECT_FALSE(cache.StoreTile(store, 12, sea.Bytes()));
  EXPECT_EQ(cache.BlobCount(), 1);
  EXPECT_EQ(cache.SolidCount(), 1);
  EXPECT_EQ(cache.BackgroundCount(), 1);

  Tile out(32);
  ASSERT_EQ(cache.DecodeTile(store, 10, out.Bytes()), TileCache::kDecoded);
  EXPECT_EQ(out.px, aCopy.px);
  ASSERT_EQ(cache.DecodeTile(store, 11, out.Bytes()), TileCache::kSolid);
  EXPECT_EQ(out.px[0], 0xFFFF0000u);
}

TEST_F(TileCacheTest, ManyColourTilesUseLz4OrRawAndRoundTrip) {
  TileStore* store = cache.GetStore(7, true);
  for (bool compressible : {true, false}) {
    Tile t = NoisyTile(32, 3, compressible);
    const Tile copy = t;
    const uint64_t key = compressible ? 1 : 2;
    ASSERT_TRUE(cache.StoreTile(store, key, t.Bytes()));
    const TileStore::Entry e = store->Find(key);
    ASSERT_EQ(e.kind, TileStore::kBlob);
    // Over 64 colours rule out a palette for both tiles. LZ4 is kept where it shrinks the pixels,
    // and the raw bytes are kept where it does not.
    EXPECT_EQ(e.blob->Encoding(), compressible ? TileBlob::kLz4Raw : TileBlob::kRaw);
    Tile out(32);
    ASSERT_EQ(cache.DecodeTile(store, key, out.Bytes()), TileCache::kDecoded);
    EXPECT_EQ(out.px, copy.px);
    // The first rows alone: those are the tile's, whatever the rows after them hold.
    for (int32_t rows : {0, 1, 9, 31}) {
      Tile part(32);
      // Only the rows asked for are compared, for example 9 * 32 = 288 pixels for 9 rows. Asking
      // for 0 rows of a good blob still reports kDecoded.
      part.Fill(0x12345678);
      ASSERT_EQ(cache.DecodeTile(store, key, part.Bytes(), rows), TileCache::kDecoded) << rows << " rows";
      EXPECT_TRUE(std::equal(part.px.begin(), part.px.begin() + rows * 32, copy.px.begin())) << rows << " rows";
    }
  }
  // A small palette tile whose stream LZ4 does not shrink stays a plain palette stream.
  Tile few(32);
  std::mt19937 rng(5);
  // At most 60 colours fit the palette, but neighbouring pixels seldom match, so the runs are
  // nearly all one pixel long and leave LZ4 little to find.
  for (int i = 0; i < 32 * 32; ++i) few.px[i] = 0xFF000000u | (rng() % 60);
  const Tile fewCopy = few;
  ASSERT_TRUE(cache.StoreTile(store, 3, few.Bytes()));
  EXPECT_EQ(store->Find(3).blob->Encoding(), TileBlob::kPalette);
  Tile out(32);
  ASSERT_EQ(cache.DecodeTile(store, 3, out.Bytes()), TileCache::kDecoded);
  EXPECT_EQ(out.px, fewCopy.px);
}

TEST_F(TileCacheTest, DamagedBlobIsErasedAndReportedNotCached) {
  TileStore* store = cache.GetStore(7, true);
  Tile chart = ChartTile(32, 4);
  ASSERT_TRUE(cache.StoreTile(store, 1, chart.Bytes()));
  Tile noisy = NoisyTile(32, 3, true);
  ASSERT_TRUE(cache.StoreTile(store, 2, noisy.Bytes()));
  ASSERT_EQ(cache.BlobCount(), 2);
  for (uint64_t key : {1, 2}) {
    // This pointer is good only until the failing decode erases the entry, so the check after it
    // calls Find again.
    TileBlob* blob = store->Find(key).blob;
    for (uint32_t i = 0; i < blob->Length(); ++i) blob->data[i] = 0xFF;  // garbage LZ4 stream
    Tile out(32);
    // Damage in the rows asked for is found as well when only some rows are.
    EXPECT_EQ(cache.DecodeTile(store, key, out.Bytes(), key == 2 ? 4 : 32), TileCache::kNotCached);
    EXPECT_EQ(store->Find(key).kind, TileStore::kNone);
  }
  EXPECT_EQ(cache.BlobCount(), 0);
}

// A window of each kind of tile written in mapped colours: the tile decoded whole, cropped and
// mapped; nothing for a background tile; a tile kept as pixels, or one whose colours the map
// refuses, left to DecodeTile; a damaged one erased.
TEST_F(TileCacheTest, AWindowOfATileIsWrittenInMappedColours) {
  TileStore* store = cache.GetStore(7, true);
  // Background, solid, LZ4 palette, plain palette, LZ4 pixels.
  std::vector<Tile> tiles(2, Tile(32));
  tiles[0].Fill(Bgra(kSea));
  tiles[1].Fill(0xFFFF0000);
  tiles.push_back(ChartTile(32, 5));
  tiles.push_back(Tile(32));
  std::mt19937 rng(5);
  for (uint32_t& p : tiles.back().px) p = 0xFF000000u | (rng() % 60);
  tiles.push_back(NoisyTile(32, 3, true));
  for (size_t k = 0; k < tiles.size(); ++k) ASSERT_TRUE(cache.StoreTile(store, k + 1, tiles[k].Bytes()));
  ASSERT_EQ(store->Find(3).blob->Encoding(), TileBlob::kLz4Palette);
  ASSERT_EQ(store->Find(4).blob->Encoding(), TileBlob::kPalette);

  int maps = 0;
  // The map receives the tile's colours rather than its pixels, changes them in place and returns
  // whether it accepts them. Counting its calls tells one call per tile from one per row or pixel.
  const TileCache::ColourMap invert = [&](uint32_t* colours, int n) {
    ++maps;
    for (int i = 0; i < n; ++i) colours[i] = ~colours[i];
    return true;
  };
  // Right and bottom are exclusive, so the window is 27 x 12 pixels; the 40 x 20 output leaves a
  // margin on every side to catch stray writes.
  const RectI window{3, 5, 30, 17};
  const int32_t stride = 40 * 4;
  for (uint64_t key : {2, 3, 4}) {
    Tile whole(32);
    ASSERT_NE(cache.DecodeTile(store, key, whole.Bytes()), TileCache::kNotCached);
    std::vector<uint32_t> out(40 * 20, 0x12345678u);
    const int before = maps;
    EXPECT_EQ(cache.DecodeTileWindow(store, key, window, invert, reinterpret_cast<uint8_t*>(out.data() + 40 + 1), stride),
              key == 2 ? TileCache::kSolid : TileCache::kDecoded);
    EXPECT_EQ(maps, before + 1) << "the colours are mapped once for the tile";
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        // Undoes the offset of one row and one pixel in the output pointer: output (1, 1) is tile
        // (3, 5) and output (27, 12) is tile (29, 16), the last one inside. Column 28 maps to 30,
        // which is outside and must keep the marker.
        const int tx = window.left + x - 1, ty = window.top + y - 1;
        const bool inside = tx >= window.left && tx < window.right && ty >= window.top && ty < window.bottom;
        ASSERT_EQ(out[y * 40 + x], inside ? ~whole.px[ty * 32 + tx] : 0x12345678u) << "tile " << key << " at " << x << ", " << y;
      }
    }
  }
  // The next four calls must leave this buffer alone, so that a caller told kPixelsOnly can still
  // draw the tile by way of DecodeTile.
  std::vector<uint32_t> out(40 * 20, 0x12345678u);
  uint8_t* at = reinterpret_cast<uint8_t*>(out.data());
  EXPECT_EQ(cache.DecodeTileWindow(store, 1, window, invert, at, stride), TileCache::kBackground);
  EXPECT_EQ(cache.DecodeTileWindow(store, 5, window, invert, at, stride), TileCache::kPixelsOnly);
  EXPECT_EQ(cache.DecodeTileWindow(store, 4, window, [](uint32_t*, int) { return false; }, at, stride),
            TileCache::kPixelsOnly);
  EXPECT_EQ(cache.DecodeTileWindow(store, 9, window, invert, at, stride), TileCache::kNotCached);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint32_t p) { return p == 0x12345678u; }));
  // A window not within the tile erases nothing.
  EXPECT_EQ(cache.DecodeTileWindow(store, 4, RectI{0, 0, 33, 1}, invert, at, stride), TileCache::kNotCached);
  // The right edge of 33 exceeded the tile's 32, a bad request rather than a bad blob. kNotCached
  // alone therefore does not prove that the key is gone.
  EXPECT_EQ(store->Find(4).kind, TileStore::kBlob);

  // Damaged: erased, as DecodeTile erases it.
  for (uint64_t key : {3, 4}) {
    TileBlob* blob = store->Find(key).blob;
    // In the plain palette stream this also turns the last byte, the colour count, into 255,
    // beyond the limit of 64.
    for (uint32_t i = 0; i < blob->Length(); ++i) blob->data[i] = 0xFF;
    EXPECT_EQ(cache.DecodeTileWindow(store, key, window, invert, at, stride), TileCache::kNotCached);
    EXPECT_EQ(store->Find(key).kind, TileStore::kNone);
  }
}

TEST_F(TileCacheTest, ClearKeepsFormatAndBackground) {
  TileStore* store = cache.GetStore(7, true);
  Tile sea(32);
  sea.Fill(Bgra(kSea));
  ASSERT_TRUE(cache.StoreTile(store, 1, sea.Bytes()));
  cache.Clear();
  EXPECT_EQ(cache.LevelCount(), 0);
  EXPECT_EQ(cache.BackgroundCount(), 0);
  // Clear drops the levels themselves, so the earlier pointer must not be used again and the store
  // is fetched anew.
  store = cache.GetStore(7, true);
  sea.Fill(Bgra(kSea));
  // No Configure call comes between, so counting this tile as background shows that both the
  // format and the background colour outlived Clear.
  EXPECT_TRUE(cache.StoreTile(store, 1, sea.Bytes()));
  EXPECT_EQ(cache.BackgroundCount(), 1);
  // Reconfiguring with another background clears; the same configuration does not.
  EXPECT_TRUE(cache.Configure(TileFormat{32, 32, 4, 128}, kSea));
  EXPECT_EQ(cache.BackgroundCount(), 1);
  // A background entry carries no colour of its own, so after a change of background it would
  // stand for the wrong one.
  EXPECT_TRUE(cache.Configure(TileFormat{32, 32, 4, 128}, Color{0, 0, 0, 255}));
  EXPECT_EQ(cache.BackgroundCount(), 0);
  EXPECT_FALSE(cache.Configure(TileFormat{0, 32, 4, 128}, kSea));
}

TEST(TileCacheBudget, BlobBudgetsOfTheTwoTileSizes) {
  TileCache cache;
  ASSERT_TRUE(cache.Configure(TileFormat{256, 256, 4, 1024}, kSea));
  // The budget counts tiles but follows their raw size: 2731 tiles of 256 KiB and 171 tiles of 4
  // MiB both come to about 683 MiB. Sixteen times the bytes per tile gives a sixteenth of the
  // tiles.
  EXPECT_EQ(cache.BlobBudget(), 2731);
  ASSERT_TRUE(cache.Configure(TileFormat{1024, 1024, 4, 4096}, kSea));
  EXPECT_EQ(cache.BlobBudget(), 171);
}

// Levels filled with solid tiles (cheap entries) to exercise the trimming order; the solid budget
// is 2048, so levels of 1000 entries each overflow it.
class TileCacheEvictTest : public TileCacheTest {
 protected:
  // Keys run from firstKey and must be new to the level, or StoreTile returns false and the
  // assertion fails. A fatal assertion leaves only this helper, not the test that called it.
  void FillSolids(uint64_t level, int count, uint64_t firstKey = 0) {
    TileStore* s = cache.GetStore(level, true);
    Tile t(32);
    for (int i = 0; i < count; ++i) {
      // Starting from 1 on an opaque black base gives each tile its own colour, and none is the
      // sea colour, which would be counted as background instead.
      t.Fill(0xFF000000u | static_cast<uint32_t>(i + 1));
      ASSERT_TRUE(cache.StoreTile(s, firstKey + i, t.Bytes()));
    }
  }
  int SolidsOf(uint64_t level) {
    // Looks the level up without creating it, so counting does not bring back a level that Evict
    // removed. A missing level and one without solids both give 0.
    TileStore* s = cache.GetStore(level, false);
    return s && s->solids ? static_cast<int>(s->solids->size()) : 0;
  }
};

TEST_F(TileCacheEvictTest, FarthestScaleGoesFirst) {
  const uint64_t l1024 = TileCache::LevelKey(0, 1024), l2048 = TileCache::LevelKey(0, 2048),
                 l65536 = TileCache::LevelKey(0, 65536);
  FillSolids(l1024, 1000);
  FillSolids(l2048, 1000);
  FillSolids(l65536, 1000);
  // 3000 solids exceed 2048. Dropping the level at ratio 32 leaves 2000, which fits, so the level
  // at ratio 2 is not touched.
  cache.Evict(l2048, {});
  EXPECT_EQ(SolidsOf(l65536), 0) << "ratio 32 goes before ratio 2";
  EXPECT_EQ(SolidsOf(l1024), 1000);
  EXPECT_EQ(SolidsOf(l2048), 1000);
  EXPECT_EQ(cache.GetStore(l65536, false), nullptr) << "emptied level removed";
  EXPECT_EQ(cache.SolidCount(), 2000);
}

TEST_F(TileCacheEvictTest, FarthestRotationGoesFirstAtEqualScale) {
  const uint64_t plan = TileCache::LevelKey(0, 4096), r1000 = TileCache::LevelKey(1000, 4096),
                 r30000 = TileCache::LevelKey(30000, 4096);
  FillSolids(plan, 100);
  FillSolids(r1000, 1000);
  FillSolids(r30000, 1000);
  // The total of 2100 is only 52 over the budget, yet the farthest level goes whole, leaving 1100:
  // other levels are not trimmed tile by tile.
  cache.Evict(plan, {});
  EXPECT_EQ(SolidsOf(r30000), 0);
  EXPECT_EQ(SolidsOf(r1000), 1000);
  EXPECT_EQ(SolidsOf(plan), 100);
}

TEST_F(TileCacheEvictTest, PlanTilesSurviveEvenBeyondTheBudget) {
  const uint64_t plan = TileCache::LevelKey(0, 4096), other = TileCache::LevelKey(0, 8192);
  FillSolids(other, 500);
  FillSolids(plan, 3000);
  std::vector<uint64_t> keys;
  for (uint64_t k = 0; k < 2500; ++k) keys.push_back(k);
  // Budget = max(2500, 2048) = 2500: the other level goes whole, then the plan's level loses only
  // what is not planned.
  cache.Evict(plan, keys);
  EXPECT_EQ(SolidsOf(other), 0);
  EXPECT_EQ(SolidsOf(plan), 2500);
  TileStore* s = cache.GetStore(plan, false);
  for (uint64_t k : {0ull, 1234ull, 2499ull}) EXPECT_EQ(s->Find(k).kind, TileStore::kSolid);
  // Key 2500 is the first one outside the plan, so it is among the 500 that the plan's own level
  // loses.
  EXPECT_EQ(s->Find(2500).kind, TileStore::kNone);

  // A plan bigger than the budget keeps all of its tiles.
  FillSolids(plan, 1000, 5000);
  keys.clear();
  for (uint64_t k = 0; k < 2500; ++k) keys.push_back(k);
  for (uint64_t k = 5000; k < 6000; ++k) keys.push_back(k);
  cache.Evict(plan, keys);
  EXPECT_EQ(SolidsOf(plan), 3500);
}

TEST_F(TileCacheEvictTest, BlobsAndBackgroundKeysHaveTheirOwnBudgets) {
  // Done before any store is fetched, since a change of configuration may clear the levels and
  // leave store pointers dangling.
  ASSERT_TRUE(cache.Configure(TileFormat{256, 256, 4, 1024}, kSea));  // blob budget 2731
  const uint64_t plan = TileCache::LevelKey(0, 4096), far = TileCache::LevelKey(0, 1 << 20);
  TileStore* p = cache.GetStore(plan, true);
  TileStore* f = cache.GetStore(far, true);
  for (uint64_t k = 0; k < 9000; ++k) cache.MarkBackground(k < 5000 ? p : f, k);
  Tile t(256);
  for (uint64_t k = 0; k < 10; ++k) {
    t = ChartTile(256, static_cast<uint32_t>(k));
    cache.StoreTile(f, 100000 + k, t.Bytes());
  }
  cache.Evict(plan, {});
  EXPECT_EQ(cache.BackgroundCount(), 5000) << "the far level's 4000 background keys go";
  EXPECT_EQ(cache.BlobCount(), 10) << "blobs stay within their budget";
  // The far level stays because it still holds its 10 blobs; only its set of background keys is
  // gone, so trimming one kind leaves the others alone.
  ASSERT_NE(cache.GetStore(far, false), nullptr);
  EXPECT_EQ(cache.GetStore(far, false)->backgroundKeys, nullptr);
}

TEST(SmallBlockPool, SizeClassesAndRefill) {
  SmallBlockPool pool;
  EXPECT_EQ(pool.Alloc(0), nullptr);
  EXPECT_EQ(pool.HeapSize(), 0u);
  void* big = pool.Alloc(129);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.HeapSize(), 0u) << "blocks over 128 bytes come from the heap";
  pool.Free(big, 129);

  void* a = pool.Alloc(1);
  ASSERT_NE(a, nullptr);
  // One byte is served from the 8-byte class. The first request for a class brings in 20 blocks
  // and hands one out, leaving 19.
  EXPECT_EQ(pool.FreeCount(8), 19);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  void* b = pool.Alloc(8);
  EXPECT_EQ(pool.FreeCount(8), 18);
  // The chunk is twice the 20 blocks asked for, 320 bytes, and the second half stays in reserve
  // for later refills.
  EXPECT_EQ(pool.HeapSize(), 2u * 20 * 8);
  pool.Free(b, 8);
  EXPECT_EQ(pool.Alloc(5), b) << "a released block is reused first";
  pool.Free(a, 1);
  pool.Free(b, 5);

  // Blocks of different classes never overlap.
  std::vector<std::pair<char*, size_t>> blocks;
  // Sizes 1, 14, 27 up to 118, 50 blocks of each. Every block is filled with its own size, so an
  // overlap between two sizes shows up as a wrong byte in the final check.
  for (size_t n = 1; n <= 128; n += 13)
    for (int i = 0; i < 50; ++i) {
      char* p = static_cast<char*>(pool.Alloc(n));
      ASSERT_NE(p, nullptr);
      std::memset(p, static_cast<int>(n), n);
      blocks.emplace_back(p, n);
    }
  for (auto& [p, n] : blocks)
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<unsigned char>(p[i]), n) << "overwritten block";
}

TEST(SmallBlockPool, FallsBackToLargerFreeBlocksWhenTheHeapRefuses) {
  SmallBlockPool pool;
  void* big = pool.Alloc(64);  // one chunk: 2 * 20 * 64 bytes, 20 blocks of 64 handed out
  ASSERT_NE(big, nullptr);
  // From here no new chunk can be had, so each further block must come from memory the pool
  // already holds.
  pool.LimitChunksForTesting(0);
  // 8-byte blocks: the chunk remainder serves them first, then freed 64-byte blocks.
  std::vector<void*> got;
  // 400 is more than the 312 blocks available, so the loop ends on a null result. `big` is still
  // in use and is not split up, which is why 19 blocks count and not 20.
  for (int i = 0; i < 400; ++i) {
    void* p = pool.Alloc(8);
    if (!p) break;
    got.push_back(p);
  }
  // Remainder: 1280 bytes = 160 blocks; 19 free 64-byte blocks = 152 more.
  EXPECT_EQ(got.size(), 160u + 19u * 8u);
  EXPECT_EQ(pool.Alloc(8), nullptr);
  pool.Free(big, 64);
}

}  // namespace
}  // namespace Vantir
