// Display settings: initial values, group queries, and setters that hand real changes (and only
// those) to the render thread.
#include "presentation/display_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "chartdata/cell_cache.h"
#include "chartdata/cell_catalog.h"
#include "foundation/render_handoff.h"
#include "tests/support/render_stand_in.h"

namespace Vantir {
namespace {

// Read during static initialisation of this test program, before main: the settings must already
// be whole then, whatever order the translation units were initialised in.
struct EarlyReader {
  // The starting values differ from the ones the test expects, so a constructor that read nothing
  // could not pass.
  bool importantText = false;
  double safetyContour = 0;
  bool viewingGroupListed = false;
  EarlyReader() {
    DisplaySettings& s = DisplaySettings::Instance();
    importantText = s.IsTextGroupOn(11);
    safetyContour = s.safetyContour;
    bool on = false;
    // Keeps whether the group is listed and drops its state: 31010 is listed but switched off.
    viewingGroupListed = s.FindViewingGroup(31010, on);
  }
};
const EarlyReader kEarly;

// The settings are one object for the whole program, so a change made in one test would reach the
// next. TearDown therefore puts the values back, and the test of initial values relies on that
// when it does not run first.
class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    SetRenderInvalidateHook([this] { ++posts_; });
  }
  void TearDown() override {
    // Removed before the setters below, so that putting values back no longer reaches the counter.
    SetRenderInvalidateHook({});
    DisplaySettings& s = DisplaySettings::Instance();
    // Must come before SetSymbolScale below: a hook set by a test refers to that test's local
    // variables, which are gone by now, and a real scale change would call it.
    s.SetSymbolScaleHook({});
    // Put back what the tests changed, for the tests that follow.
    s.SetTwoShades(false);
    s.SetSafetyDepth(10.0);
    s.SetShallowContour(5.0);
    s.SetSafetyContour(10.0);
    s.SetDeepContour(20.0);
    s.SetCategoryMode(2);
    s.SetPointSymbolStyle(true);
    s.SetBoundaryStyle(true);
    s.SetSymbolScale(1.0f);
    s.SetFontScale(1.0f);
    s.SetShowImportantText(true);
    // Also covers group 23, so there is no separate reset for the light descriptions.
    s.SetShowOtherText(true);
    s.SetScaleOverrides({});
    s.SetHiddenCells({});
  }

  DisplaySettings& s_ = DisplaySettings::Instance();
  // Counts calls of the invalidate hook, which is how the tests see that a change was handed over.
  int posts_ = 0;
};

TEST_F(DisplaySettingsTest, BuiltOnFirstUseWithItsInitialValues) {
  EXPECT_TRUE(kEarly.importantText);
  EXPECT_DOUBLE_EQ(kEarly.safetyContour, 10.0);
  EXPECT_TRUE(kEarly.viewingGroupListed);
  // Both calls must give the same object, since the fixture keeps a reference to it.
  EXPECT_EQ(&DisplaySettings::Instance(), &s_);

  EXPECT_EQ(s_.GetCategoryMode(), 2);
  EXPECT_EQ(s_.GetPaletteId(), 0);
  EXPECT_FLOAT_EQ(s_.GetFontScale(), 1.0f);
  EXPECT_DOUBLE_EQ(s_.safetyDepth, 10.0);
  EXPECT_DOUBLE_EQ(s_.shallowContour, 5.0);
  EXPECT_DOUBLE_EQ(s_.deepContour, 20.0);
  EXPECT_TRUE(s_.simplifiedPoints);
  EXPECT_TRUE(s_.symbolizedBoundaries);
  EXPECT_EQ(s_.displayDate, -1);
  EXPECT_FLOAT_EQ(s_.labelMinSizeMm, 15.0f);
  EXPECT_FLOAT_EQ(s_.textWrapWidthMm, 50.0f);
  EXPECT_TRUE(s_.background.byToken);
  EXPECT_EQ(s_.background.token, "NODTA");
  EXPECT_EQ(s_.background.palette, nullptr);

  for (int g : {71, 11, 21, 23, 24, 25, 26, 27, 28, 29, 31, 50}) EXPECT_TRUE(s_.IsTextGroupOn(g)) << g;
  EXPECT_FALSE(s_.IsTextGroupOn(22));
  bool on = false;
  EXPECT_TRUE(s_.FindViewingGroup(33021, on));
  EXPECT_TRUE(on);
  EXPECT_TRUE(s_.FindViewingGroup(31010, on));
  EXPECT_FALSE(on);
  // The lookup before left this false. Setting it to true makes it visible if the lookup of an
  // unlisted group wrote to it.
  on = true;
  EXPECT_FALSE(s_.FindViewingGroup(13010, on));
  EXPECT_TRUE(on);  // untouched
}

// The steps run in order and build on each other, since "same" means the value left by an earlier
// step. Differences of about 1e-6 count as no change. A symbol scale of 0 or 5e-7 is refused, not
// stored: the step after them sets 1.0 and posts nothing, so 1.0 was still in place. Important
// text and scale overrides post even when nothing differs.
TEST_F(DisplaySettingsTest, SettersPostOnlyRealChanges) {
  struct Step {
    const char* what;
    std::function<void()> set;
    int posts;  // how many changes this step should hand over
  };
  const Step steps[] = {
      {"safety depth within 1e-6", [&] { s_.SetSafetyDepth(10.0 + 1e-6); }, 0},
      {"safety depth 10.5", [&] { s_.SetSafetyDepth(10.5); }, 1},
      {"safety depth 10.5 again", [&] { s_.SetSafetyDepth(10.5); }, 0},
      {"shallow contour", [&] { s_.SetShallowContour(3.0); }, 1},
      {"safety contour same", [&] { s_.SetSafetyContour(10.0); }, 0},
      {"deep contour", [&] { s_.SetDeepContour(30.0); }, 1},
      {"two shades", [&] { s_.SetTwoShades(true); }, 1},
      {"two shades again", [&] { s_.SetTwoShades(true); }, 0},
      {"category same", [&] { s_.SetCategoryMode(2); }, 0},
      {"category all", [&] { s_.SetCategoryMode(3); }, 1},
      {"point style", [&] { s_.SetPointSymbolStyle(false); }, 1},
      {"boundary style same", [&] { s_.SetBoundaryStyle(true); }, 0},
      {"symbol scale 0", [&] { s_.SetSymbolScale(0.0f); }, 0},
      {"symbol scale near 0", [&] { s_.SetSymbolScale(5e-7f); }, 0},
      {"symbol scale same", [&] { s_.SetSymbolScale(1.0f); }, 0},
      {"symbol scale 1.5", [&] { s_.SetSymbolScale(1.5f); }, 1},
      {"font scale 0", [&] { s_.SetFontScale(0.0f); }, 0},
      {"font scale 2", [&] { s_.SetFontScale(2.0f); }, 1},
      {"important text, unchanged but always posted", [&] { s_.SetShowImportantText(true); }, 1},
      {"hidden cells same (empty)", [&] { s_.SetHiddenCells({}); }, 0},
      {"hidden cells", [&] { s_.SetHiddenCells({"world"}); }, 1},
      {"hidden cells same", [&] { s_.SetHiddenCells({"world"}); }, 0},
      {"scale overrides, always posted", [&] { s_.SetScaleOverrides({}); }, 1},
  };
  for (const Step& step : steps) {
    // Taking the difference judges the step by itself, so one wrong count does not spoil the later
    // ones.
    int before = posts_;
    step.set();
    EXPECT_EQ(posts_ - before, step.posts) << step.what;
  }
  EXPECT_DOUBLE_EQ(s_.safetyDepth, 10.5);
  EXPECT_DOUBLE_EQ(s_.shallowContour, 3.0);
  EXPECT_DOUBLE_EQ(s_.deepContour, 30.0);
  EXPECT_TRUE(s_.twoShades);
  EXPECT_EQ(s_.GetCategoryMode(), 3);
  EXPECT_FALSE(s_.simplifiedPoints);
  EXPECT_FLOAT_EQ(s_.symbolScale, 1.5f);
  EXPECT_FLOAT_EQ(s_.GetFontScale(), 2.0f);
  EXPECT_EQ(s_.hiddenCells, (std::set<std::string>{"world"}));
}

TEST_F(DisplaySettingsTest, TextGroupSwitches) {
  // Switches a whole range of groups in one call but leaves 11 and 71 alone.
  s_.SetShowOtherText(false);
  for (int g : {21, 23, 24, 25, 26, 27, 28, 29, 31, 50}) EXPECT_FALSE(s_.IsTextGroupOn(g)) << g;
  EXPECT_TRUE(s_.IsTextGroupOn(11));
  EXPECT_TRUE(s_.IsTextGroupOn(71));
  // Turns group 23 back on by itself, while its neighbour 24 stays off.
  s_.SetShowLightDescriptions(true);
  EXPECT_TRUE(s_.IsTextGroupOn(23));
  EXPECT_FALSE(s_.IsTextGroupOn(24));
  s_.SetShowImportantText(false);
  EXPECT_FALSE(s_.IsTextGroupOn(11));
  // One post for each of the three calls, however many groups a call switches.
  EXPECT_EQ(posts_, 3);
}

// The setter stores the new scale first and then calls the hook, so code in the hook can read the
// field. The second call with 2.0 changes nothing and must not run the hook again.
TEST_F(DisplaySettingsTest, SymbolScaleHookRunsInsideTheChange) {
  std::vector<float> scales;
  s_.SetSymbolScaleHook([&](float v) {
    EXPECT_FLOAT_EQ(s_.symbolScale, v);  // the field is already set
    scales.push_back(v);
  });
  s_.SetSymbolScale(2.0f);
  s_.SetSymbolScale(2.0f);
  EXPECT_EQ(scales, (std::vector<float>{2.0f}));
}

TEST_F(DisplaySettingsTest, ChartDataSeesOverridesAndHiddenCells) {
  CellCatalog& catalog = CellCatalog::Instance();
  // A data folder without files: opening fails, but the cache and its tables are made.
  catalog.SetDataFolder("/nonexistent-corvane-test/data/");
  CellEntry world;
  world.name = "world";
  // No file can be opened here, but the call still makes the cache that the checks below look
  // into.
  catalog.OpenCell(world);
  ASSERT_NE(catalog.Cells(), nullptr);
  EXPECT_TRUE(catalog.Cells()->ScaleMinimums().empty());

  // Land areas off while a web map is shown: the cache is closed, and reopened with the overrides.
  DisplaySettings::ScaleOverrides landOff = {{{71, 1}, -1}, {{71, 2}, -1}, {{71, 3}, -1}};
  s_.SetScaleOverrides(landOff);
  // Setting overrides closes the open cache, so a pointer taken from Cells() earlier must not be
  // used afterwards. The new values show up once a cell is opened again.
  EXPECT_EQ(catalog.Cells(), nullptr);
  catalog.OpenCell(world);
  ASSERT_NE(catalog.Cells(), nullptr);
  const ScaleMinimumMap& table = catalog.Cells()->ScaleMinimums();
  // The overrides were given as pairs of class and primitive; the cache finds them under one
  // combined key. All three primitives of class 71 must be there with -1.
  for (uint8_t primitive : {1, 2, 3}) {
    auto it = table.find(ScaleMinimumKey(71, primitive));
    ASSERT_NE(it, table.end()) << int(primitive);
    EXPECT_EQ(it->second, -1);
  }
  // The same map again still closes the cache.
  s_.SetScaleOverrides(landOff);
  EXPECT_EQ(catalog.Cells(), nullptr);

  // Hiding goes by the cell's name and takes effect at once, with no cache open at this point.
  EXPECT_FALSE(IsCellHidden(&world));
  s_.SetHiddenCells({"world"});
  EXPECT_TRUE(IsCellHidden(&world));
  s_.SetHiddenCells({});
  EXPECT_FALSE(IsCellHidden(&world));
  catalog.CloseCellCache();
}

TEST_F(DisplaySettingsTest, AChangeIsMadeWhileTheRenderThreadIsParked) {
  TestSupport::RenderThreadStandIn render(TestSupport::RenderThreadStandIn::Mode::kBusy);
  render.WaitRounds(2);
  std::vector<int> statesAtInvalidate;
  // Replaces the counting hook from SetUp, so posts_ does not move in this test. The new hook
  // records the pause state at the moment of the invalidate.
  SetRenderInvalidateHook([&] { statesAtInvalidate.push_back(TestSupport::RenderPauseState()); });
  int stateAtHook = -1;
  s_.SetSymbolScaleHook([&](float) { stateAtHook = TestSupport::RenderPauseState(); });

  s_.SetSafetyDepth(10.0);  // unchanged: no pause
  EXPECT_TRUE(statesAtInvalidate.empty());
  s_.SetSafetyDepth(12.0);
  s_.SetSymbolScale(1.25f);
  // Two real changes give two entries, and both hooks see the same parked state, so the field, the
  // scale hook and the invalidate all fall within the pause.
  EXPECT_EQ(statesAtInvalidate, (std::vector<int>{2, 2}));
  EXPECT_EQ(stateAtHook, 2);
  EXPECT_DOUBLE_EQ(s_.safetyDepth, 12.0);
  // More rounds can pass only if the thread was released after the changes.
  render.WaitRounds(2);  // and it runs again
  render.Stop();
}

}  // namespace
}  // namespace Vantir
