// Online base map throughput: web tiles composed into a 1920 x 1080 chart frame from the memory
// cache (PNG decode, composition, one stretched draw), and the disk level of the tile cache
// writing tiles in push-out batches and reading them back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_frame.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "render/frame/chart.h"
#include "services/tile_disk_db.h"
#include "services/tile_value.h"
#include "services/web_map.h"
#include "services/web_map_manager.h"
#include "services/web_tile_renderer.h"
#include "tests/support/web_tile_fixture.h"

namespace Vantir {
namespace {

void BM_ComposeWebTilesFromMemory(benchmark::State& state) {
  const int32_t rotation = static_cast<int32_t>(state.range(0));
  WebMapSource source;
  source.name = "bench";
  source.host = "127.0.0.1";
  source.urlTemplate = "/%z/%x/%y.png";
  source.minZoom = 1;
  source.maxZoom = 20;
  source.diskTiles = 0;
  auto map = std::make_shared<WebMap>(1, true, source);
  Chart view;  // only the key of the pending sets here
  Viewport vp;
  vp.screenWidth = Bench::kFrameWidth;
  vp.screenHeight = Bench::kFrameHeight;
  vp.scale = 1000.0 / (0.2 * 50000);  // 1:50000 on a 0.2 mm screen
  vp.CenterOn(13860000, 3380000);     // near 124.5 E, 29 N
  if (rotation) {
    vp.SetRotationCenter(PointD{13860000, 3380000});
    vp.SetRotation(rotation);
  }
  WebTileLayout layout;
  LayOutWebTiles(source, vp, false, 0.2f, &layout);
  for (const TileKey& tile : layout.visible) {
    TileCacheEntry entry;
    entry.expiry = INT64_MAX;
    const std::string png = Test::WebTileFixture::TileImageBytes(tile, false);
    entry.image.assign(png.begin(), png.end());
    map->StoreTile(tile, entry, false);
  }
  Image frame;
  frame.Create(Bench::kFrameWidth, Bench::kFrameHeight, ImageBase::kBgraPremultiplied);
  Canvas canvas;
  canvas.BindImage(&frame);
  for (auto _ : state) {
    canvas.BeginDraw();
    DrawWebMapTiles(map, canvas, view, vp, false);
    canvas.EndDraw();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.visible.size()));
  state.counters["tiles_per_frame"] = static_cast<double>(layout.visible.size());
}
BENCHMARK(BM_ComposeWebTilesFromMemory)->Arg(0)->Arg(3000)->Unit(benchmark::kMillisecond);

std::string Key(int i) { return "15/" + std::to_string(27000 + i % 300) + "/" + std::to_string(13000 + i / 300); }

std::vector<uint8_t> TypicalTile() {
  TileCacheEntry entry;
  entry.expiry = 1700003600;
  entry.lastModified = 1700000000;
  entry.etag = "\"15-27000-13000-1700000000\"";
  const std::string png = Test::WebTileFixture::TileImageBytes(TileKey{15, 27000, 13000}, false);
  entry.image.assign(png.begin(), png.end());
  entry.image.resize(12000, 0x5A);  // a typical road-map tile's size
  return EncodeTileValue(entry);
}

std::string DiskPath() {
  return (std::filesystem::temp_directory_path() / ("corvane_bench_tiles_" + std::to_string(::getpid()) + ".db"))
      .string();
}

// Batches of 250 tiles in one transaction, as the memory cache pushes them out.
void BM_TileDiskPut(benchmark::State& state) {
  const std::string path = DiskPath();
  std::filesystem::remove(path);
  TileDiskDb disk;
  disk.Open(path);
  const std::vector<uint8_t> value = TypicalTile();
  int next = 0;
  for (auto _ : state) {
    disk.Begin();
    for (int i = 0; i < 250; ++i) {
      bool isNew;
      disk.Write(Key(next++ % 20000), value, &isNew);
    }
    disk.Commit();
  }
  state.SetItemsProcessed(state.iterations() * 250);
  disk.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_TileDiskPut)->Unit(benchmark::kMillisecond);

void BM_TileDiskGet(benchmark::State& state) {
  const std::string path = DiskPath();
  std::filesystem::remove(path);
  TileDiskDb disk;
  disk.Open(path);
  const std::vector<uint8_t> value = TypicalTile();
  disk.Begin();
  for (int i = 0; i < 10000; ++i) {
    bool isNew;
    disk.Write(Key(i), value, &isNew);
  }
  disk.Commit();
  std::mt19937 random(7);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    disk.Read(Key(static_cast<int>(random() % 10000)), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  disk.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_TileDiskGet);

}  // namespace
}  // namespace Vantir
