// Tile cache throughput: storing (palette codec + LZ4) and decoding 256 and 1024 pixel chart-like
// tiles, with the compressed size against the raw size; plain LZ4 of the same pixels as the
// reference. Two kinds of tile: hard-edged areas (few colours, what the palette codec takes) and
// the same picture drawn antialiased by the canvas (many edge colours: LZ4 of the raw pixels).
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"

namespace Vantir {
namespace {

// SmoothTile repeats the sea, land and coast colours as Color values that list the bytes from the
// lowest up: kSea, 0xFFD4E6F0, is Color{240, 230, 212, 255} there.
constexpr uint32_t kSea = 0xFFD4E6F0, kLand = 0xFFB4C8A0, kShallow = 0xFF9CC8E6, kDeep = 0xFFE6F0F8,
                   kContour = 0xFF607080, kCoast = 0xFF404040;

// Hard-edged chart tile: depth bands, an island, contour lines and a few soundings-like dots.
std::vector<uint32_t> FlatTile(int size, int variant) {
  std::vector<uint32_t> px(static_cast<size_t>(size) * size, kSea);
  // Pixels are mapped back to a 256-unit picture, so a 1024 tile (k = 4) shows the same shapes
  // four times as large. The size must be at least 11: below that int(24 * k) is 0 and the dot
  // test divides by zero.
  const double k = size / 256.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double u = x / k, v = y / k;
      const double depth = std::sin((u + variant * 37) * 0.03) * 30 + v * 0.4 + variant * 5;
      // Later tests paint over earlier ones: band, contour, island, dots. That leaves at most
      // seven colours in a tile.
      uint32_t c = depth < 40 ? kShallow : depth < 90 ? kSea : kDeep;
      // Above zero the line covers depths from 50 to just under 50.7, and likewise at 100. Around
      // zero it lies on both sides, because fmod keeps the sign and fabs drops it.
      if (std::fabs(std::fmod(depth, 50.0)) < 0.7) c = kContour;
      // The product is taken before the remainder, so variant 5 moves the island 55 units right
      // and variant 7 moves it 77 % 60 = 17.
      const double dx = u - 128 - variant * 11 % 60, dy = v - 100;
      // The sine term gives the island five lobes: its edge lies between 37 and 53 units from the
      // centre.
      const double r = std::sqrt(dx * dx + dy * dy) + 8 * std::sin(std::atan2(dy, dx) * 5);
      if (r < 45) c = kLand;
      else if (r < 46.5) c = kCoast;
      // The cells scale with the tile but the dots do not: they stay 2 x 2 pixels, so a larger
      // tile holds more of them per cell.
      if ((x / static_cast<int>(24 * k)) % 3 == 1 && (y / static_cast<int>(24 * k)) % 3 == 1 && x % 7 < 2 && y % 9 < 2)
        c = 0xFF202020;
      px[static_cast<size_t>(y) * size + x] = c;
    }
  return px;
}

// The same kind of picture drawn with antialiasing.
std::vector<uint32_t> SmoothTile(int size, int variant) {
  Image img;
  img.Create(size, size, 1);
  Canvas c;
  c.BindImage(&img);
  c.BeginDraw();
  c.Clear(Color{240, 230, 212, 255});
  const float k = size / 256.0f;
  c.SetFillColor(Color{230, 200, 156, 255});
  c.SetStrokeColor(Color{96, 112, 128, 255});
  c.SetStrokeWidth(1.0f * k);
  for (int band = 0; band < 4; ++band) {
    c.MoveTo(0, (40 + band * 60 + variant * 3) * k);
    for (int x = 0; x <= 256; x += 8) c.LineTo(x * k, (40 + band * 60 + 12 * std::sin((x + variant * 37) * 0.03f)) * k);
    c.EndPath(Canvas::DrawMode::kStroke);
  }
  c.SetFillColor(Color{160, 200, 180, 255});
  c.SetStrokeColor(Color{64, 64, 64, 255});
  c.DrawEllipse(RectF{(80 + variant % 40) * k, 60 * k, (180 + variant % 40) * k, 140 * k}, Canvas::DrawMode::kFillAndStroke);
  c.EndDraw();
  std::vector<uint32_t> px(static_cast<size_t>(size) * size);
  ImageLock lock;
  lock.Lock(&img);
  // One block copy of size * size * 4 bytes, which relies on the image's rows following each other
  // without padding.
  std::memcpy(px.data(), lock.data, px.size() * 4);
  return px;
}

// Times storing only; Decode times the reading back. Tiles are built before the loop, so drawing
// them is not timed.
void StoreAndDecode(benchmark::State& state, bool smooth) {
  const int size = static_cast<int>(state.range(0));
  SmallBlockPool::Start();
  TileCache cache;
  cache.Configure(TileFormat{size, size, 4, size * 4}, Color{1, 2, 3, 255});
  std::vector<std::vector<uint32_t>> tiles;
  // Eight different pictures are taken in turn, so the result does not rest on a single one.
  for (int v = 0; v < 8; ++v) tiles.push_back(smooth ? SmoothTile(size, v) : FlatTile(size, v));
  std::vector<uint32_t> scratch(tiles[0].size());
  TileStore* store = cache.GetStore(1, true);
  uint64_t key = 0;
  int64_t bytes = 0, stored = 0;
  for (auto _ : state) {
    const auto& t = tiles[key % tiles.size()];
    // StoreTile takes a writable pointer, so it is handed a copy and the source tiles stay the
    // same for later rounds. The copy is part of the measured time.
    std::memcpy(scratch.data(), t.data(), t.size() * 4);
    cache.StoreTile(store, key, reinterpret_cast<uint8_t*>(scratch.data()));
    ++key;
    // Emptying the cache every 64 tiles bounds its memory. The sizes must be added up before
    // Clear, and the store is fetched again after it. Keys keep rising, so no key is stored twice.
    if (key % 64 == 0) {
      bytes += cache.BlobBytes();
      stored += cache.BlobCount();
      cache.Clear();
      store = cache.GetStore(1, true);
    }
  }
  // Adds the tiles stored since the last Clear: after 100 iterations the loop has counted 64 and
  // these are the other 36.
  bytes += cache.BlobBytes();
  stored += cache.BlobCount();
  const double raw = static_cast<double>(size) * size * 4;
  state.counters["tiles/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Average blob size as a percentage of the raw tile: blobs averaging 65,536 bytes for a 256 tile
  // of 262,144 give 25.
  state.counters["ratio%"] = stored ? 100.0 * bytes / stored / raw : 0;
  cache.Clear();
  SmallBlockPool::Shutdown();
}

void Decode(benchmark::State& state, bool smooth) {
  const int size = static_cast<int>(state.range(0));
  SmallBlockPool::Start();
  TileCache cache;
  cache.Configure(TileFormat{size, size, 4, size * 4}, Color{1, 2, 3, 255});
  TileStore* store = cache.GetStore(1, true);
  for (int v = 0; v < 8; ++v) {
    auto t = smooth ? SmoothTile(size, v) : FlatTile(size, v);
    // No copy is needed here, since each tile is stored once and then dropped.
    cache.StoreTile(store, static_cast<uint64_t>(v), reinterpret_cast<uint8_t*>(t.data()));
  }
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  uint64_t key = 0;
  for (auto _ : state) {
    // The keys wrap at 8 to stay within those stored above.
    benchmark::DoNotOptimize(cache.DecodeTile(store, key++ % 8, reinterpret_cast<uint8_t*>(out.data())));
  }
  state.counters["tiles/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  cache.Clear();
  SmallBlockPool::Shutdown();
}

void Lz4Reference(benchmark::State& state, bool smooth, bool decompress) {
  const int size = static_cast<int>(state.range(0));
  std::vector<std::vector<uint32_t>> tiles;
  for (int v = 0; v < 8; ++v) tiles.push_back(smooth ? SmoothTile(size, v) : FlatTile(size, v));
  const int raw = size * size * 4;
  // With a buffer of LZ4_compressBound size, compression cannot fail for lack of room.
  std::vector<char> buf(static_cast<size_t>(LZ4_compressBound(raw)));
  std::vector<std::vector<char>> packed;
  int64_t total = 0;
  // Runs in both modes: it supplies the input for decompression and the total for the ratio.
  for (const auto& t : tiles) {
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(t.data()), buf.data(), raw, static_cast<int>(buf.size()));
    packed.emplace_back(buf.begin(), buf.begin() + n);
    total += n;
  }
  std::vector<char> out(static_cast<size_t>(raw));
  size_t i = 0;
  for (auto _ : state) {
    if (decompress) {
      const auto& p = packed[i++ % packed.size()];
      benchmark::DoNotOptimize(LZ4_decompress_safe(p.data(), out.data(), static_cast<int>(p.size()), raw));
    } else {
      const auto& t = tiles[i++ % tiles.size()];
      benchmark::DoNotOptimize(LZ4_compress_default(reinterpret_cast<const char*>(t.data()), buf.data(), raw,
                                                    static_cast<int>(buf.size())));
    }
  }
  state.counters["tiles/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The 8 is the number of tiles built above and must change with it.
  state.counters["ratio%"] = 100.0 * total / 8 / raw;
}

// BENCHMARK registers functions that take only the state, so each wrapper fixes the flags for one
// case.
void BM_StoreFlat(benchmark::State& s) { StoreAndDecode(s, false); }
void BM_StoreSmooth(benchmark::State& s) { StoreAndDecode(s, true); }
void BM_DecodeFlat(benchmark::State& s) { Decode(s, false); }
void BM_DecodeSmooth(benchmark::State& s) { Decode(s, true); }
void BM_Lz4CompressFlat(benchmark::State& s) { Lz4Reference(s, false, false); }
void BM_Lz4CompressSmooth(benchmark::State& s) { Lz4Reference(s, true, false); }
void BM_Lz4DecompressFlat(benchmark::State& s) { Lz4Reference(s, false, true); }
void BM_Lz4DecompressSmooth(benchmark::State& s) { Lz4Reference(s, true, true); }

// The argument is the tile's side in pixels, read back through state.range(0).
BENCHMARK(BM_StoreFlat)->Arg(256)->Arg(1024);
BENCHMARK(BM_StoreSmooth)->Arg(256)->Arg(1024);
BENCHMARK(BM_DecodeFlat)->Arg(256)->Arg(1024);
BENCHMARK(BM_DecodeSmooth)->Arg(256)->Arg(1024);
BENCHMARK(BM_Lz4CompressFlat)->Arg(256)->Arg(1024);
BENCHMARK(BM_Lz4CompressSmooth)->Arg(256)->Arg(1024);
BENCHMARK(BM_Lz4DecompressFlat)->Arg(256)->Arg(1024);
BENCHMARK(BM_Lz4DecompressSmooth)->Arg(256)->Arg(1024);

}  // namespace
}  // namespace Vantir
