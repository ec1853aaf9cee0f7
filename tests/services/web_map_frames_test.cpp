// Frames of a chart view over the demo harbour with web tiles from the loopback tile service:
// base tiles under the chart (showing where the land areas are hidden), overlay tiles over it,
// late tiles redrawing the view when they arrive, and a damaged cached tile asked for again.
// The frames are drawn on the test's thread; the views are redrawn on the events of the tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "chartdata/cell_catalog.h"
#include "foundation/china_offset.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/thread/graphics_thread.h"
#include "render/canvas/image.h"
#include "render/frame/render_list.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"
#include "render/tiles/tile_plan.h"
#include "services/online_map_presets.h"
#include "services/web_map_geometry.h"
#include "services/web_map_task.h"
#include "services/web_tile_renderer.h"
#include "render/canvas/canvas.h"
#include "foundation/clock.h"
#include "tests/render/chart_view_fixture.h"
#include "tests/services/web_map_test_env.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/image_writers.h"

namespace Vantir {
namespace {

using Test::WebTileFixture;
using Fault = WebTileFixture::TileFault;

constexpr int32_t kWidth = 600, kHeight = 400;
constexpr double kScale = 25000;

// Writes a frame as a PNG for looking at.
void WritePicture(Image& image, const std::string& name) {
  ImageLock pixels;
  if (!pixels.Lock(&image)) return;
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      const Color c = pixels.PixelAt(x, y);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    }
  const auto png = TestSupport::WritePngRgba(image.Width(), image.Height(), rgba);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane_webmap_frames";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

bool Near(Color a, Color b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class WebMapFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitGraphicsProcess();
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    SmallBlockPool::Start();
    CellCatalog& catalog = CellCatalog::Instance();
    catalog.SetDataFolder(TestSupport::DemoChartFolder());
    ASSERT_TRUE(catalog.Load());
    InstallWebMapDrawing();
    InstallChartDrawingObjects();
  }
  static void TearDownTestSuite() {
    TileCache::Instance().Clear();
    CellCatalog::Instance().Reset();
    SmallBlockPool::Shutdown();
  }
  void SetUp() override {
    ASSERT_TRUE(env.Start());
    LoadOffsetExcludeRects("{\"exclude\": []}");
    HideLandAndWorld();
    GetFrameRenderState() = FrameRenderState{};
    TileCache::Instance().Clear();
    chart.SetSize(kWidth, kHeight);
    const PointD centre = TestSupport::DemoHarbourPoint(0, 0);
    chart.CenterOn(centre.x, centre.y, false);
    chart.SetScaleDenominator(kScale);
    chart.SetWebMapFlags(true, false);
    chart.SetActive(true);
  }
  void TearDown() override {
    chart.SetActive(false);
    ShowLandAndWorld();
  }

  Image& Front() { return const_cast<RenderPlane*>(chart.Renderer()->FrontPlane())->image; }
  Color At(PointI p) {
    ImageLock pixels;
    EXPECT_TRUE(pixels.Lock(&Front()));
    return pixels.PixelAt(p.x, p.y);
  }
  PointI OnScreen(double east, double north) {
    const PointD p = TestSupport::DemoHarbourPoint(east, north);
    PointI s;
    chart.ViewportRef().MapToScreen(p.x, p.y, &s.x, &s.y);
    return s;
  }
  // The tile of `source` whose imagery covers the screen point (the chart is on the ellipsoid).
  TileKey TileAt(PointI s, bool offset) {
    const Viewport& vp = chart.ViewportRef();
    double mx, my;
    vp.ScreenToMap(s.x, s.y, &mx, &my);
    PointD w = ChartToWebMercator(mx, my);
    if (offset) w = ToGcjWebMercator(w.x, w.y);
    WebMapSource source;
    source.minZoom = 1;
    source.maxZoom = 20;
    const uint8_t z = ChooseTileZoom(source, vp.scale, 0.2f);
    const TileRange r = TileRangeOf(z, RectD{w.x, w.y, w.x, w.y});
    return TileKey{z, r.x0, r.y0};
  }
  Color Token(const char* name) {
    return ProcessPresentationLibrary()->colourTables.GetPalette(0)->ColourByToken(name);
  }
  // Draws frames until one completes, as the render thread would.
  void RenderFrame() {
    for (int i = 0; i < 4 && !work.Render(chart); ++i) {
    }
  }
  // The event of a late tile: its download stores it and the view's base picture is redrawn.
  bool WaitForBaseRedraw() {
    return WebMapTestEnv::PumpUntil([&] { return !chart.Renderer()->IsBaseValid(); });
  }

  WebMapTestEnv env;
  Chart chart;
  std::vector<uint64_t> missing;
  TestSupport::FrameWork work;
};

TEST_F(WebMapFrameTest, BaseTilesUnderTheChartAndLateTilesRedrawTheView) {
  WebMapSource source = env.Source("road");
  source.minZoom = 1;
  source.maxZoom = 20;
  source.gcjOffset = true;
  auto map = env.Register(source);
  ASSERT_TRUE(map);
  const PointI land = OnScreen(0, 0), water = OnScreen(-1310, 0);
  const TileKey landTile = TileAt(land, true);
  env.fixture.SetFault(landTile, Fault::kHeld);

  // First frame: nothing cached, every visible tile asked for; the land is still background.
  RenderFrame();
  ASSERT_TRUE(env.fixture.WaitForHeld(1));
  EXPECT_EQ(At(land), ChartBackgroundColour());
  EXPECT_TRUE(Near(At(water), Token("DEPVS")));

  // The other tiles arrive: the view is redrawn with them. The wait is for the tile the check reads
  // to be stored (the first arrival already invalidates the view, while others may still be on
  // their way).
  const PointI beside = OnScreen(0, 400);
  const TileKey besideTile = TileAt(beside, true);
  ASSERT_FALSE(besideTile == landTile);
  ASSERT_TRUE(WebMapTestEnv::PumpUntil([&] {
    TileCacheEntry stored;
    return map->LoadTile(besideTile, &stored) && !chart.Renderer()->IsBaseValid();
  }));
  RenderFrame();
  EXPECT_TRUE(Near(At(beside), WebTileFixture::TileColour(besideTile))) << "beside the held tile";
  EXPECT_EQ(At(land), ChartBackgroundColour());

  // The late tile arrives: its event redraws the view, and the land shows the tile's imagery.
  env.fixture.ReleaseHeld();
  ASSERT_TRUE(WaitForBaseRedraw());
  ASSERT_TRUE(WebMapTestEnv::PumpUntilIdle());
  RenderFrame();
  EXPECT_TRUE(Near(At(land), WebTileFixture::TileColour(landTile)));
  EXPECT_TRUE(Near(At(water), Token("DEPVS")));  // the chart stays over the tiles
  WritePicture(Front(), "base_tiles_under_chart.png");

  // Nothing new is asked for while every tile is cached and fresh.
  const size_t asked = env.fixture.RequestedTiles().size();
  chart.RefreshWebMap();
  RenderFrame();
  EXPECT_TRUE(WebMapTestEnv::PumpUntilIdle());
  EXPECT_EQ(env.fixture.RequestedTiles().size(), asked);
}

TEST_F(WebMapFrameTest, OverlayTilesAreDrawnOverTheChart) {
  WebMapSource overlay = env.Source("marks");
  overlay.minZoom = 1;
  overlay.maxZoom = 20;
  overlay.opacity = 255;
  ASSERT_TRUE(env.Register(overlay, false));
  const PointI water = OnScreen(-1310, 0);
  RenderFrame();
  ASSERT_TRUE(WebMapTestEnv::PumpUntil([&] {
    return TaskManager::Instance().IsIdle() && chart.IsDirty();
  }));
  RenderFrame();
  EXPECT_TRUE(Near(At(water), WebTileFixture::TileColour(TileAt(water, false))));
  WritePicture(Front(), "overlay_tiles_over_chart.png");
}

// A cached tile that cannot be drawn is dropped and asked for again.
class DamagedTileTest : public WebMapFrameTest {
 protected:
  void ExpectDroppedAndAskedAgain(std::vector<uint8_t> image) {
    WebMapSource source = env.Source("road");
    source.minZoom = 1;
    source.maxZoom = 20;
    auto map = env.Register(source);
    ASSERT_TRUE(map);
    const PointI land = OnScreen(0, 0);
    const TileKey landTile = TileAt(land, false);
    TileCacheEntry damaged;
    damaged.expiry = INT64_MAX;
    damaged.image = std::move(image);
    ASSERT_TRUE(map->StoreTile(landTile, damaged, false));

    RenderFrame();
    ASSERT_TRUE(WebMapTestEnv::PumpUntil([&] { return TaskManager::Instance().IsIdle() && !chart.Renderer()->IsBaseValid(); }));
    const auto asked = env.fixture.RequestedTiles();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), landTile), 1);
    RenderFrame();
    EXPECT_TRUE(Near(At(land), WebTileFixture::TileColour(landTile)));
  }
};

TEST_F(DamagedTileTest, BytesThatAreNoImage) { ExpectDroppedAndAskedAgain({0x89, 'P', 'N', 'G', 1, 2, 3}); }

// A few kilobytes of PNG that would decode into 600 x 600 pixels, for a tile of 256: a tile's bytes
// may claim any size, and decoded they would take hundreds of times their bytes.
TEST_F(DamagedTileTest, AnImageFarLargerThanATile) {
  ExpectDroppedAndAskedAgain(TestSupport::WritePngRgba(600, 600, std::vector<uint8_t>(600 * 600 * 4, 0xff)));
}

TEST_F(WebMapFrameTest, AFailedDownloadIsAskedForAgainAfterTheRetryRedraw) {
  WebMapSource source = env.Source("road");
  source.minZoom = 1;
  source.maxZoom = 20;
  ASSERT_TRUE(env.Register(source));
  const PointI land = OnScreen(0, 0);
  const TileKey landTile = TileAt(land, false);
  env.fixture.SetFault(landTile, Fault::kReset);
  // Frames until the view is complete: the other tiles arrive, the land tile fails each time.
  RenderFrame();
  ASSERT_TRUE(WebMapTestEnv::PumpUntilIdle());
  while (!chart.Renderer()->IsBaseValid()) {
    RenderFrame();
    ASSERT_TRUE(WebMapTestEnv::PumpUntilIdle());
  }
  EXPECT_EQ(At(land), ChartBackgroundColour());
  EXPECT_TRUE(WebMapManager::Instance().RetryFlag());
  auto asked = env.fixture.RequestedTiles();
  const auto failedAsks = std::count(asked.begin(), asked.end(), landTile);
  EXPECT_GE(failedAsks, 1);

  // The tick's retry redraws the view, whose next frame asks for the missing tile once more.
  env.fixture.SetFault(landTile, Fault::kNone);
  EXPECT_TRUE(WebMapManager::Instance().RedrawAfterFailures());
  EXPECT_FALSE(WebMapManager::Instance().RetryFlag());
  EXPECT_FALSE(chart.Renderer()->IsBaseValid());
  RenderFrame();
  ASSERT_TRUE(WaitForBaseRedraw());
  RenderFrame();
  asked = env.fixture.RequestedTiles();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), landTile), failedAsks + 1);
  EXPECT_TRUE(Near(At(land), WebTileFixture::TileColour(landTile)));
  EXPECT_FALSE(WebMapManager::Instance().RedrawAfterFailures());  // nothing failed since
}

// Two views drawn straight through the tile renderer: the downloads they share, and the ones no
// view needs any more once a view moves on to tiles that are all cached and fresh.
class WebMapRequestTest : public WebMapFrameTest {
 protected:
  void Draw(Chart& view) {
    Image target;
    ASSERT_TRUE(target.Create(kWidth, kHeight, ImageBase::kBgraPremultiplied));
    Canvas canvas;
    ASSERT_TRUE(canvas.BindImage(&target));
    canvas.BeginDraw();
    WebMapManager::Instance().DrawTiles(canvas, view, view.ViewportRef(), true, true);
    canvas.EndDraw();
  }
  // Caches every tile the view shows, fresh for a day.
  void CacheEverything(const std::shared_ptr<WebMap>& map, const Chart& view) {
    WebTileLayout layout;
    ASSERT_TRUE(LayOutWebTiles(map->Source(), view.ViewportRef(), false, 0.2f, &layout));
    for (const TileKey& tile : layout.visible) {
      TileCacheEntry entry;
      entry.expiry = NowSeconds() + 86400;
      const std::string png = WebTileFixture::TileImageBytes(tile, false);
      entry.image.assign(png.begin(), png.end());
      ASSERT_TRUE(map->StoreTile(tile, entry, false));
    }
  }
  bool Downloading(const std::shared_ptr<WebMap>& map) {
    return TaskManager::Instance().HasPending(WebMapTask::kTypeId, false, map->TaskKey());
  }
};

TEST_F(WebMapRequestTest, SharedDownloadsGoOnlyWhenNoViewWaitsAndFreshViewsCancelTheirOldOnes) {
  WebMapSource source = env.Source("road");
  source.minZoom = 1;
  source.maxZoom = 20;
  auto map = env.Register(source);
  ASSERT_TRUE(map);
  Chart other;
  other.SetSize(kWidth, kHeight);
  other.CenterOn(chart.ViewportRef().GetCenter(false).x, chart.ViewportRef().GetCenter(false).y, false);
  other.SetScaleDenominator(kScale);
  other.SetWebMapFlags(true, false);
  other.SetActive(true);
  env.fixture.HoldAll(true);

  Draw(chart);
  Draw(other);
  ASSERT_TRUE(env.fixture.WaitForHeld(8));
  // The second view waits for the same tiles: nothing more was posted for it.
  EXPECT_TRUE(TaskManager::Instance().HasPending(WebMapTask::kTypeId, true, map->TaskKey()));
  std::set<TileKey> waited;
  {
    std::lock_guard<std::mutex> lock(map->Mutex());
    waited = map->Pending()[&chart];
    EXPECT_EQ(map->Pending()[&other], waited);
  }

  // The first view moves on to a place whose tiles are all cached and fresh: the second view still
  // waits, so nothing is cancelled.
  const PointD away = TestSupport::DemoHarbourPoint(40000, 40000);
  chart.CenterOn(away.x, away.y, false);
  CacheEverything(map, chart);
  Draw(chart);
  EXPECT_TRUE(TaskManager::Instance().HasPending(WebMapTask::kTypeId, true, map->TaskKey()));
  {
    std::lock_guard<std::mutex> lock(map->Mutex());
    EXPECT_EQ(map->Pending().count(&chart), 0u);
  }

  // The second view follows: now no view needs the downloads, queued or running, and they go.
  other.CenterOn(away.x, away.y, false);
  Draw(other);
  EXPECT_FALSE(TaskManager::Instance().HasPending(WebMapTask::kTypeId, true, map->TaskKey()));
  EXPECT_TRUE(WebMapTestEnv::PumpUntil([&] { return !Downloading(map); }));
  const auto asked = env.fixture.RequestedTiles();
  EXPECT_EQ(asked.size(), 8u);  // the queued ones were never sent, and no tile twice
  EXPECT_EQ(std::set<TileKey>(asked.begin(), asked.end()).size(), 8u);
  other.SetActive(false);
}

}  // namespace
}  // namespace Vantir
