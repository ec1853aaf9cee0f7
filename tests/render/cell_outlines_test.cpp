// Cell outlines on the demo harbour catalogue: brown for the cells the frame drew, green for the
// others, hidden cells left out, and names only on cells at least 30 mm wide on the screen.
#include <gtest/gtest.h>

#include <set>

#include "chartdata/cell_catalog.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/s52/chart_drawing_state.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/frame/render_list.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"
#include "tests/render/chart_view_fixture.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

using TestSupport::PixelOf;

constexpr int32_t kOutlinesWidth = 1000, kOutlinesHeight = 800;

class CellOutlinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    TestSupport::EnsurePresentationLibrary();
    CellCatalog& catalog = CellCatalog::Instance();
    catalog.SetDataFolder(TestSupport::DemoChartFolder());
    ASSERT_TRUE(catalog.Load());
    for (const auto& [name, entry] : catalog.Entries()) byName[name] = entry.get();
    ASSERT_TRUE(byName.count(TestSupport::kDemoHarbourCell));
    chart.SetSize(kOutlinesWidth, kOutlinesHeight);
    double x, y;
    ChartProjection().Forward(124.5, 29.0, &x, &y);
    chart.CenterOn(x, y, false);
    ASSERT_TRUE(picture.Create(kOutlinesWidth, kOutlinesHeight, 1));
    ASSERT_TRUE(canvas.BindImage(&picture));
  }
  void TearDown() override {
    DisplaySettings::Instance().SetHiddenCells({});
    CellCatalog::Instance().Reset();
  }
  // Draws the outlines as the per-frame pass does: painter and text drawer bound to the canvas,
  // the passes' transform set up for the view.
  void Draw(const std::set<const CellEntry*>& drawn) {
    canvas.BeginDraw();
    canvas.Clear(Color{});
    ChartDrawingState& state = DrawingState();
    state.painter->BindCanvas(&canvas);
    state.textDrawer->BindCanvas(&canvas);
    PassViewTransform().Setup(chart.ViewportRef(), 1);
    chart.DrawCellOutlines(chart.ViewportRef(), drawn);
    state.textDrawer->UnbindCanvas();
    state.painter->UnbindCanvas();
    canvas.EndDraw();
  }
  // The most opaque colour on the left edge of an entry's extent, halfway up (the thin line is
  // antialiased across a pixel or two), with full alpha; transparent when nothing is there.
  Color LeftEdge(const CellEntry& e) {
    int32_t x, y;
    chart.ViewportRef().MapToScreen(e.x1, (e.y1 + e.y2) / 2, &x, &y);
    Color best{};
    for (int dx = -2; dx <= 2; ++dx) {
      const Color c = PixelOf(picture, x + dx, y);
      if (c.a > best.a) best = c;
    }
    if (best.a < 128) return Color{};
    auto straight = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * 255 + best.a / 2) / best.a)); };
    return Color{straight(best.r), straight(best.g), straight(best.b), 255};
  }
  // Channels within a small tolerance (unpremultiplying a partly covered pixel rounds).
  static bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3 && a.a == b.a;
  }
  PointI TopLeft(const CellEntry& e) {
    PointI p;
    chart.ViewportRef().MapToScreen(e.x1, e.y2, &p.x, &p.y);
    return p;
  }
  int InkRightBelow(PointI p) {
    int n = 0;
    for (int y = p.y + 3; y < p.y + 16; ++y)
      for (int x = p.x + 3; x < p.x + 80; ++x) n += PixelOf(picture, x, y).a != 0;
    return n;
  }
  Color Token(const char* name) { return DrawingState().painter->CurrentPalette()->ColourByToken(name); }

  std::map<std::string, const CellEntry*> byName;
  Chart chart;
  Image picture;
  Canvas canvas;
};

TEST_F(CellOutlinesTest, DrawnCellsAreBrownTheOthersGreenAndHiddenOnesAbsent) {
  chart.SetScaleDenominator(150000);
  const CellEntry* harbour = byName[TestSupport::kDemoHarbourCell];
  const CellEntry* approach = byName[TestSupport::kDemoApproachCell];
  Draw({harbour});
  EXPECT_PRED2(Near, LeftEdge(*harbour), Token("CHBRN"));
  EXPECT_PRED2(Near, LeftEdge(*approach), Token("CHGRN"));

  DisplaySettings::Instance().SetHiddenCells({TestSupport::kDemoApproachCell});
  Draw({harbour});
  EXPECT_EQ(LeftEdge(*approach), Color{});
  EXPECT_PRED2(Near, LeftEdge(*harbour), Token("CHBRN"));

  chart.SetCellOutlineFlags(false, false);
  Draw({harbour});
  EXPECT_EQ(LeftEdge(*harbour), Color{});
}

TEST_F(CellOutlinesTest, OnlyCellsAtLeast30MillimetresWideAreNamed) {
  chart.SetScaleDenominator(500000);
  const CellEntry* harbour = byName[TestSupport::kDemoHarbourCell];
  const CellEntry* approach = byName[TestSupport::kDemoApproachCell];
  const double mm = 1.0 / GetPixelSizeMm();
  const double harbourMm = (harbour->x2 - harbour->x1) * chart.ViewportRef().scale / mm;
  const double approachMm = (approach->x2 - approach->x1) * chart.ViewportRef().scale / mm;
  ASSERT_LT(harbourMm, 30);
  ASSERT_GE(approachMm, 30);

  Draw({});
  EXPECT_EQ(InkRightBelow(TopLeft(*approach)), 0);  // names are off
  chart.SetCellOutlineFlags(true, true);
  Draw({});
  EXPECT_GT(InkRightBelow(TopLeft(*approach)), 0);
  EXPECT_EQ(InkRightBelow(TopLeft(*harbour)), 0);
}

}  // namespace
}  // namespace Vantir
