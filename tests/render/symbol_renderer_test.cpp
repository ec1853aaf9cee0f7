// The S-52 painter's symbols, sprite caches, settings and area fills, probed pixel by pixel on a
// small library whose pictures are easy to predict (scale 1, 0.2 mm per pixel: 20 symbol units
// make a pixel).
#include "render/painter/symbol_renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/shape.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/presentation_library.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using TestSupport::PixelTarget;

using TestSupport::Inked;
bool IsSymbolColour(Color c, Color want) {
  return c.a > 200 && std::abs(c.r - want.r) < 40 && std::abs(c.g - want.g) < 40 && std::abs(c.b - want.b) < 40;
}

class SymbolRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSupport::BuildPainterLibrary(library_);
    painter_.SetLibrary(&library_);
    painter_.SelectPalette(0);
  }
  uint16_t Sym(const char* name) { return static_cast<uint16_t>(library_.SymbolIndex(name)); }

  PresentationLibrary library_;
  SymbolRenderer painter_;
};

TEST_F(SymbolRendererTest, SymbolLandsWithItsPivotOnThePointAtAnyAngleAndScale) {
  PixelTarget t(100, 100);
  painter_.BindCanvas(&t.canvas);
  ASSERT_NE(painter_.DrawSymbol(Sym("SQUARE"), 30, 30, 0), nullptr);
  // The bar points right from its pivot at angle 0, up at 90 (counter-clockwise), left at 180.
  painter_.DrawSymbol(Sym("BAR"), 70, 70, 90);
  t.Finish();
  EXPECT_TRUE(IsSymbolColour(t.At(30, 30), TestSupport::kPainterRed));
  EXPECT_TRUE(IsSymbolColour(t.At(26, 26), TestSupport::kPainterRed));  // the square spans 25 .. 35
  EXPECT_FALSE(Inked(t.At(37, 30)));
  EXPECT_FALSE(Inked(t.At(23, 30)));
  EXPECT_TRUE(IsSymbolColour(t.At(70, 55), TestSupport::kPainterRed));  // 15 px above the pivot
  EXPECT_FALSE(Inked(t.At(80, 70)));                              // nothing to the right
  EXPECT_FALSE(Inked(t.At(70, 85)));

  // Scale 2: the bar is 40 pixels long.
  painter_.SetSymbolScale(2.0f);
  PixelTarget big(100, 20);
  painter_.BindCanvas(&big.canvas);
  painter_.DrawSymbol(Sym("BAR"), 10, 10, 0);
  EXPECT_TRUE(Inked(big.At(47, 10)));
  EXPECT_FALSE(Inked(big.At(53, 10)));
  painter_.UnbindCanvas();
}

TEST_F(SymbolRendererTest, HeadingsBecomeCounterClockwiseSpriteAngles) {
  struct Case {
    double heading;
    uint16_t angle;
  } cases[] = {{90, 270}, {-90, 90}, {270, 90}, {359.6, 0}, {0, 0}, {720.2, 0}};
  for (const Case& c : cases) {
    SymbolRenderer painter;
    painter.SetLibrary(&library_);
    PixelTarget t(60, 60);
    painter.BindCanvas(&t.canvas);
    painter.DrawSymbolAtHeading(30, 30, Sym("BAR"), c.heading);
    ASSERT_NE(painter.SymbolSprites(), nullptr);
    RectS box;
    EXPECT_TRUE(painter.GetSymbolBox(Sym("BAR"), c.angle, &box, false)) << c.heading;
    EXPECT_EQ(painter.SymbolSprites()->Size(), 1u) << c.heading;  // found in the cache, nothing new
  }
  // Heading 90 (clockwise from up) points the bar down the screen.
  PixelTarget t(60, 60);
  painter_.BindCanvas(&t.canvas);
  painter_.DrawSymbolAtHeading(30, 30, Sym("BAR"), 90);
  EXPECT_TRUE(Inked(t.At(30, 45)));
  EXPECT_FALSE(Inked(t.At(30, 15)));
}

TEST_F(SymbolRendererTest, SpriteCacheRendersEachAngleOnceAndRemembersEvictedBoxes) {
  PixelTarget t(40, 40);
  painter_.BindCanvas(&t.canvas);
  painter_.DrawSymbol(Sym("SQUARE"), 20, 20, 0);
  painter_.DrawSymbol(Sym("SQUARE"), 20, 20, 90);
  EXPECT_EQ(painter_.SymbolSprites()->Size(), 2u);
  uint64_t renders = painter_.SpriteRenders();
  painter_.DrawSymbol(Sym("SQUARE"), 10, 10, 0);
  painter_.DrawSymbol(Sym("SQUARE"), 10, 10, 90);
  EXPECT_EQ(painter_.SpriteRenders(), renders);

  // 1000 more distinct angles: the least recently used (angle 0) goes, its box is remembered.
  RectS box0;
  ASSERT_TRUE(painter_.GetSymbolBox(Sym("SQUARE"), 0, &box0, true));
  for (uint16_t a = 1; a <= 1000; ++a) painter_.DrawSymbol(Sym("SQUARE"), 20, 20, a);
  EXPECT_EQ(painter_.SymbolSprites()->Size(), 1000u);
  EXPECT_EQ(painter_.SymbolSprites()->RememberedBoxes(), 1u);
  renders = painter_.SpriteRenders();
  RectS box;
  EXPECT_TRUE(painter_.GetSymbolBox(Sym("SQUARE"), 0, &box, false));
  EXPECT_EQ(painter_.SpriteRenders(), renders);
  EXPECT_EQ(box.left, box0.left);
  EXPECT_EQ(box.right, box0.right);
  EXPECT_EQ(box.bottom, box0.bottom);
}

TEST_F(SymbolRendererTest, SymbolsThatDrawNothingOrCallThemselves) {
  PixelTarget t(60, 60);
  painter_.BindCanvas(&t.canvas);
  EXPECT_EQ(painter_.DrawSymbol(Sym("LONLY"), 30, 30, 0), nullptr);  // L without M: nothing inked
  RectS box;
  EXPECT_FALSE(painter_.GetSymbolBox(Sym("LONLY"), 0, &box, false));
  EXPECT_EQ(painter_.DrawSymbol(9999, 30, 30, 0), nullptr);  // no such symbol
  // Calls of itself, directly or in a ring of two, end at the depth limit instead of the stack.
  EXPECT_NE(painter_.DrawSymbol(Sym("LOOP"), 15, 15, 0), nullptr);
  EXPECT_NE(painter_.DrawSymbol(Sym("SELFA"), 45, 15, 0), nullptr);
  // An unknown call is skipped and the following stroke drawn.
  EXPECT_NE(painter_.DrawSymbol(Sym("SKIPPER"), 30, 45, 0), nullptr);
  EXPECT_TRUE(IsSymbolColour(t.At(15, 15), TestSupport::kPainterRed));
  EXPECT_TRUE(IsSymbolColour(t.At(30, 45), TestSupport::kPainterRed));
}

TEST_F(SymbolRendererTest, PensCapsJoinsBrushesArcsAndEllipses) {
  PixelTarget t(120, 80);
  painter_.BindCanvas(&t.canvas);
  // Flat cap: the 5 px wide, 10 px long line ends at x = 20; square cap reaches 2.5 px further.
  painter_.DrawSymbol(Sym("HLINE"), 10, 10, 0);
  auto* hline = const_cast<Symbol*>(library_.symbols.At(Sym("HLINE")));
  static_cast<SkPath&>(*hline->strokes[0]).pen->cap = 2;
  painter_.ClearCaches();
  painter_.DrawSymbol(Sym("HLINE"), 10, 30, 0);
  // Miter join on a right angle: the outer corner is filled square, not rounded.
  painter_.DrawSymbol(Sym("CORNER"), 40, 10, 0);
  // Pen only: outlined, hollow. Brush only: filled, no black outline.
  painter_.DrawSymbol(Sym("OUTLINE"), 90, 15, 0);
  painter_.DrawSymbol(Sym("FILLED"), 90, 40, 0);
  // The ellipse keeps its axes on the screen when the symbol turns; its centre turns with it.
  painter_.DrawSymbol(Sym("ELLIPSE"), 20, 60, 0);
  painter_.DrawSymbol(Sym("ELLIPSE"), 60, 70, 90);
  // A radius under half a pixel is drawn as half a pixel: something is inked.
  EXPECT_NE(painter_.DrawSymbol(Sym("TINYARC"), 100, 70, 0), nullptr);
  t.Finish();

  EXPECT_TRUE(Inked(t.At(19, 10)));
  EXPECT_FALSE(Inked(t.At(21, 10)));
  EXPECT_TRUE(Inked(t.At(21, 30)));
  EXPECT_FALSE(Inked(t.At(24, 30)));
  EXPECT_TRUE(Inked(t.At(61, 8)));  // miter corner at (60 + 2.5, 10 - 2.5)
  EXPECT_TRUE(IsSymbolColour(t.At(85, 15), TestSupport::kPainterBlack));
  EXPECT_FALSE(Inked(t.At(90, 15)));
  EXPECT_TRUE(IsSymbolColour(t.At(90, 40), TestSupport::kPainterGreen));
  EXPECT_TRUE(IsSymbolColour(t.At(85, 40), TestSupport::kPainterGreen));
  // Unturned ellipse: 20 x 5 px centred 20 px right of the pivot.
  EXPECT_TRUE(Inked(t.At(31, 60)));
  EXPECT_TRUE(Inked(t.At(48, 60)));
  EXPECT_FALSE(Inked(t.At(40, 64)));
  // Turned by 90 degrees: centred 20 px above the pivot, still wide and flat.
  EXPECT_TRUE(Inked(t.At(52, 50)));
  EXPECT_TRUE(Inked(t.At(68, 50)));
  EXPECT_FALSE(Inked(t.At(60, 44)));
}

TEST_F(SymbolRendererTest, PaletteAndPixelSizeChanges) {
  PixelTarget t(40, 40);
  painter_.BindCanvas(&t.canvas);
  painter_.DrawSymbol(Sym("SQUARE"), 20, 20, 0);
  ASSERT_EQ(painter_.SymbolSprites()->Size(), 1u);
  // Zero and near-equal pixel sizes change nothing and keep the sprites.
  painter_.SetPixelSizeMm(0.0f);
  painter_.SetPixelSizeMm(0.2f + 5e-7f);
  EXPECT_EQ(painter_.SymbolSprites()->Size(), 1u);
  EXPECT_FLOAT_EQ(painter_.PixelSizeMm(), 0.2f);
  // An unknown palette id falls back to palette 0; 255 leaves none and nothing draws.
  painter_.SelectPalette(1);
  EXPECT_EQ(painter_.CurrentPalette()->id, 1);
  EXPECT_EQ(painter_.SymbolSprites()->Size(), 0u);
  painter_.SelectPalette(77);
  EXPECT_EQ(painter_.CurrentPalette()->id, 0);
  painter_.SelectPalette(SymbolRenderer::kNoPalette);
  EXPECT_EQ(painter_.CurrentPalette(), nullptr);
  EXPECT_EQ(painter_.DrawSymbol(Sym("BAR"), 5, 5, 0), nullptr);
  // Pixel size 0.1: everything doubles, dashes too.
  painter_.SelectPalette(0);
  painter_.SetPixelSizeMm(0.1f);
  EXPECT_EQ(painter_.DashLength(), 36);
  EXPECT_EQ(painter_.DotGap(), 12);
  EXPECT_FLOAT_EQ(painter_.LineWidthPx(2), 5.0f);
}

TEST_F(SymbolRendererTest, SyncSettingsTakesTheDisplaySettings) {
  SymbolRenderer painter;
  // No process-wide library (whatever an earlier test installed): no palette.
  TestSupport::ReplaceProcessLibrary(nullptr);
  EXPECT_FALSE(painter.SyncSettings());
  painter.SetLibrary(&library_);
  DisplaySettings& settings = DisplaySettings::Instance();
  float oldScale = settings.symbolScale;
  settings.SetSymbolScale(1.5f);
  EXPECT_TRUE(painter.SyncSettings());
  EXPECT_FLOAT_EQ(painter.SymbolScale(), 1.5f);
  EXPECT_EQ(painter.DashLength(), 27);  // ceil(1.5 x 3.6 / 0.2)
  settings.SetSymbolScale(oldScale);
  painter.SyncSettings();
}

TEST_F(SymbolRendererTest, AReplacedProcessLibraryIsNeverReadThroughThePaletteOfTheOldOne) {
  SymbolRenderer painter;
  auto first = std::make_unique<PresentationLibrary>();
  TestSupport::BuildPainterLibrary(*first);
  TestSupport::ReplaceProcessLibrary(std::move(first));
  ASSERT_TRUE(painter.SyncSettings());
  // A new library replaces it: the palette the painter held goes with the first library.
  auto second = std::make_unique<PresentationLibrary>();
  TestSupport::BuildPainterLibrary(*second);
  const PresentationLibrary* installed = second.get();
  TestSupport::ReplaceProcessLibrary(std::move(second));
  EXPECT_TRUE(painter.SyncSettings());
  EXPECT_EQ(painter.CurrentPalette(), installed->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId()));
  TestSupport::ReplaceProcessLibrary(nullptr);
  EXPECT_FALSE(painter.SyncSettings());
  EXPECT_EQ(painter.CurrentPalette(), nullptr);
}

TEST_F(SymbolRendererTest, APainterThatLetsGoOfItsOwnLibraryTakesTheProcessWideOneAgain) {
  auto process = std::make_unique<PresentationLibrary>();
  TestSupport::BuildPainterLibrary(*process);
  const PresentationLibrary* installed = process.get();
  TestSupport::ReplaceProcessLibrary(std::move(process));
  SymbolRenderer painter;
  painter.SetLibrary(&library_);
  ASSERT_TRUE(painter.SyncSettings());
  EXPECT_EQ(painter.Library(), &library_);  // a library of its own is kept
  painter.SetLibrary(nullptr);
  EXPECT_EQ(painter.CurrentPalette(), nullptr);
  EXPECT_TRUE(painter.SyncSettings());
  EXPECT_EQ(painter.Library(), installed);
  TestSupport::ReplaceProcessLibrary(nullptr);
}

TEST_F(SymbolRendererTest, AreaColourFillsAndUnknownPatternsDrawNothing) {
  PixelTarget t(60, 60);
  painter_.BindCanvas(&t.canvas);
  // Outer ring with a hole.
  PointI rings[] = {{5, 5}, {55, 5}, {55, 55}, {5, 55}, {20, 20}, {40, 20}, {40, 40}, {20, 40}};
  int32_t sizes[] = {4, 4};
  painter_.FillPolygonRings(rings, sizes, 2, Color{0, 0, 255, 255});
  // The canvas's fill is blue now; an unknown pattern must not paint with it.
  PointI square[] = {{0, 0}, {60, 0}, {60, 4}, {0, 4}};
  painter_.FillAreaPattern(square, 4, 999);
  EXPECT_EQ(t.canvas.CurrentState().fillPattern, nullptr);
  t.Finish();
  EXPECT_TRUE(IsSymbolColour(t.At(10, 10), Color{0, 0, 255, 255}));
  EXPECT_FALSE(Inked(t.At(30, 30)));  // hole
  EXPECT_FALSE(Inked(t.At(30, 1)));   // the unknown pattern drew nothing
}

TEST_F(SymbolRendererTest, PatternBrushIsReusedAndStaggeredTilesAreTwiceAsLarge) {
  PixelTarget t(100, 100);
  painter_.BindCanvas(&t.canvas);
  PointI square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const int32_t dots = library_.PatternIndex("DOTS"), stagger = library_.PatternIndex("STAGGER");
  painter_.FillAreaPattern(square, 4, dots);
  const void* first = t.canvas.CurrentState().fillPattern;
  ASSERT_NE(first, nullptr);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(painter_.PatternTileSize(&w, &h));
  EXPECT_EQ(w, 10);  // 5 px square + 5 px gap
  EXPECT_EQ(h, 10);
  painter_.FillAreaPattern(square, 4, dots);
  EXPECT_EQ(t.canvas.CurrentState().fillPattern, first);
  painter_.SetPatternOrigin(-10, 0);  // one tile further: the same fill
  painter_.FillAreaPattern(square, 4, dots);
  EXPECT_EQ(t.canvas.CurrentState().fillPattern, first);
  painter_.FillAreaPattern(square, 4, stagger);
  ASSERT_TRUE(painter_.PatternTileSize(&w, &h));
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 20);
  painter_.SetPatternOrigin(0, 0);
  t.Finish();
  // The linear grid: squares at 0..5, 10..15, ...; gaps between.
  EXPECT_TRUE(IsSymbolColour(t.At(12, 2), TestSupport::kPainterGreen));
  EXPECT_TRUE(IsSymbolColour(t.At(2, 12), TestSupport::kPainterGreen));
}

TEST_F(SymbolRendererTest, PatternFillRunsOnAcrossTileBorders) {
  const int32_t dots = library_.PatternIndex("STAGGER");  // 20 px tiles: 256 is not a multiple
  // One 512 x 512 picture against four 256 px tiles, each told its place in the grid.
  PixelTarget whole(512, 512);
  painter_.BindCanvas(&whole.canvas);
  PointI area[] = {{-3, -3}, {600, -3}, {600, 600}, {-3, 600}};
  painter_.FillAreaPattern(area, 4, dots);
  whole.Finish();
  for (int tile = 0; tile < 4; ++tile) {
    const int32_t tx = 256 * (tile % 2), ty = 256 * (tile / 2);
    PixelTarget part(256, 256);
    painter_.BindCanvas(&part.canvas);
    painter_.SetPatternOrigin(tx, ty);
    PointI moved[4];
    for (int i = 0; i < 4; ++i) moved[i] = PointI{area[i].x - tx, area[i].y - ty};
    painter_.FillAreaPattern(moved, 4, dots);
    part.Finish();
    EXPECT_EQ(TestSupport::MaxPixelDifference(whole.image, tx, ty, part.image, 0, 0, 256, 256), 0) << tile;
  }
  painter_.SetPatternOrigin(0, 0);
}

TEST_F(SymbolRendererTest, FillAreaColourUsesThePaletteAndTheInstructionsAlpha) {
  TestSupport::SharedPainterOnLibrary onTestLibrary(library_);
  SymbolRenderer& shared = GetSymbolRenderer();
  PixelTarget t(20, 20);
  shared.BindCanvas(&t.canvas);
  GeometryI g;
  PointI pts[] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}};
  g.Assign(pts, 4, nullptr, 0);
  InstAC ac;
  ac.colour = 2;  // CHGRN
  ac.alpha = 255;
  FillAreaColour(g, ac);
  ac.colour = 99;  // outside the palette: black
  PointI small[] = {{8, 8}, {12, 8}, {12, 12}, {8, 12}};
  g.Assign(small, 4, nullptr, 0);
  FillAreaColour(g, ac);
  shared.UnbindCanvas();
  EXPECT_TRUE(IsSymbolColour(t.At(4, 4), TestSupport::kPainterGreen));
  EXPECT_TRUE(IsSymbolColour(t.At(10, 10), TestSupport::kPainterBlack));
}

}  // namespace
}  // namespace Vantir
