// The base map drawn from what the frames before kept (decoded tiles, the stretch over the screen
// whose origin a pan moves, a turned view's composition) is the picture drawn from scratch, every
// tile decoded again: pixel for pixel, through pans within a tile and across tile borders, a zoom
// step and back, tiles replaced and removed, for a plain and a turned view, a half-transparent
// source and tiles shown larger than their pixels. A chart frame whose base map is laid under the
// chart tiles from the kept picture is the frame whose base map is drawn anew through the canvas.
// And the store of decoded tiles keeps to its budget.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "chartdata/cell_catalog.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/frame/render_list.h"
#include "render/thread/graphics_thread.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"
#include "render/tiles/tile_plan.h"
#include "render/tiles/web_map_drawing.h"
#include "services/decoded_tiles.h"
#include "services/online_map_presets.h"
#include "services/web_map.h"
#include "services/web_map_geometry.h"
#include "services/web_map_manager.h"
#include "services/web_tile_renderer.h"
#include "tests/render/chart_view_fixture.h"
#include "tests/support/image_writers.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

constexpr int32_t kWidth = 700, kHeight = 460;
constexpr Color kBackground{40, 70, 110, 255};

// A tile whose every pixel differs from its neighbours (a resampling fault shows anywhere), with a
// half-transparent band, different for every tile.
std::vector<uint8_t> TilePng(const TileKey& key, int variant = 0) {
  std::vector<uint8_t> rgba;
  rgba.reserve(256 * 256 * 4);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x) {
      const uint32_t h = (x * 7919u) ^ (y * 104729u) ^ (key.x * 31u + key.y * 17u + key.z * 5u + variant * 97u);
      const bool band = (y / 16) % 5 == 0;
      rgba.insert(rgba.end(), {uint8_t(h), uint8_t(h >> 8), uint8_t(x + y), uint8_t(band ? 120 + (x & 63) : 255)});
    }
  return TestSupport::WritePngRgba(256, 256, rgba);
}

// A source of every level that keeps its tiles in memory only (the tests store them themselves).
WebMapSource MemoryOnlySource(const char* name) {
  WebMapSource source;
  source.name = name;
  source.host = "127.0.0.1";
  source.urlTemplate = "/%z/%x/%y.png";
  source.minZoom = 1;
  source.maxZoom = 20;
  source.diskTiles = 0;
  return source;
}

struct PanBy {
  int32_t dx, dy;
};
struct ZoomBy {
  double factor;
};
// A visible tile's bytes replaced by another picture (a fresh download), or removed from the cache.
struct ReplaceTile {
  size_t visibleIndex;
};
struct RemoveTile {
  size_t visibleIndex;
};
// A pan that puts the right edge of the first column in view on the screen's left edge: that
// column leaves the view, and the composition's new edge lies on the screen's.
struct ColumnOffLeftEdge {};
using Step = std::variant<PanBy, ZoomBy, ReplaceTile, RemoveTile, ColumnOffLeftEdge>;

struct ViewCase {
  const char* name;
  int32_t rotation;  // hundredths of a degree
  uint8_t opacity;
  // The source goes no deeper than the level of the first view: the zoom step in then shows its
  // tiles at twice their size instead of taking the next level.
  bool topAtFirstLevel;
};

class KeptWebPicturesTest : public ::testing::TestWithParam<ViewCase> {
 protected:
  void SetUp() override {
    WebMapSource source = MemoryOnlySource("pictures");
    source.opacity = GetParam().opacity;
    viewport.screenWidth = kWidth;
    viewport.screenHeight = kHeight;
    viewport.scale = 1000.0 / (0.2 * 50000);
    viewport.CenterOn(13860000, 3380000);
    if (GetParam().topAtFirstLevel) source.maxZoom = ChooseTileZoom(source, viewport.scale, 0.2f);
    map = std::make_shared<WebMap>(1, true, source);
    if (const int32_t rotation = GetParam().rotation) {
      viewport.SetRotationCenter(PointD{13860000, 3380000});
      viewport.SetRotation(rotation);
    }
  }

  // Caches every tile the viewport shows that is not cached yet, fresh for a day.
  void CacheVisible(const WebTileLayout& layout) {
    for (const TileKey& tile : layout.visible) {
      if (!stored.insert(tile).second) continue;
      Store(tile, 0);
    }
  }
  void Store(const TileKey& tile, int variant) {
    TileCacheEntry entry;
    entry.expiry = INT64_MAX;
    entry.image = TilePng(tile, variant);
    ASSERT_TRUE(map->StoreTile(tile, entry, false));
  }
  WebTileLayout Layout() {
    WebTileLayout layout;
    EXPECT_TRUE(LayOutWebTiles(map->Source(), viewport, false, 0.2f, &layout));
    return layout;
  }

  using Draw = bool (*)(const std::shared_ptr<WebMap>&, Canvas&, Chart&, const Viewport&, bool);
  // Whether every tile in view was at hand.
  bool DrawInto(Image& image, Draw draw) {
    EXPECT_TRUE(image.Create(kWidth, kHeight, ImageBase::kBgraPremultiplied));
    Canvas canvas;
    EXPECT_TRUE(canvas.BindImage(&image));
    canvas.BeginDraw();
    canvas.Clear(kBackground);
    const bool whole = draw(map, canvas, view, viewport, false);
    canvas.EndDraw();
    return whole;
  }
  // The kept way's picture against the picture drawn from scratch: the count of pixels that differ.
  int64_t DifferingPixels() {
    Image kept, anew;
    const bool keptWhole = DrawInto(kept, DrawWebMapTiles);
    const bool anewWhole = DrawInto(anew, DrawWebMapTilesAnew);
    EXPECT_EQ(keptWhole, anewWhole);
    ImageLock a, b;
    EXPECT_TRUE(a.Lock(&kept) && b.Lock(&anew));
    int64_t differ = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        if (std::memcmp(a.data + y * a.stride + x * 4, b.data + y * b.stride + x * 4, 4) != 0) ++differ;
    return differ;
  }

  void Apply(const Step& step, const WebTileLayout& layout) {
    if (auto* pan = std::get_if<PanBy>(&step)) {
      viewport.offsetX += pan->dx;
      viewport.offsetY += pan->dy;
    } else if (auto* zoom = std::get_if<ZoomBy>(&step)) {
      viewport.ZoomBy(zoom->factor);
    } else if (auto* replace = std::get_if<ReplaceTile>(&step)) {
      Store(layout.visible.at(replace->visibleIndex % layout.visible.size()), 1);
    } else if (auto* remove = std::get_if<RemoveTile>(&step)) {
      map->RemoveTile(layout.visible.at(remove->visibleIndex % layout.visible.size()));
    } else if (std::holds_alternative<ColumnOffLeftEdge>(step)) {
      viewport.offsetX -= layout.TileRect(layout.visibleX0, layout.visibleY0).right;
    }
  }

  std::shared_ptr<WebMap> map;
  Chart view;  // the key of the kept pictures
  Viewport viewport;
  std::set<TileKey> stored;
};

TEST_P(KeptWebPicturesTest, EveryFrameEqualsTheFrameDrawnFromScratch) {
  // The pans move the kept picture's origin round and past its edges both ways (a pan of nearly a
  // whole screen keeps a thin corner).
  const std::vector<Step> steps = {
      PanBy{1, 0},     PanBy{0, -1},   PanBy{37, -13},  PanBy{-90, 0},  PanBy{-90, 0},  PanBy{-90, 45},
      ReplaceTile{0},  PanBy{25, 25},  RemoveTile{3},   PanBy{-25, 4},  PanBy{400, -300}, PanBy{-240, 150},
      PanBy{-240, 150}, PanBy{-690, 455}, PanBy{350, -220}, PanBy{2000, 0},
      ZoomBy{2.0},     PanBy{60, -20}, ReplaceTile{1},  PanBy{-130, 70}, ColumnOffLeftEdge{}, PanBy{3, 0},
      ColumnOffLeftEdge{}, ZoomBy{0.5}, PanBy{17, 3},   ReplaceTile{5},  ColumnOffLeftEdge{},
  };
  std::set<uint8_t> levels;
  std::set<std::pair<uint32_t, uint32_t>> columns;
  WebTileLayout layout = Layout();
  CacheVisible(layout);
  ASSERT_EQ(DifferingPixels(), 0) << "the first frame";
  for (size_t i = 0; i < steps.size(); ++i) {
    Apply(steps[i], layout);
    layout = Layout();
    ASSERT_FALSE(layout.visible.empty());
    levels.insert(layout.range.z);
    columns.insert({layout.visibleX0, layout.visibleX1});
    // What a pan or a zoom brings into view arrives before the frame; a tile removed stays out.
    if (!std::holds_alternative<RemoveTile>(steps[i])) CacheVisible(layout);
    EXPECT_EQ(DifferingPixels(), 0) << "after step " << i;
  }
  EXPECT_EQ(levels.size(), GetParam().topAtFirstLevel ? 1u : 2u);
  EXPECT_GE(columns.size(), 4u) << "the pans did not cross tile borders";
}

INSTANTIATE_TEST_SUITE_P(Views, KeptWebPicturesTest,
                         ::testing::Values(ViewCase{"Plain", 0, 255, false}, ViewCase{"Turned", 3000, 255, false},
                                           ViewCase{"PlainHalfTransparent", 0, 128, false},
                                           ViewCase{"TurnedHalfTransparent", -4550, 128, false},
                                           ViewCase{"PlainMagnified", 0, 255, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two views of the demo harbour over a base map (the land hidden, so that it shows), one drawn as
// the program draws it, the other with the base map drawn anew into each frame through the canvas.
class KeptBaseMapFrameTest : public ::testing::Test {
 protected:
  static constexpr int32_t kViewWidth = 600, kViewHeight = 400;

  static void SetUpTestSuite() {
    InitGraphicsProcess();
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    SmallBlockPool::Start();
    CellCatalog::Instance().SetDataFolder(TestSupport::DemoChartFolder());
    ASSERT_TRUE(CellCatalog::Instance().Load());
    InstallChartDrawingObjects();
  }
  static void TearDownTestSuite() {
    TileCache::Instance().Clear();
    CellCatalog::Instance().Reset();
    SmallBlockPool::Shutdown();
  }
  void SetUp() override {
    HideLandAndWorld();
    GetFrameRenderState() = FrameRenderState{};
    GetFrameRenderState().tileSize = 64;
    TileCache::Instance().Clear();
    WebMapSource source = MemoryOnlySource("kept-frames");
    source.memoryTiles = 2000;
    ASSERT_TRUE(WebMapManager::Instance().Add(source, true));
    map = WebMapManager::Instance().Find(source.name);
    InstallWebMapDrawing();
    asTheProgram = GetWebMapDrawing();
    const WebMapDrawing::DrawTiles drawBase = asTheProgram.drawBase;
    asTheProgram.drawBase = [this, drawBase](Canvas& canvas, Chart& view, const Viewport& viewport, bool requests) {
      ++drawnThroughCanvas;
      return drawBase(canvas, view, viewport, requests);
    };
    anew = GetWebMapDrawing();
    anew.basePicture = nullptr;
    anew.drawBase = [this](Canvas& canvas, Chart& view, const Viewport& viewport, bool requests) {
      return DrawWebMapTilesAnew(map, canvas, view, viewport, requests);
    };
    const PointD centre = TestSupport::DemoHarbourPoint(-300, 200);
    for (Chart* view : {&kept, &reference}) {
      view->SetSize(kViewWidth, kViewHeight);
      view->CenterOn(centre.x, centre.y, false);
      view->SetScaleDenominator(25000);
      view->SetFurniture(false, false);
      view->SetWebMapFlags(true, false);
      view->SetActive(true);
    }
  }
  void TearDown() override {
    kept.SetActive(false);
    reference.SetActive(false);
    UninstallWebMapDrawing();
    WebMapManager::Instance().Remove("kept-frames", false);
    ShowLandAndWorld();
    TileCache::Instance().Clear();
  }

  // Caches every base-map tile the view shows that is not cached yet.
  void CacheTilesOf(const Chart& view) {
    WebTileLayout layout;
    ASSERT_TRUE(LayOutWebTiles(map->Source(), view.ViewportRef(), CellCatalog::Instance().Projection().eccentricity == 0,
                               GetPixelSizeMm(), &layout));
    for (const TileKey& tile : layout.visible) {
      if (!stored.insert(tile).second) continue;
      TileCacheEntry entry;
      entry.expiry = INT64_MAX;
      entry.image = TilePng(tile);
      ASSERT_TRUE(map->StoreTile(tile, entry, false));
    }
  }
  // Draws frames of the view with the web map drawn so, until one completes.
  bool Render(Chart& view, const WebMapDrawing& drawing) {
    SetWebMapDrawing(drawing);
    for (int i = 0; i < 8; ++i)
      if (work.Render(view)) return true;
    return false;
  }
  static Image& Front(Chart& view) { return const_cast<RenderPlane*>(view.Renderer()->FrontPlane())->image; }
  int64_t DifferingPixels() {
    ImageLock a, b;
    EXPECT_TRUE(a.Lock(&Front(kept)) && b.Lock(&Front(reference)));
    int64_t differ = 0;
    for (int32_t y = 0; y < kViewHeight; ++y)
      for (int32_t x = 0; x < kViewWidth; ++x)
        differ += std::memcmp(a.data + y * a.stride + x * 4, b.data + y * b.stride + x * 4, 4) != 0;
    return differ;
  }
  size_t ColoursShown() {
    ImageLock pixels;
    EXPECT_TRUE(pixels.Lock(&Front(kept)));
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < kViewHeight; ++y)
      for (int32_t x = 0; x < kViewWidth; ++x) {
        uint32_t c;
        std::memcpy(&c, pixels.data + y * pixels.stride + x * 4, 4);
        colours.insert(c);
      }
    return colours.size();
  }

  std::shared_ptr<WebMap> map;
  WebMapDrawing asTheProgram, anew;
  int drawnThroughCanvas = 0;
  Chart kept, reference;
  std::set<TileKey> stored;
  TestSupport::FrameWork work;
};

TEST_F(KeptBaseMapFrameTest, EveryFrameEqualsTheFrameWithTheBaseMapDrawnAnew) {
  struct Move {
    int32_t dx, dy;
    int32_t rotation;  // hundredths of a degree
  };
  // Drag steps, pans that wrap the kept picture's origin round both ways and cross tile borders,
  // a turn (the turned view's base map is drawn through the canvas) and back.
  const Move moves[] = {{0, 0, 0},      {20, 0, 0},     {20, 0, 0},     {-37, 13, 0},  {150, -90, 0},
                        {-240, 150, 0}, {-240, 150, 0}, {590, -390, 0}, {-300, 200, 0}, {0, 0, 3000},
                        {40, 0, 3000},  {0, 0, 0},      {-20, 0, 0},    {-20, 0, 0}};
  for (size_t i = 0; i < std::size(moves); ++i) {
    const Move& move = moves[i];
    for (Chart* view : {&kept, &reference}) {
      if (view->ViewportRef().rotation != move.rotation) view->SetRotation(move.rotation);
      view->PanBy(move.dx, move.dy);
    }
    CacheTilesOf(kept);
    // The reference: the chart's tiles drawn and cached, then its frame made from them.
    ASSERT_TRUE(Render(reference, anew)) << "step " << i;
    reference.Renderer()->InvalidateBase();
    reference.Invalidate(false);
    ASSERT_TRUE(Render(reference, anew)) << "step " << i;
    const int throughCanvas = drawnThroughCanvas;
    ASSERT_TRUE(Render(kept, asTheProgram)) << "step " << i;
    if (move.rotation == 0) {
      EXPECT_EQ(drawnThroughCanvas, throughCanvas) << "step " << i << ": not laid from the kept picture";
    }
    EXPECT_EQ(DifferingPixels(), 0) << "step " << i;
    // The base map shows where the land is: its tiles' pixels are nearly all different.
    EXPECT_GT(ColoursShown(), 5000u) << "step " << i;
  }
}

std::shared_ptr<const Image> PictureOfBytes(int32_t bytes) {
  auto picture = std::make_shared<Image>();
  EXPECT_TRUE(picture->Create(bytes / 4 / 16, 16, ImageBase::kBgraPremultiplied));
  return picture;
}

TEST(DecodedTilesTest, KeepsToItsBudgetDroppingTheLeastRecentlyUsed) {
  DecodedTiles tiles(3 * 64 * 1024);
  const TileKey a{5, 1, 1}, b{5, 2, 1}, c{5, 3, 1}, d{5, 4, 1};
  tiles.Add(a, PictureOfBytes(64 * 1024), 10);
  tiles.Add(b, PictureOfBytes(64 * 1024), 10);
  tiles.Add(c, PictureOfBytes(64 * 1024), 10);
  ASSERT_NE(tiles.Find(a), nullptr);  // a is now the most recently used
  tiles.Add(d, PictureOfBytes(64 * 1024), 10);
  EXPECT_EQ(tiles.Count(), 3u);
  EXPECT_EQ(tiles.Bytes(), 3 * 64 * 1024);
  EXPECT_EQ(tiles.Find(b), nullptr);
  EXPECT_NE(tiles.Find(a), nullptr);
  // An empty tile costs nothing; a picture larger than the budget is kept alone.
  tiles.Add(b, nullptr, 10);
  EXPECT_EQ(tiles.Bytes(), 3 * 64 * 1024);
  const uint64_t serial = tiles.Add(c, PictureOfBytes(4 * 64 * 1024), 10);
  EXPECT_EQ(tiles.Count(), 1u);
  EXPECT_EQ(tiles.Find(c)->serial, serial);
  // A forgotten tile is gone, and the change is counted.
  const uint64_t changes = tiles.Changes();
  tiles.Forget(c);
  EXPECT_EQ(tiles.Find(c), nullptr);
  EXPECT_EQ(tiles.Bytes(), 0);
  EXPECT_EQ(tiles.Changes(), changes + 1);
}

}  // namespace
}  // namespace Vantir
