// Interface colour schemes and the chrome glyphs, checked by value and by pixels.
#include <gtest/gtest.h>

#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/ui_glyphs.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir {
namespace {

using UiTest::CanvasImage;

// A copy of the palette's fourteen colours, taken by value so that a later scheme cannot change
// it. The order in Take fixes the indices the tests use: 12 is pressed and 13 is hover.
struct PaletteSnapshot {
  Color c[14];
  static PaletteSnapshot Take() {
    using namespace UiPalette;
    return PaletteSnapshot{{white, lightGray, yellow, gray, red, darkGreen, green, skyBlue, accent, panelBack,
                            panelBackAlt, cyan, pressed, hover}};
  }
  bool operator==(const PaletteSnapshot& o) const {
    for (int i = 0; i < 14; ++i)
      if (!(c[i] == o.c[i])) return false;
    return true;
  }
};

TEST(UiPaletteTest, SchemesWriteTheirColoursAndLaterSchemesKeepTheFills) {
  ApplyUiPalette(0);
  EXPECT_EQ(UiPalette::white, (Color{255, 255, 255, 255}));
  EXPECT_EQ(UiPalette::panelBack, (Color{75, 73, 59, 232}));
  EXPECT_EQ(UiPalette::pressed, (Color{253, 173, 74, 200}));
  EXPECT_EQ(UiPalette::hover, (Color{160, 160, 160, 128}));
  const PaletteSnapshot scheme0 = PaletteSnapshot::Take();
  // Applying the same scheme twice must give the same colours, so a scheme may not build on what
  // was there before.
  ApplyUiPalette(0);
  EXPECT_TRUE(PaletteSnapshot::Take() == scheme0);

  ApplyUiPalette(1);
  EXPECT_EQ(UiPalette::white, (Color{200, 200, 200, 150}));
  EXPECT_EQ(UiPalette::cyan, (Color{0, 255, 255, 128}));
  // Schemes 1 and 2 do not write pressed and hover, so both still hold the values of scheme 0, and
  // the result depends on what was applied earlier.
  EXPECT_EQ(UiPalette::pressed, scheme0.c[12]);
  EXPECT_EQ(UiPalette::hover, scheme0.c[13]);

  ApplyUiPalette(2);
  EXPECT_EQ(UiPalette::white, (Color{180, 180, 180, 210}));
  EXPECT_EQ(UiPalette::lightGray, (Color{190, 190, 190, 150}));
  EXPECT_EQ(UiPalette::pressed, scheme0.c[12]);
  const PaletteSnapshot scheme2 = PaletteSnapshot::Take();

  // Scheme numbers outside 0 to 2 change nothing, below the range as well as above it.
  for (int bad : {3, -1, 1000}) {
    ApplyUiPalette(bad);
    EXPECT_TRUE(PaletteSnapshot::Take() == scheme2) << bad;
  }
  // The palette is shared by the whole process, so scheme 0 is put back for whatever test runs
  // next.
  ApplyUiPalette(0);
}

class GlyphTest : public ::testing::Test {
 protected:
  // Palette and pixel size are global, so each test sets both. The black background lets a white
  // stroke be found by brightness.
  GlyphTest() : img(60, 60) {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);  // 5 px per mm
    img.canvas.Clear(Color{0, 0, 0, 255});
  }
  // Half brightness is the limit, so a pixel that a stroke's soft edge barely touches counts as
  // dark.
  bool Lit(int x, int y) { return img.At(x, y).r > 128; }
  CanvasImage img;
};

TEST_F(GlyphTest, CloseGlyphCrossesItsCentreAndLeavesTheCornersOfItsSquareDark) {
  DrawCloseGlyph(&img.canvas, UiPalette::white, 30, 30);
  EXPECT_TRUE(Lit(30, 30));
  EXPECT_TRUE(Lit(26, 26));   // on the diagonal, 0.8 mm from the centre
  EXPECT_FALSE(Lit(30, 26));  // between the arms
  EXPECT_FALSE(Lit(38, 38));  // beyond 1.2 mm
  // Drawing must leave no saved canvas state behind, or later drawing would inherit this glyph's
  // settings.
  EXPECT_EQ(img.canvas.SavedStates(), 0u);
}

TEST_F(GlyphTest, MinimizeIsOneHorizontalStroke) {
  DrawMinimizeGlyph(&img.canvas, UiPalette::white, 30, 30);
  EXPECT_TRUE(Lit(25, 30));
  EXPECT_TRUE(Lit(35, 30));
  EXPECT_FALSE(Lit(30, 33));
  EXPECT_FALSE(Lit(38, 30));
}

TEST_F(GlyphTest, MaximizeShowsTheTopBandOnlyInFullScreen) {
  const RectF r{10, 10, 50, 50};  // shrunk by 6 px: 16..44
  DrawMaximizeGlyph(&img.canvas, r, UiPalette::white, false);
  EXPECT_TRUE(Lit(30, 16));
  EXPECT_TRUE(Lit(16, 30));
  EXPECT_FALSE(Lit(30, 18));  // inside, below the top edge
  EXPECT_FALSE(Lit(30, 30));

  // Without this clear, the outline from the first drawing would still be lit and could hide a
  // mistake in the second.
  img.canvas.Clear(Color{0, 0, 0, 255});
  DrawMaximizeGlyph(&img.canvas, r, UiPalette::white, true);
  EXPECT_TRUE(Lit(30, 18));   // inside the 3 px band
  EXPECT_FALSE(Lit(30, 22));
}

TEST_F(GlyphTest, CrossGlyphSitsInTheMiddleAndNeedsRoomForItsArms) {
  DrawCrossGlyph(&img.canvas, RectF{0, 0, 60, 60});  // arm 12, half size 18
  EXPECT_TRUE(Lit(30, 30));
  EXPECT_TRUE(Lit(20, 20));
  EXPECT_FALSE(Lit(8, 8));  // the arm's margin stays empty

  img.canvas.Clear(Color{0, 0, 0, 255});
  // Two arms of 12 px need 24 px, more than the height of 20, so nothing is drawn; the loop
  // samples the middle row across the full width.
  DrawCrossGlyph(&img.canvas, RectF{0, 20, 60, 40});  // arm 12: 24 > height 20
  for (int x = 0; x < 60; x += 3) EXPECT_FALSE(Lit(x, 30)) << x;
}

TEST_F(GlyphTest, ChevronsPointAwayFromEachOther) {
  DrawBackChevron(&img.canvas, 20, 30);  // tip at x 17, arms end at x 23
  EXPECT_TRUE(Lit(17, 30));
  EXPECT_FALSE(Lit(23, 30));
  DrawForwardChevron(&img.canvas, UiPalette::white, 40, 30);  // tip at x 43
  EXPECT_TRUE(Lit(43, 30));
  EXPECT_FALSE(Lit(37, 30));
}

TEST_F(GlyphTest, GlyphsBeforeThePaletteIsAppliedAreInvisible) {
  // Color{} has zero alpha, so the centre pixel that the white close glyph lights stays black.
  const Color none{};
  DrawCloseGlyph(&img.canvas, none, 30, 30);
  EXPECT_FALSE(Lit(30, 30));
}

}  // namespace
}  // namespace Vantir
