// Frame renderer driven on the test's thread (no render thread): the previous picture moved, scaled
// and rotated into a new view, resize, tiles taken from the cache, the refresh path, the blits of
// Paint, and the frame log.
#include "render/frame/frame_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/thread/engine_lock.h"
#include "render/frame/frame_log.h"
#include "render/frame/render_list.h"
#include "render/thread/render_thread.h"
#include "render/tiles/small_block_pool.h"
#include "render/tiles/tile_cache.h"
#include "render/frame/tracking_layer.h"
#include "tests/render/chart_view_fixture.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

using TestSupport::FindColour;
using TestSupport::FrameWork;
using TestSupport::kMarkerBlue;
using TestSupport::kMarkerRed;
using TestSupport::MarkerLayer;
using TestSupport::PixelOf;

constexpr int32_t kRendererWidth = 300, kRendererHeight = 200;
const PointD kMark{1000, 2000};

class FrameRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::EnsurePresentationLibrary();
    SmallBlockPool::Start();
    GetFrameRenderState() = FrameRenderState{};
    palette = DisplaySettings::Instance().paletteId;
    background = ChartBackgroundColour();
    chart.SetSize(kRendererWidth, kRendererHeight);
    chart.SetScaleDenominator(20000);
    chart.CenterOn(kMark.x, kMark.y, false);
    marker = std::make_shared<MarkerLayer>(kMark, kMarkerRed);
    chart.LayerList().Add(marker);
    chart.SetActive(true);
  }
  void TearDown() override {
    chart.SetActive(false);
    // A test that changes the palette gets it back here, however it ended.
    if (DisplaySettings::Instance().paletteId != palette) {
      DisplaySettings::Instance().paletteId = palette;
      InstallChartDrawingObjects();
    }
    TileCache::Instance().Clear();
    SmallBlockPool::Shutdown();
    TestSupport::ReleasePresentationLibrary();
  }
  Image& Front() { return const_cast<RenderPlane*>(chart.Renderer()->FrontPlane())->image; }
  PointI MarkOnFront() {
    PointI p{-1, -1};
    EXPECT_TRUE(FindColour(Front(), kMarkerRed, &p));
    return p;
  }
  PointI Expected(const Viewport& vp, const PointD& at) {
    PointI p;
    vp.MapToScreen(at.x, at.y, &p.x, &p.y);
    return p;
  }

  Chart chart;
  std::shared_ptr<MarkerLayer> marker;
  FrameWork work;
  uint8_t palette = 0;
  Color background;
};

TEST_F(FrameRendererTest, FirstFrameComposesTilesBackgroundAndLayers) {
  ASSERT_TRUE(work.Render(chart));
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_TRUE(chart.TakeFrameReady());
  EXPECT_TRUE(chart.Renderer()->IsBaseValid());
  const PointI mark = MarkOnFront();
  EXPECT_EQ(mark.x, kRendererWidth / 2);
  EXPECT_EQ(mark.y, kRendererHeight / 2);
  EXPECT_EQ(PixelOf(Front(), 5, 5), background);
  EXPECT_EQ(GetFrameRenderState().tilesRendered, static_cast<int32_t>(work.plan.keys.size()));
  EXPECT_GT(work.plan.keys.size(), 0u);
}

TEST_F(FrameRendererTest, APanShiftsTheOldPictureByExactlyThePanBeforeTilesAreRedrawn) {
  ASSERT_TRUE(work.Render(chart));
  const Viewport before = chart.Renderer()->RenderViewport();
  chart.PanBy(7, -4);
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    chart.Renderer()->ReusePanned(before, chart.ViewportRef());
  }
  const PointI mark = MarkOnFront();
  EXPECT_EQ(mark.x, kRendererWidth / 2 + 7);
  EXPECT_EQ(mark.y, kRendererHeight / 2 - 4);
  // Uncovered by the shift: the left columns and the bottom rows.
  EXPECT_EQ(PixelOf(Front(), 3, 100), background);
  EXPECT_EQ(PixelOf(Front(), 150, kRendererHeight - 2), background);
}

// The picture a pan shows at once is the old one drawn over the background at its new place, byte
// for byte: for a picture of opaque pixels, as a frame is, and for one with translucent pixels.
TEST_F(FrameRendererTest, APanMovesThePictureAsDrawingItOverTheBackgroundWould) {
  for (const bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent pixels" : "opaque pixels");
    ASSERT_TRUE(work.Render(chart));
    Image old;
    ASSERT_TRUE(old.Create(kRendererWidth, kRendererHeight, ImageBase::kBgraPremultiplied));
    {
      ImageLock front, copy;
      ASSERT_TRUE(front.Lock(&Front()) && copy.Lock(&old));
      if (translucent) {
        for (int32_t y = 60; y < 70; ++y)
          for (int32_t x = 20; x < 200; ++x) std::memcpy(front.data + y * front.stride + x * 4, "\x10\x40\x30\x80", 4);
      }
      ASSERT_EQ(front.stride, copy.stride);
      std::memcpy(copy.data, front.data, size_t(front.size));
    }
    const Viewport before = chart.Renderer()->RenderViewport();
    chart.PanBy(7, -4);
    {
      std::lock_guard<std::mutex> lock(EngineMutex());
      chart.Renderer()->ReusePanned(before, chart.ViewportRef());
    }
    Image expected;
    Canvas canvas;
    ASSERT_TRUE(expected.Create(kRendererWidth, kRendererHeight, ImageBase::kBgraPremultiplied) &&
                canvas.BindImage(&expected));
    canvas.BeginDraw();
    canvas.Clear(background);
    canvas.DrawImage(&old, RectF{7, -4, 7, -4}, RectI{}, 1.0f);
    canvas.EndDraw();
    ImageLock shown, drawn;
    ASSERT_TRUE(shown.Lock(&Front()) && drawn.Lock(&expected));
    EXPECT_EQ(std::memcmp(shown.data, drawn.data, size_t(drawn.size)), 0);
    chart.PanBy(-7, 4);
  }
}

TEST_F(FrameRendererTest, ReuseClearsThePictureWhenTheViewMovedTooFar) {
  struct Case {
    const char* name;
    std::function<void(Chart&)> change;
  } cases[] = {
      {"pan wider than the view", [](Chart& c) { c.PanBy(kRendererWidth + 1, 0); }},
      {"zoom by 20", [](Chart& c) { c.ZoomBy(20); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(work.Render(chart));
    const Viewport before = chart.Renderer()->RenderViewport();
    c.change(chart);
    {
      std::lock_guard<std::mutex> lock(EngineMutex());
      if (before.scale == chart.ViewportRef().scale) {
        chart.Renderer()->ReusePanned(before, chart.ViewportRef());
      } else {
        chart.Renderer()->ReuseScaled(before, chart.ViewportRef());
      }
    }
    PointI p;
    EXPECT_FALSE(FindColour(Front(), kMarkerRed, &p)) << c.name;
    EXPECT_EQ(PixelOf(Front(), kRendererWidth / 2, kRendererHeight / 2), background) << c.name;
    chart.CenterOn(kMark.x, kMark.y, false);
    chart.SetScaleDenominator(20000);
  }
}

TEST_F(FrameRendererTest, ZoomAndRotationCarryTheOldPictureToWhereTheMapNowIs) {
  const PointD offCentre{kMark.x + 300, kMark.y + 200};
  auto second = std::make_shared<MarkerLayer>(offCentre, kMarkerBlue);
  chart.SetActive(false);
  chart.LayerList().Add(second);
  chart.SetActive(true);
  struct Case {
    const char* name;
    std::function<void(Chart&)> change;
  } cases[] = {
      {"zoom in at a point", [](Chart& c) { c.ZoomAt(2, 100, 60, true); }},
      {"zoom out", [](Chart& c) { c.ZoomBy(0.5); }},
      {"rotate 30 degrees", [](Chart& c) { c.SetRotation(3000); }},
      {"pinch", [](Chart& c) { c.ZoomRotateAt(1.5, -4500, 180, 90, true); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(work.Render(chart));
    const Viewport before = chart.Renderer()->RenderViewport();
    c.change(chart);
    {
      std::lock_guard<std::mutex> lock(EngineMutex());
      chart.Renderer()->ReuseScaled(before, chart.ViewportRef());
    }
    PointI got;
    ASSERT_TRUE(FindColour(Front(), kMarkerBlue, &got)) << c.name;
    const PointI want = Expected(chart.ViewportRef(), offCentre);
    EXPECT_NEAR(got.x, want.x, 2) << c.name;
    EXPECT_NEAR(got.y, want.y, 2) << c.name;
  }
}

TEST_F(FrameRendererTest, ResizeKeepsTheOldPictureAtTheTopLeft) {
  ASSERT_TRUE(work.Render(chart));
  // The layer looks at the shown picture before the resized frame puts any tile on it.
  Color keptMark, grownArea;
  marker->onDraw = [&] {
    keptMark = PixelOf(Front(), kRendererWidth / 2, kRendererHeight / 2);
    grownArea = PixelOf(Front(), kRendererWidth + 50, 20);
  };
  chart.SetSize(kRendererWidth + 100, kRendererHeight + 50);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(keptMark, kMarkerRed);
  EXPECT_EQ(grownArea, background);
  EXPECT_EQ(Front().Width(), kRendererWidth + 100);

  // Smaller: the top-left part stays, the mark with it.
  keptMark = Color{};
  marker->onDraw = [&] { keptMark = PixelOf(Front(), kRendererWidth / 2, kRendererHeight / 2); };
  chart.SetSize(kRendererWidth / 2 + 20, kRendererHeight / 2 + 20);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(keptMark, kMarkerRed);
  EXPECT_EQ(Front().Width(), kRendererWidth / 2 + 20);
}

TEST_F(FrameRendererTest, CachedTilesAreNotDrawnAgainAndLayersAloneTakeTheRefreshPath) {
  ASSERT_TRUE(work.Render(chart));
  const int32_t drawn = GetFrameRenderState().tilesRendered;
  const int32_t cached = TileCache::Instance().BackgroundCount() + TileCache::Instance().BlobCount();

  // Nothing changed: the refresh path draws the layers over the kept base picture.
  chart.SetDirty(true);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(marker->Draws(), 2);
  EXPECT_EQ(GetFrameRenderState().tilesRendered, drawn);
  EXPECT_EQ(TileCache::Instance().BackgroundCount() + TileCache::Instance().BlobCount(), cached);

  // A full render of the same view: every tile comes from the cache.
  chart.Invalidate(true);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(GetFrameRenderState().tilesRendered, drawn);
  EXPECT_TRUE(chart.Renderer()->IsBaseValid());
  EXPECT_EQ(MarkOnFront().x, kRendererWidth / 2);
}

// A frame layer that writes down the notices and draws it is given, in order.
class NoticedLayer : public TrackingLayer {
 public:
  struct Call {
    bool begin;
    Viewport viewport;
  };
  void BeginFrame(const Viewport& viewport) override { calls.push_back(Call{true, viewport}); }
  void Draw(Canvas&, Chart&, const Viewport& viewport) override { calls.push_back(Call{false, viewport}); }
  std::vector<Call> calls;
};

// Each frame, full or a refresh of the layers alone, tells the frame layers it begins, with the
// viewport their draw then gets, before anything of it is drawn.
TEST_F(FrameRendererTest, FrameLayersHearOfEachFrameBeforeItsDraw) {
  chart.SetActive(false);
  auto noticed = std::make_shared<NoticedLayer>();
  chart.LayerList().Add(noticed);
  chart.SetActive(true);
  const auto expectFrame = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(noticed->calls.size(), 2u);
    EXPECT_TRUE(noticed->calls[0].begin);
    EXPECT_FALSE(noticed->calls[1].begin);
    EXPECT_TRUE(noticed->calls[0].viewport.SameView(chart.Renderer()->RenderViewport()));
    EXPECT_TRUE(noticed->calls[1].viewport.SameView(noticed->calls[0].viewport));
    noticed->calls.clear();
  };
  ASSERT_TRUE(work.Render(chart));
  expectFrame("first frame");
  chart.PanBy(100, 0);
  ASSERT_TRUE(work.Render(chart));
  expectFrame("after a pan");
  chart.PanBy(-100, 0);
  ASSERT_TRUE(work.Render(chart));
  expectFrame("back over cached tiles");
  chart.SetDirty(true);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_TRUE(chart.Renderer()->IsBaseValid());
  expectFrame("refresh");
}

TEST_F(FrameRendererTest, APanDrawsOnlyTheTilesItUncovers) {
  GetFrameRenderState().tileSize = 64;
  ASSERT_TRUE(work.Render(chart));
  const int32_t first = GetFrameRenderState().tilesRendered;
  const std::vector<uint64_t> before = work.plan.keys;
  chart.PanBy(-64, 0);
  ASSERT_TRUE(work.Render(chart));
  int32_t fresh = 0;
  for (uint64_t key : work.plan.keys) fresh += std::find(before.begin(), before.end(), key) == before.end();
  EXPECT_GT(fresh, 0);
  EXPECT_EQ(GetFrameRenderState().tilesRendered - first, fresh);
  EXPECT_EQ(TileCache::Instance().LevelCount(), 1);

  // Zoom and rotation start a level of their own: every tile is drawn.
  const int32_t beforeZoom = GetFrameRenderState().tilesRendered;
  chart.ZoomBy(2);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(GetFrameRenderState().tilesRendered - beforeZoom, static_cast<int32_t>(work.plan.keys.size()));
  chart.SetRotation(1000);
  const int32_t beforeRotation = GetFrameRenderState().tilesRendered;
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(GetFrameRenderState().tilesRendered - beforeRotation, static_cast<int32_t>(work.plan.keys.size()));
  EXPECT_EQ(TileCache::Instance().LevelCount(), 3);
}

TEST_F(FrameRendererTest, TrimmingAfterManyTilesKeepsThePlansTiles) {
  // 1024-pixel tiles: the cache is trimmed once more than 21 tiles were drawn since the last trim.
  GetFrameRenderState().tileSize = 1024;
  chart.SetSize(1500, 1000);  // four to six tiles a frame
  int32_t drawnBefore = 0;
  bool trimmed = false;
  for (int pan = 0; pan < 12 && !trimmed; ++pan) {
    ASSERT_TRUE(work.Render(chart));
    trimmed = GetFrameRenderState().tilesRendered < drawnBefore;
    drawnBefore = GetFrameRenderState().tilesRendered;
    chart.PanBy(1500, 0);
  }
  ASSERT_TRUE(trimmed);
  EXPECT_LE(GetFrameRenderState().tilesRendered, 21);
  // Whatever the trim took, the last plan's tiles are still there.
  TileStore* store = TileCache::Instance().GetStore(work.plan.LevelKey(), false);
  ASSERT_NE(store, nullptr);
  for (uint64_t key : work.plan.keys) EXPECT_NE(store->Find(key).kind, TileStore::kNone);
}

TEST_F(FrameRendererTest, ANewBackgroundColourEmptiesTheTileCache) {
  ASSERT_TRUE(work.Render(chart));
  ASSERT_GT(TileCache::Instance().BackgroundCount(), 0);
  DisplaySettings::Instance().paletteId = palette == 0 ? 2 : 0;  // night and day differ in NODTA
  InstallChartDrawingObjects();
  ASSERT_NE(ChartBackgroundColour(), background);
  chart.SetDirty(true);
  chart.Renderer()->InvalidateBase();
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(TileCache::Instance().Background(), ChartBackgroundColour());
  EXPECT_EQ(PixelOf(Front(), 5, 5), ChartBackgroundColour());
}

TEST_F(FrameRendererTest, PaintShowsTheLastPictureCorrectedForChangesMadeSince) {
  chart.SetFurniture(false, false);
  ASSERT_TRUE(work.Render(chart));
  Image window;
  ASSERT_TRUE(window.Create(kRendererWidth, kRendererHeight, 1));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&window));

  chart.PanBy(12, 5);
  chart.Paint(&canvas, true);
  PointI got;
  ASSERT_TRUE(FindColour(window, kMarkerRed, &got));
  EXPECT_EQ(got.x, kRendererWidth / 2 + 12);
  EXPECT_EQ(got.y, kRendererHeight / 2 + 5);

  chart.ZoomAt(2, kRendererWidth / 2 + 12, kRendererHeight / 2 + 5, true);  // zoom about the mark: it stays
  chart.Paint(&canvas, true);
  ASSERT_TRUE(FindColour(window, kMarkerRed, &got));
  EXPECT_NEAR(got.x, kRendererWidth / 2 + 12, 1);
  EXPECT_NEAR(got.y, kRendererHeight / 2 + 5, 1);

  chart.ZoomBy(20);  // beyond the reuse limit: background only
  chart.Paint(&canvas, true);
  EXPECT_FALSE(FindColour(window, kMarkerRed, &got));
  EXPECT_EQ(PixelOf(window, kRendererWidth / 2, kRendererHeight / 2), background);
}

// The demo harbour through the frame renderer: tiles with chart content under the frame overlay
// (cell outlines and texts) and a frame layer, at small tiles so that a pan uncovers whole columns.
// A frame layer that reports ships and how it drew them, for the frame log.
class ShipCountLayer : public MarkerLayer {
 public:
  using MarkerLayer::MarkerLayer;
  int64_t ShipsInLastFrame() const override { return 17; }
  const char* HowDrawn() const override { return "counted"; }
};

// One line per frame shown: its kind, its times, its ships, then its parts. A wake while the pan's
// layers draw cuts that attempt short: the pan is shown by the second, and its line counts both.
TEST_F(FrameRendererTest, TheFrameLogHasOneLinePerShownFrameOfItsKind) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("corvane_frame_log_" + std::to_string(getpid()) + ".txt")).string();
  std::remove(path.c_str());
  ASSERT_TRUE(OpenFrameLog(path));
  chart.SetActive(false);
  chart.LayerList().Add(std::make_shared<ShipCountLayer>(kMark, kMarkerBlue));
  chart.SetActive(true);

  ASSERT_TRUE(work.Render(chart));  // the first frame
  chart.PanBy(100, 0);
  bool woken = false;
  marker->onDraw = [&] {
    if (woken) return;
    woken = true;
    RenderThread::EnterRenderMode();
    RenderThread::Wake();
  };
  EXPECT_FALSE(work.Render(chart));  // cut short: no line
  RenderThread::LeaveRenderMode();
  RenderThread::Signals().wakeRequested = false;
  ASSERT_TRUE(woken);
  EXPECT_EQ(FrameLogLines(), 1);
  ASSERT_TRUE(work.Render(chart));
  chart.Invalidate(false);  // the same view, drawn again over the kept chart picture
  ASSERT_TRUE(work.Render(chart));
  chart.ZoomBy(1.5);
  ASSERT_TRUE(work.Render(chart));
  chart.PanBy(0, -30);
  ASSERT_TRUE(work.Render(chart));
  chart.Invalidate(true);  // the picture reset, as after a change of settings
  ASSERT_TRUE(work.Render(chart));
  // A view of zero size shows no frame and writes no line.
  chart.SetSize(0, kRendererHeight);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(FrameLogLines(), 6);
  CloseFrameLog();

  std::ifstream in(path);
  std::vector<std::string> kinds;
  std::vector<int> tries;
  std::string line;
  double lastStart = -1;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double start = -1, ms = -1;
    std::string kind, rest;
    int64_t ships = -1;
    ASSERT_TRUE(fields >> start >> kind >> ms >> ships) << line;
    EXPECT_GE(start, lastStart) << line;
    EXPECT_GE(ms, 0) << line;
    EXPECT_EQ(ships, 17) << line;
    lastStart = start;
    kinds.push_back(kind);
    std::map<std::string, std::string> parts;
    for (std::string field; fields >> field;) {
      const size_t eq = field.find('=');
      ASSERT_NE(eq, std::string::npos) << line;
      parts[field.substr(0, eq)] = field.substr(eq + 1);
    }
    ASSERT_EQ(parts.size(), 7u) << line;
    tries.push_back(std::stoi(parts["tries"]));
    EXPECT_GE(std::stod(parts["since"]), ms) << line;
    EXPECT_GE(std::stod(parts["cpu"]), 0) << line;
    EXPECT_GE(std::stod(parts["layers"]), 0) << line;
    EXPECT_LE(std::stod(parts["layers"]), ms) << line;
    // The first frame finds the tile cache empty; a refresh draws no tile.
    if (kinds.size() == 1) {
      EXPECT_GT(std::stoi(parts["tiles"]), 0) << line;
    }
    if (kind == "refresh") {
      EXPECT_EQ(std::stoi(parts["tiles"]), 0) << line;
    }
    EXPECT_EQ(parts["webtiles"], "0") << line;  // no web map here
    EXPECT_EQ(parts["drawn"], "counted") << line;
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"full", "pan", "refresh", "full", "pan", "full"}));
  EXPECT_EQ(tries, (std::vector<int>{1, 2, 1, 1, 1, 1}));
  std::remove(path.c_str());
}

class HarbourFrameTest : public ::testing::Test {
 protected:
  static constexpr int32_t kTile = 64;
  static constexpr int32_t kViewWidth = 320, kViewHeight = 256;

  static void SetUpTestSuite() { TestSupport::LoadDemoHarbour(); }
  static void TearDownTestSuite() { TestSupport::UnloadDemoHarbour(); }
  void SetUp() override {
    InstallChartDrawingObjects();
    GetFrameRenderState() = FrameRenderState{};
    GetFrameRenderState().tileSize = kTile;
    TileCache::Instance().Clear();
    // West of the island: land, the drying line and the depth bands side by side.
    centre = TestSupport::DemoHarbourPoint(-1200, 0);
    chart.SetSize(kViewWidth, kViewHeight);
    chart.SetScaleDenominator(40000);
    chart.CenterOn(centre.x, centre.y, false);
    chart.SetFurniture(false, false);
    marker = std::make_shared<MarkerLayer>(centre, kMarkerRed);
    chart.LayerList().Add(marker);
    chart.SetActive(true);
  }
  void TearDown() override {
    chart.SetActive(false);
    TileCache::Instance().Clear();
  }
  Image& Front() { return const_cast<RenderPlane*>(chart.Renderer()->FrontPlane())->image; }
  std::vector<Color> Pixels() {
    std::vector<Color> all;
    ImageLock lock;
    if (!lock.Lock(&Front())) return all;
    for (int32_t y = 0; y < kViewHeight; ++y) {
      for (int32_t x = 0; x < kViewWidth; ++x) all.push_back(lock.PixelAt(x, y));
    }
    return all;
  }
  // How many pixels differ between two pictures of the view (-1 when they differ in size).
  static int32_t Differing(const std::vector<Color>& a, const std::vector<Color>& b) {
    if (a.size() != b.size()) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
    return n;
  }
  const RenderPlane* Shown() const { return chart.Renderer()->FrontPlane(); }

  PointD centre;
  Chart chart;
  std::shared_ptr<MarkerLayer> marker;
  FrameWork work;
};

TEST_F(HarbourFrameTest, APanOverCachedTilesShowsWhatTheTileByTileFrameShowed) {
  // The picture shown while the frame layers draw: a frame drawn tile by tile draws its tiles onto
  // it afterwards, a frame from cached tiles replaces it whole.
  const RenderPlane* shownAtDraw = nullptr;
  marker->onDraw = [&] { shownAtDraw = Shown(); };
  ASSERT_TRUE(work.Render(chart));
  // A pan uncovering a column of tiles: the missing tiles are drawn onto the shown picture and kept.
  chart.PanBy(kTile, 0);
  const int32_t drawnBefore = GetFrameRenderState().tilesRendered;
  ASSERT_TRUE(work.Render(chart));
  EXPECT_EQ(Shown(), shownAtDraw);
  EXPECT_GT(GetFrameRenderState().tilesRendered, drawnBefore);
  TileStore* store = TileCache::Instance().GetStore(work.plan.LevelKey(), false);
  ASSERT_NE(store, nullptr);
  for (uint64_t key : work.plan.keys) EXPECT_NE(store->Find(key).kind, TileStore::kNone);
  const std::vector<Color> tileByTile = Pixels();
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_TRUE(chart.Renderer()->IsBaseValid());

  // Back and there again: every tile is cached and none is drawn anew.
  chart.PanBy(-kTile, 0);
  ASSERT_TRUE(work.Render(chart));
  chart.PanBy(kTile, 0);
  const int32_t drawn = GetFrameRenderState().tilesRendered;
  chart.TakeFrameReady();
  ASSERT_TRUE(work.Render(chart));
  EXPECT_NE(Shown(), shownAtDraw);
  EXPECT_EQ(GetFrameRenderState().tilesRendered, drawn);
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_TRUE(chart.TakeFrameReady());
  EXPECT_TRUE(chart.Renderer()->IsBaseValid());
  const std::vector<Color> fromCache = Pixels();
  EXPECT_EQ(Differing(tileByTile, fromCache), 0);

  // What the pictures hold: chart colours from the tiles, the layer's mark and the overlay (what
  // changes when the cell outlines are switched off).
  std::set<uint32_t> colours;
  for (const Color& c : fromCache) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
  EXPECT_GE(colours.size(), 4u);
  PointI mark;
  ASSERT_TRUE(FindColour(Front(), kMarkerRed, &mark));
  EXPECT_EQ(mark.x, kViewWidth / 2 + kTile);
  EXPECT_EQ(mark.y, kViewHeight / 2);
  chart.SetCellOutlineFlags(false, false);
  chart.Invalidate(true);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_GT(Differing(fromCache, Pixels()), 0);
}

TEST_F(HarbourFrameTest, ACachedTileFoundDamagedIsDrawnAgainInTheSameFrame) {
  ASSERT_TRUE(work.Render(chart));
  const std::vector<Color> first = Pixels();
  TileStore* store = TileCache::Instance().GetStore(work.plan.LevelKey(), false);
  ASSERT_NE(store, nullptr);
  ASSERT_NE(store->blobs, nullptr);
  ASSERT_FALSE(store->blobs->empty());
  // A blob whose bytes no longer decode (raw bytes one short of a tile).
  const uint64_t damaged = store->blobs->begin()->first;
  TileBlob*& blob = store->blobs->begin()->second;
  const uint8_t junk[16] = {};
  TileBlob* bad = TileBlob::Make(TileBlob::kRaw, junk, sizeof junk);
  ASSERT_NE(bad, nullptr);
  TileBlob::Destroy(blob);
  blob = bad;

  const int32_t drawn = GetFrameRenderState().tilesRendered;
  chart.Invalidate(true);
  ASSERT_TRUE(work.Render(chart));
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_TRUE(chart.Renderer()->IsBaseValid());
  EXPECT_EQ(GetFrameRenderState().tilesRendered, drawn + 1);
  EXPECT_EQ(store->Find(damaged).kind, TileStore::kBlob);
  EXPECT_EQ(Differing(first, Pixels()), 0);
}

// A wake while the frame layers draw over a base built from cached tiles: nothing of the frame is
// shown and the view stays dirty; the next frame shows it whole over the base already built.
TEST_F(HarbourFrameTest, AWokenFrameFromCachedTilesShowsNothingOfItself) {
  ASSERT_TRUE(work.Render(chart));
  chart.PanBy(kTile, 0);
  ASSERT_TRUE(work.Render(chart));
  const std::vector<Color> expected = Pixels();
  chart.PanBy(-kTile, 0);
  ASSERT_TRUE(work.Render(chart));

  chart.PanBy(kTile, 0);
  std::vector<Color> shownAtWake;
  bool woken = false;
  marker->onDraw = [&] {
    if (woken) return;
    woken = true;
    shownAtWake = Pixels();
    RenderThread::EnterRenderMode();
    RenderThread::Wake();
  };
  const bool complete = work.Render(chart);
  RenderThread::LeaveRenderMode();
  RenderThread::Signals().wakeRequested = false;
  ASSERT_TRUE(woken);
  EXPECT_FALSE(complete);
  EXPECT_TRUE(chart.IsDirty());
  EXPECT_EQ(Differing(shownAtWake, Pixels()), 0);

  const int32_t drawn = GetFrameRenderState().tilesRendered;
  ASSERT_TRUE(work.Render(chart));
  EXPECT_FALSE(chart.IsDirty());
  EXPECT_EQ(GetFrameRenderState().tilesRendered, drawn);
  EXPECT_EQ(Differing(expected, Pixels()), 0);
}

}  // namespace
}  // namespace Vantir
