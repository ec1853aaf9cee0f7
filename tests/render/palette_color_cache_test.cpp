// The background colour cache: resolved once per palette, transparent black for an unknown token,
// the cached colour while disabled, and consistent answers when two threads resolve at once.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/s57_draw.h"
#include "render/painter/symbol_renderer.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

class PaletteColorCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    painter_.SetLibrary(ProcessPresentationLibrary());
    painter_.SelectPalette(0);
    saved_ = DrawingState().painter;
    DrawingState().painter = &painter_;
  }
  void TearDown() override { DrawingState().painter = saved_; }
  SymbolRenderer painter_;
  SymbolRenderer* saved_ = nullptr;
};

TEST_F(PaletteColorCacheTest, ResolvesOncePerPalette) {
  PaletteColorCache cache;
  cache.byToken = true;
  cache.token = "NODTA";
  const Color day = ProcessPresentationLibrary()->colourTables.GetPalette(0)->ColourByToken("NODTA");
  EXPECT_EQ(ResolvePaletteColor(cache), day);
  EXPECT_EQ(cache.palette, painter_.CurrentPalette());
  // The same palette again: the cached colour answers, even when the token changed meanwhile.
  cache.token = "DEPDW";
  EXPECT_EQ(ResolvePaletteColor(cache), day);
  painter_.SelectPalette(2);
  EXPECT_EQ(ResolvePaletteColor(cache), ProcessPresentationLibrary()->colourTables.GetPalette(2)->ColourByToken("DEPDW"));
  cache.token = "NOSUCH";
  painter_.SelectPalette(1);
  EXPECT_EQ(ResolvePaletteColor(cache), (Color{0, 0, 0, 0}));
  cache.byToken = false;
  cache.colour = 0x80FF0102;  // stays as it is while disabled
  painter_.SelectPalette(0);
  EXPECT_EQ(ResolvePaletteColor(cache), (Color{2, 1, 255, 128}));
}

TEST_F(PaletteColorCacheTest, TwoThreadsGetTheSameColour) {
  PaletteColorCache cache;
  cache.byToken = true;
  cache.token = "LANDA";
  const Color expected = ResolvePaletteColor(cache);
  cache.palette = nullptr;  // both threads race to resolve it again
  std::vector<Color> seen[2];
  std::vector<std::thread> threads;
  // Both ask from the same moment on, whenever each was first scheduled.
  std::latch start(2);
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&cache, &seen, &start, t] {
      start.arrive_and_wait();
      for (int i = 0; i < 2000; ++i) {
        seen[t].push_back(ResolvePaletteColor(cache));
        if (t == 0 && i % 100 == 0) {
          PaletteColorCache other = {true, "LANDA", 0, nullptr};
          ResolvePaletteColor(other);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& list : seen) {
    for (const Color& c : list) ASSERT_EQ(c, expected);
  }
}

}  // namespace
}  // namespace Vantir
