// Online base map throughput: web tiles composed into a 1920 x 1080 chart frame from the memory
// cache (PNG decode, composition, one stretched draw), a drag step over the base map and a refresh
// frame with the base map under the demo harbour's chart, each the kept way (decoded tiles, the
// composition and its stretch over the screen kept between frames) beside the picture drawn anew
// every frame (every tile decoded again); and the disk level of the tile cache writing tiles in
// push-out batches and reading them back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_frame.h"
#include "bench/demo_harbour_engine.h"
#include "chartdata/cell_catalog.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/frame/render_list.h"
#include "render/frame/tracking_layer.h"
#include "render/geometry/chart_projection.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"
#include "render/tiles/tile_plan.h"
#include "render/tiles/web_map_drawing.h"
#include "services/tile_disk_db.h"
#include "services/tile_value.h"
#include "services/web_map.h"
#include "services/web_map_manager.h"
#include "services/web_tile_renderer.h"
#include "tests/support/web_tile_fixture.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

// A source of 256-pixel tiles held in memory only (the benchmarks put its tiles there).
WebMapSource MemorySource(const char* name) {
  WebMapSource source;
  source.name = name;
  source.host = "127.0.0.1";
  source.urlTemplate = "/%z/%x/%y.png";
  source.minZoom = 1;
  source.maxZoom = 20;
  source.diskTiles = 0;
  return source;
}

// Caches the layout's visible tiles, fresh for a day: the fixture's PNG tiles of one colour each.
void CacheTiles(WebMap& map, const WebTileLayout& layout) {
  for (const TileKey& tile : layout.visible) {
    TileCacheEntry entry;
    entry.expiry = INT64_MAX;
    const std::string png = Test::WebTileFixture::TileImageBytes(tile, false);
    entry.image.assign(png.begin(), png.end());
    map.StoreTile(tile, entry, false);
  }
}

void BM_ComposeWebTilesFromMemory(benchmark::State& state) {
  const int32_t rotation = static_cast<int32_t>(state.range(0));
  const WebMapSource source = MemorySource("bench");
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
  CacheTiles(*map, layout);
  Image frame;
  frame.Create(Bench::kFrameWidth, Bench::kFrameHeight, ImageBase::kBgraPremultiplied);
  Canvas canvas;
  canvas.BindImage(&frame);
  const auto draw = state.range(1) == 0 ? DrawWebMapTilesAnew : DrawWebMapTiles;
  for (auto _ : state) {
    canvas.BeginDraw();
    draw(map, canvas, view, vp, false);
    canvas.EndDraw();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layout.visible.size()));
  state.counters["tiles_per_frame"] = static_cast<double>(layout.visible.size());
}
// Arguments: the view's rotation, and the way (0 decoded anew, 1 kept: the view unmoved since the
// frame before).
BENCHMARK(BM_ComposeWebTilesFromMemory)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Unit(benchmark::kMillisecond);

// How a frame draws the base map: every tile decoded anew, as the program does, or no base map
// at all (the frame it is held against).
enum BaseMapWay : int64_t { kDecodedAnew = 0, kKept = 1, kNoBaseMap = 2 };

// A layer that stands for the ships: the refresh frame draws it over the kept base picture.
class OneMarkLayer : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart&, const Viewport&) override {
    canvas.SetFillColor(Color{200, 30, 30, 255});
    canvas.DrawRect(RectF{900, 500, 940, 520}, Canvas::DrawMode::kFill);
  }
};

// The demo harbour's chart at 1:25,000 over a road map of 256-pixel tiles, all cached, with one
// frame layer; the base map drawn the given way, or none shown.
class BaseMapFrame {
 public:
  explicit BaseMapFrame(BaseMapWay way) {
    ok = Bench::StartDemoHarbourEngine();
    InstallChartDrawingObjects();
    GetFrameRenderState().tileSize = 1024;
    WebMapSource source = MemorySource("bench-road");
    source.memoryTiles = 2000;
    ok = ok && WebMapManager::Instance().Add(source, true);
    map = WebMapManager::Instance().Find("bench-road");
    InstallWebMapDrawing();
    if (way == kDecodedAnew) {
      WebMapDrawing drawing = GetWebMapDrawing();
      drawing.drawBase = [this](Canvas& canvas, Chart& view, const Viewport& viewport, bool allowRequests) {
        return DrawWebMapTilesAnew(map, canvas, view, viewport, allowRequests);
      };
      drawing.basePicture = nullptr;
      SetWebMapDrawing(std::move(drawing));
    }
    double x, y;
    ChartProjection().Forward(124.5, 29.0, &x, &y);
    chart.SetSize(Bench::kFrameWidth, Bench::kFrameHeight);
    chart.SetScaleDenominator(25000);
    chart.CenterOn(x, y, false);
    chart.SetWebMapFlags(way != kNoBaseMap, false);
    chart.LayerList().Add(std::make_shared<OneMarkLayer>());
    chart.SetActive(true);
  }
  ~BaseMapFrame() {
    chart.SetActive(false);
    UninstallWebMapDrawing();
    WebMapManager::Instance().Remove("bench-road", false);
    TileCache::Instance().Clear();
  }
  // Caches, fresh for a day, the tiles of the view and of the views `reach` pixels either side.
  void CacheTilesAround(int32_t reach) {
    for (int32_t dx : {-reach, 0, reach}) {
      Viewport vp = chart.ViewportRef();
      vp.offsetX += dx;
      WebTileLayout layout;
      LayOutWebTiles(map->Source(), vp, CellCatalog::Instance().Projection().eccentricity == 0, GetPixelSizeMm(),
                     &layout);
      CacheTiles(*map, layout);
    }
  }
  bool Render() { return chart.Renderer()->RenderFrame(missing, tilePlane, plan); }

  bool ok = false;
  std::shared_ptr<WebMap> map;
  Chart chart;
  std::vector<uint64_t> missing;
  RenderPlane tilePlane;
  TilePlan plan;
};

// A drag step of `state.range(1)` pixels, back and forth over the same views: the frame the
// program draws while the button is down.
void BM_BaseMapPanFrame(benchmark::State& state) {
  BaseMapFrame frame(BaseMapWay(state.range(0)));
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  const double step = double(state.range(1));
  frame.CacheTilesAround(int32_t(step));
  frame.Render();
  frame.chart.PanBy(step, 0);
  frame.Render();  // the tiles of both views drawn once
  double next = -step;
  const int64_t decoded = WebTilesDecoded();
  for (auto _ : state) {
    frame.chart.PanBy(next, 0);
    next = -next;
    if (!frame.Render() || !frame.chart.Renderer()->IsBaseValid()) return state.SkipWithError("frame not complete");
  }
  state.counters["decoded_per_frame"] = double(WebTilesDecoded() - decoded) / double(state.iterations());
}
BENCHMARK(BM_BaseMapPanFrame)
    ->Args({kNoBaseMap, 20})
    ->Args({kDecodedAnew, 20})
    ->Args({kKept, 20})
    ->Args({kNoBaseMap, 100})
    ->Args({kDecodedAnew, 100})
    ->Args({kKept, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The view unmoved and only the frame layer to draw again, as after a reply of the AIS server.
void BM_BaseMapRefreshFrame(benchmark::State& state) {
  BaseMapFrame frame(BaseMapWay(state.range(0)));
  if (!frame.ok) return state.SkipWithError("demo harbour not available");
  frame.CacheTilesAround(0);
  frame.Render();
  for (auto _ : state) {
    frame.chart.Invalidate(false);
    frame.Render();
  }
}
BENCHMARK(BM_BaseMapRefreshFrame)->Arg(kNoBaseMap)->Arg(kDecodedAnew)->Arg(kKept)->Unit(benchmark::kMillisecond)->UseRealTime();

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
