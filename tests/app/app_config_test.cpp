// The application configuration: defaults, stored values, the corrected ones, the AIS switch, saving.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_config.h"
#include "app/engine_lifecycle.h"
#include "app/map_view.h"
#include "foundation/sqlite_base.h"
#include "presentation/display_settings.h"
#include "render/canvas/display_units.h"
#include "tests/support/base_folder_test.h"

namespace Vantir::AppTest {
namespace {

using AppConfigTest = BaseFolderTest;

// With nothing stored, Load falls back to its built-in values. It also passes some of them on, so
// the pixel size and the DisplaySettings singleton are checked beside the fields of the
// configuration itself.
TEST_F(AppConfigTest, EmptyStoreGivesTheDefaults) {
  ASSERT_TRUE(InitEngine(kApplicationName));
  AppConfig& c = GetAppConfig();
  c.Load();
  EXPECT_DOUBLE_EQ(c.chartScale, 30000000.0);
  EXPECT_DOUBLE_EQ(c.chartCenterX, 122.0);
  EXPECT_DOUBLE_EQ(c.chartCenterY, 31.0);
  EXPECT_FLOAT_EQ(c.symbolScale, 0.6f);
  EXPECT_FLOAT_EQ(c.fontScale, 0.7f);
  EXPECT_FLOAT_EQ(c.mmPerPixel, 0.2f);
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), 0.2f);
  EXPECT_EQ(c.queryHour, 8);
  EXPECT_EQ(c.refreshTime, 5);
  EXPECT_FLOAT_EQ(c.scaleFactor, 1.0f);
  EXPECT_TRUE(c.aisEnabled);
  EXPECT_FALSE(c.mouseTracking);
  EXPECT_EQ(DisplaySettings::Instance().GetCategoryMode(), 2);
  EXPECT_FLOAT_EQ(DisplaySettings::Instance().symbolScale, 0.6f);
  EXPECT_DOUBLE_EQ(DisplaySettings::Instance().safetyContour, 8.0);
  // The safety depth follows the safety contour: both are 8 here, and a stored SafetyContour of
  // 12.5 alone gives a depth of 12.5 in the next test.
  EXPECT_DOUBLE_EQ(DisplaySettings::Instance().safetyDepth, 8.0);
}

// Each round stores text values, starts the engine, loads and shuts down again. A value that can't
// be used is replaced on loading rather than reported: a refreshTime of 0 becomes 5.
TEST_F(AppConfigTest, StoredValuesAndTheirCorrections) {
  struct Case {
    const char* scaleFactor;
    const char* queryHour;
    float wantScaleFactor;
    int32_t wantQueryHour;
  };
  // A scale factor of -1, 0 or "abc" gives 1, while 1.25 is kept. A query hour of 0 or an empty
  // text gives 8, while 3 and 12 are kept.
  const Case cases[] = {{"-1", "0", 1.0f, 8}, {"0", "3", 1.0f, 3}, {"1.25", "12", 1.25f, 12}, {"abc", "", 1.0f, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.scaleFactor) + "/" + k.queryHour);
    PresetConfig({{"ScaleFactor", k.scaleFactor}, {"QueryHour", k.queryHour}, {"refreshTime", "0"},
                  {"ChartScale", "25000"}, {"ChartCenterX", "124.535"}, {"ChartCenterY", "29"},
                  {"SymbolScale", "9"}, {"MouseTracking", "1"}, {"LabelType", "2"}, {"SafetyContour", "12.5"}});
    ASSERT_TRUE(InitEngine(kApplicationName));
    // The configuration is one object shared by the whole process, so it is reset here; otherwise
    // a value loaded in the round before could pass for one loaded now.
    GetAppConfig() = AppConfig{};
    AppConfig& c = GetAppConfig();
    c.Load();
    EXPECT_FLOAT_EQ(c.scaleFactor, k.wantScaleFactor);
    EXPECT_EQ(c.queryHour, k.wantQueryHour);
    EXPECT_EQ(c.refreshTime, 5);
    EXPECT_DOUBLE_EQ(c.chartScale, 25000);
    EXPECT_DOUBLE_EQ(c.chartCenterX, 124.535);
    EXPECT_TRUE(c.mouseTracking);
    EXPECT_EQ(c.labelType, 2);
    // A symbol scale outside 0.1 .. 5 is kept in the configuration but not applied.
    EXPECT_FLOAT_EQ(c.symbolScale, 9.0f);
    EXPECT_NE(DisplaySettings::Instance().symbolScale, 9.0f);
    EXPECT_DOUBLE_EQ(DisplaySettings::Instance().safetyDepth, 12.5);
    ShutdownEngine();
  }
}

// The switch is on by default, so only a stored 0 shows that the store was really read.
TEST_F(AppConfigTest, AisSwitchIsReadBackAtStartUp) {
  PresetConfig({{"AisEnabled", "0"}});
  ASSERT_TRUE(InitEngine(kApplicationName));
  GetAppConfig().Load();
  EXPECT_FALSE(GetAppConfig().aisEnabled);
}

// 24 and 2000 are accepted, 2000 being the largest usable size since 2001 is refused. Negative,
// huge and infinite sizes are refused too, which leaves a screen size of 0 and 0.2 mm per pixel.
TEST_F(AppConfigTest, ScreenSizeOutsideTheUsableRangeGivesTheDefaultPixelSize) {
  struct Case {
    const char* stored;
    bool usable;
  };
  for (const Case c : {Case{"24", true}, Case{"2000", true}, Case{"-24", false}, Case{"2001", false},
                       Case{"1e30", false}, Case{"inf", false}}) {
    SCOPED_TRACE(c.stored);
    PresetConfig({{"ScreenSize", c.stored}});
    ASSERT_TRUE(InitEngine(kApplicationName));
    GetAppConfig() = AppConfig{};
    AppConfig& config = GetAppConfig();
    config.Load();
    // Holds for accepted sizes as well, whose exact pixel size is not checked here.
    EXPECT_GT(config.mmPerPixel, 0);
    EXPECT_TRUE(std::isfinite(config.mmPerPixel));
    if (c.usable) {
      EXPECT_FLOAT_EQ(config.screenSize, std::stof(c.stored));
    } else {
      EXPECT_FLOAT_EQ(config.screenSize, 0);
      EXPECT_FLOAT_EQ(config.mmPerPixel, 0.2f);
    }
    ShutdownEngine();
  }
}

TEST_F(AppConfigTest, ShipDisplaySwitchesAreReadBackAtStartUp) {
  PresetConfig({{"Other.VecLine", "0"}, {"Other.PastTrack", "0"}, {"Other.HeadLine", "0"}, {"LabelType", "0"},
                {"MouseTracking", "1"}});
  ASSERT_TRUE(InitEngine(kApplicationName));
  GetAppConfig() = AppConfig{};
  // A reference to the shared object, not a copy, so it shows what the Load below writes.
  const AppConfig& config = GetAppConfig();
  GetAppConfig().Load();
  EXPECT_FALSE(config.vecLine);
  EXPECT_FALSE(config.pastTrack);
  EXPECT_FALSE(config.headLine);
  EXPECT_EQ(config.labelType, 0);
  EXPECT_TRUE(config.mouseTracking);
}

// Without a map view to ask, Save writes the centre and scale that Load read, so the stored
// position survives. The text changes form: "29" comes back as "29.000000".
TEST_F(AppConfigTest, SavingBeforeTheViewExistsWritesTheLoadedViewWithSixDecimals) {
  PresetConfig({{"ChartScale", "25000"}, {"ChartCenterX", "124.535"}, {"ChartCenterY", "29"}});
  ASSERT_TRUE(InitEngine(kApplicationName));
  GetAppConfig().Load();
  // The precondition of this test: with a view in place, the saved values need not be the loaded
  // ones.
  ASSERT_TRUE(IsMapViewNotCreated());
  GetAppConfig().Save();
  EXPECT_EQ(GetConfigDb().GetConfigText("ChartCenterX"), "124.535000");
  EXPECT_EQ(GetConfigDb().GetConfigText("ChartCenterY"), "29.000000");
  EXPECT_EQ(GetConfigDb().GetConfigText("ChartScale"), "25000.000000");
}

// InitEngine is left out on purpose, so Load and Save run with no store opened by this test; both
// must return normally and leave the default scale in place.
TEST_F(AppConfigTest, WithoutAStoreNothingIsReadOrWritten) {
  GetAppConfig().Load();
  GetAppConfig().Save();
  EXPECT_DOUBLE_EQ(GetAppConfig().chartScale, 30000000.0);
}

}  // namespace
}  // namespace Vantir::AppTest
