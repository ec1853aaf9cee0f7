// The road-map and satellite presets: their sources from the configuration store, switching
// between them on the main view and on another view, and the land areas and "world" cell that
// are hidden while tiles show.
#include "services/online_map_presets.h"

#include <gtest/gtest.h>

#include "chartdata/s57_catalogue.h"
#include "foundation/sqlite_base.h"
#include "presentation/display_settings.h"
#include "render/frame/chart.h"
#include "services/web_map.h"
#include "services/web_map_manager.h"
#include "tests/services/web_map_test_env.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

TEST(OnlineMapSettings, PresetsReadTheirServiceFromTheConfiguration) {
  WebMapTestEnv env;
  ASSERT_TRUE(env.Start());
  WebMapSource road = RoadMapSource();
  EXPECT_EQ(road.name, "road");
  EXPECT_EQ(road.host, "127.0.0.1");
  EXPECT_EQ(road.port, 80);
  EXPECT_FALSE(road.secure);
  EXPECT_TRUE(road.subdomains.empty());
  // %z, %x and %y stand for the zoom level, column and row of a tile.
  EXPECT_EQ(road.urlTemplate, "/road/%z/%x/%y.png");
  EXPECT_TRUE(road.gcjOffset);
  EXPECT_EQ(road.minZoom, 1);
  EXPECT_EQ(road.maxZoom, 20);
  EXPECT_EQ(road.memoryTiles, 500);
  EXPECT_EQ(road.diskTiles, 10000);
  EXPECT_TRUE(road.headers.empty());  // the downloads name the program themselves
  EXPECT_EQ(SatelliteMapSource().urlTemplate, "/satellite/%z/%x/%y.jpg");

  SqliteBase& config = GetConfigDb();
  // A source is read from the store at each call, so the values set here show up in the next
  // SatelliteMapSource() without a restart.
  config.SetConfigText(kSatelliteMapHostKey, "tiles.example");
  config.SetConfigText(kSatelliteMapSchemeKey, "HTTPS");
  // The list is split at commas, the blank before "b" is trimmed and the empty entry is dropped,
  // leaving a, b and c.
  config.SetConfigText(kSatelliteMapSubdomainsKey, "a, b,,c");
  config.SetConfigText(kSatelliteMapTemplateKey, "/s?x=%x&y=%y&z=%z");
  WebMapSource satellite = SatelliteMapSource();
  EXPECT_EQ(satellite.name, "satellite");
  EXPECT_EQ(satellite.host, "tiles.example");
  EXPECT_TRUE(satellite.secure);
  // No port was set for the satellite map, so it follows the scheme, which is recognised in
  // capitals too: 443 here, against 80 for the plain road map.
  EXPECT_EQ(satellite.port, 443);
  EXPECT_EQ(satellite.subdomains, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(satellite.urlTemplate, "/s?x=%x&y=%y&z=%z");

  struct Port {
    const char* text;
    uint16_t want;
  };
  // 40000 lies above the signed 16-bit range and must still be accepted. 70000 would wrap to 4464
  // and -1 to 65535 if they were merely cut to 16 bits; these, zero and plain text fall back to
  // 80.
  for (const Port& p : {Port{"65000", 65000}, Port{"40000", 40000}, Port{"70000", 80}, Port{"0", 80},
                        Port{"-1", 80}, Port{"http", 80}}) {
    config.SetConfigText(kRoadMapPortKey, p.text);
    EXPECT_EQ(RoadMapSource().port, p.want) << p.text;
  }
}

// The main view, the display settings and the tile manager are shared by the whole process, so
// each test has to hand them back as it found them.
class OnlineMapPresetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::EnsureChartEngine()); }
  void SetUp() override {
    ASSERT_TRUE(env.Start());
    land = ObjectCodeForAcronym("LNDARE");
    ASSERT_NE(land, 0);
    MainChart().SetSize(400, 300);
  }
  // HideWebTiles comes first because it does nothing once the main view's flag is off. It leaves
  // KeepsWebMapPicture set, so the flags are cleared separately. The last call covers a test that
  // ends with the flag off but the land still hidden.
  void TearDown() override {
    HideWebTiles();
    MainChart().SetActive(false);
    MainChart().SetWebMapFlags(false, false);
    ShowLandAndWorld();
  }
  // 99 means that no override is stored, which keeps a missing entry apart from the -1 of hidden
  // land and the 0 of land shown again.
  int32_t LandOverride(int32_t primitive) {
    auto it = DisplaySettings::Instance().scaleOverrides.find({land, primitive});
    return it == DisplaySettings::Instance().scaleOverrides.end() ? 99 : it->second;
  }
  bool Registered(const char* name) { return WebMapManager::Instance().Find(name) != nullptr; }

  WebMapTestEnv env;
  int32_t land = 0;
};

TEST_F(OnlineMapPresetTest, RoadThenSatelliteThenNone) {
  ShowRoadTiles();
  EXPECT_TRUE(Registered("road"));
  EXPECT_TRUE(WebMapManager::Instance().Find("road")->IsBase());
  EXPECT_TRUE(MainChart().IsWebMapShown());
  EXPECT_TRUE(MainChart().KeepsWebMapPicture());
  EXPECT_TRUE(MainChart().IsActive());
  // The S-57 primitives 1, 2 and 3 are point, line and area; land has to be hidden in each form.
  for (int32_t primitive : {1, 2, 3}) EXPECT_EQ(LandOverride(primitive), -1) << primitive;
  EXPECT_EQ(DisplaySettings::Instance().hiddenCells, std::set<std::string>{"world"});
  EXPECT_TRUE(std::filesystem::exists(env.TilesFolder() / "road.db"));

  // Switching needs no HideWebTiles in between: the other preset is removed first-hand by this
  // call, and the land and the "world" cell stay hidden throughout.
  ShowSatelliteTiles();
  EXPECT_FALSE(Registered("road"));
  EXPECT_TRUE(Registered("satellite"));
  EXPECT_EQ(LandOverride(3), -1);
  EXPECT_EQ(DisplaySettings::Instance().hiddenCells, std::set<std::string>{"world"});
  EXPECT_TRUE(std::filesystem::exists(env.TilesFolder() / "road.db"));  // the cache survives switching

  HideWebTiles();
  EXPECT_FALSE(Registered("road"));
  EXPECT_FALSE(Registered("satellite"));
  // The overrides are set to 0, not erased; an erased entry would read as 99.
  for (int32_t primitive : {1, 2, 3}) EXPECT_EQ(LandOverride(primitive), 0) << primitive;
  EXPECT_TRUE(DisplaySettings::Instance().hiddenCells.empty());
  EXPECT_FALSE(MainChart().IsWebMapShown());
  // Hiding clears only the shown flag; the one for keeping the picture stays on.
  EXPECT_TRUE(MainChart().KeepsWebMapPicture());
}

TEST_F(OnlineMapPresetTest, HidingWithTheFlagOffChangesNothing) {
  DisplaySettings::Instance().SetHiddenCells({"world"});
  // 1234 is a value the presets do not use, so any write to this entry would show.
  DisplaySettings::Instance().SetScaleOverrides({{{land, 3}, 1234}});
  HideWebTiles();
  EXPECT_EQ(DisplaySettings::Instance().hiddenCells, std::set<std::string>{"world"});
  EXPECT_EQ(LandOverride(3), 1234);
}

TEST_F(OnlineMapPresetTest, AnotherViewIsSwitchedOnItsOwn) {
  Chart playback;
  playback.SetSize(200, 100);
  ShowRoadTilesOn(playback, true);
  EXPECT_TRUE(playback.IsWebMapShown());
  EXPECT_TRUE(playback.IsActive());
  EXPECT_TRUE(Registered("road"));
  EXPECT_FALSE(MainChart().IsWebMapShown());
  // With false the view is switched and the road map is removed, but the satellite map is not
  // registered in its place.
  ShowSatelliteTilesOn(playback, false);
  EXPECT_FALSE(Registered("road"));
  EXPECT_FALSE(Registered("satellite"));  // not added

  // The main view's flag is off already; the other view's flag is still cleared.
  HideWebTilesOn(playback);
  EXPECT_FALSE(playback.IsWebMapShown());
  EXPECT_EQ(LandOverride(3), -1);  // land stays as the presets left it
  playback.SetActive(false);
}

}  // namespace
}  // namespace Vantir
