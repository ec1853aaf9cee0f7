// The main window with the road map under the chart, dragged as an operator drags it: while the
// button is still down a frame shows the base map moved with the pointer, the tiles the drag
// brought into view included, and the frames of the drag decode only those tiles: the rest of the
// picture is the one the frame before had, moved.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "chartdata/cell_catalog.h"
#include "foundation/task_manager.h"
#include "render/canvas/display_units.h"
#include "services/online_map_presets.h"
#include "services/web_map.h"
#include "services/web_map_geometry.h"
#include "services/web_map_manager.h"
#include "services/web_map_task.h"
#include "services/web_tile_renderer.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tests/support/host_mouse.h"
#include "tests/support/web_tile_fixture.h"

namespace Vantir::ProgramTest {
namespace {

bool Near(Color a, Color b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

class ProgramBaseMapTest : public ProgramWindowTest {
 protected:
  void BeforeStart() override {
    ASSERT_TRUE(tiles.Start());
    // The road map chosen on the settings page in an earlier session, its tiles on loopback.
    PresetConfig({{kRoadMapHostKey, "127.0.0.1"}, {kRoadMapPortKey, std::to_string(tiles.port())}, {"OnlineMap", "0"}});
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    tiles.Stop();
  }
  void Mouse(Uint32 type, int x, int y) { SendLeftButton(dialog->HostWindow(), type, x, y); }

  static std::shared_ptr<WebMap> RoadMap() { return WebMapManager::Instance().Find(kRoadMapName); }
  // The road map's tiles in view all arrived and drawn.
  static bool BaseMapComplete() {
    const std::shared_ptr<WebMap> map = RoadMap();
    return map && !TaskManager::Instance().HasPending(WebMapTask::kTypeId, false, map->TaskKey()) &&
           MainChart().FrameComplete();
  }
  // The road-map tile whose imagery lies under window pixel (x, y) of the main chart as it is now.
  static TileKey TileUnder(int x, int y) {
    const std::shared_ptr<WebMap> map = RoadMap();
    const Viewport& vp = MainChart().SyncViewport();
    double mx, my;
    vp.ScreenToMap(x, y, &mx, &my);
    PointD web{mx, my};
    if (CellCatalog::Instance().Projection().eccentricity != 0) web = ChartToWebMercator(mx, my);
    if (map->Source().gcjOffset) web = ToGcjWebMercator(web.x, web.y);
    const uint8_t z = ChooseTileZoom(map->Source(), vp.scale, GetPixelSizeMm());
    const TileRange r = TileRangeOf(z, RectD{web.x, web.y, web.x, web.y});
    return TileKey{z, r.x0, r.y0};
  }
  // The road-map tiles the main chart shows as it is now.
  static std::set<TileKey> TilesInView() {
    WebTileLayout layout;
    EXPECT_TRUE(LayOutWebTiles(RoadMap()->Source(), MainChart().SyncViewport(),
                               CellCatalog::Instance().Projection().eccentricity == 0, GetPixelSizeMm(), &layout));
    return std::set<TileKey>(layout.visible.begin(), layout.visible.end());
  }
  // A pixel of row `y` between `from` and `to` well inside one tile (the same tile 4 px either side).
  static int InsideATile(int from, int to, int y) {
    for (int x = from + 4; x < to - 4; ++x)
      if (TileUnder(x - 4, y) == TileUnder(x, y) && TileUnder(x + 4, y) == TileUnder(x, y)) return x;
    return -1;
  }

  Vantir::Test::WebTileFixture tiles;
};

TEST_F(ProgramBaseMapTest, WhileTheButtonIsDownAFrameShowsTheBaseMapMovedWithThePointer) {
  ASSERT_TRUE(TickUntil([] { return BaseMapComplete(); }));
  Paint();
  const int y = 540, pressed = 960;
  const Color underPointer = PixelAt(pressed, y);
  ASSERT_TRUE(Near(underPointer, Vantir::Test::WebTileFixture::TileColour(TileUnder(pressed, y))))
      << "no road map under the pointer";
  // A drag to the right past the next tile border: the tile under the pointer covers, after it,
  // the place where its right-hand neighbour was.
  int border = pressed;
  while (border < pressed + 600 && PixelAt(border, y) == underPointer) ++border;
  ASSERT_LT(border, pressed + 600);
  const int dx = border - pressed + 12;
  const std::set<TileKey> before = TilesInView();
  const int64_t decoded = WebTilesDecoded();
  Mouse(SDL_MOUSEMOTION, pressed, y);
  Mouse(SDL_MOUSEBUTTONDOWN, pressed, y);
  Mouse(SDL_MOUSEMOTION, pressed + dx / 2, y);
  Mouse(SDL_MOUSEMOTION, pressed + dx, y);
  // The button stays down until the drag's frame is drawn and shown.
  ASSERT_TRUE(TickUntil([] { return MainChart().FrameComplete(); }));
  Paint();
  EXPECT_EQ(PixelAt(pressed + dx, y), underPointer) << "the base map did not follow the pointer";
  // At most the tiles that came into view were decoded (fewer when an earlier frame had them).
  size_t cameIntoView = 0;
  for (const TileKey& tile : TilesInView()) cameIntoView += before.count(tile) == 0;
  EXPECT_LE(WebTilesDecoded() - decoded, int64_t(cameIntoView)) << "the drag decoded tiles it showed before";
  // The strip the drag uncovered on the left shows the road map's tiles that came into view.
  const int strip = InsideATile(0, dx, y);
  ASSERT_GE(strip, 0);
  EXPECT_TRUE(Near(PixelAt(strip, y), Vantir::Test::WebTileFixture::TileColour(TileUnder(strip, y))))
      << "the uncovered strip at x " << strip << " shows no tile";
  Mouse(SDL_MOUSEBUTTONUP, pressed + dx, y);
  Picture("base_map_after_drag");
}

}  // namespace
}  // namespace Vantir::ProgramTest
