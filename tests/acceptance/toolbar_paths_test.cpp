// The toolbar entries that act on the chart itself: the ruler (量尺) and the display category (标准).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "dialogs/toolbar_actions.h"
#include "dialogs/toolbar_services.h"
#include "render/frame/chart.h"
#include "render/overlays/ruler.h"
#include "tests/acceptance/operator_test.h"
#include "tests/acceptance/screen_probes.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Acceptance {
namespace {

using Demo::kHarbourLat;
using Demo::kHarbourLon;

// A rhumb-line length on the ground between two map points of the demo harbour (metres), close
// enough over a few hundred metres: map metres shrink by the cosine of the latitude.
double GroundMetres(const PointD& a, const PointD& b) {
  return std::hypot(a.x - b.x, a.y - b.y) * std::cos(kHarbourLat * M_PI / 180);
}

// The screen point `east` and `north` metres on the ground from the demo harbour's centre.
PointF ScreenPointOfGround(double east, double north) {
  constexpr double kMetresPerDegree = 111320;
  return OperatorTest::ScreenPointOf(kHarbourLon + east / (kMetresPerDegree * std::cos(kHarbourLat * M_PI / 180)),
                                     kHarbourLat + north / kMetresPerDegree);
}

PointD MapPointAt(PointF screen) {
  PointD p;
  MainChart().SyncViewport().ScreenToMap(screen.x, screen.y, &p.x, &p.y);
  return p;
}

TEST_F(LiveViewPaths, RulerMeasuresThePathClickedOnTheChartAndGoesWithItsEntry) {
  ShowChartAt(kHarbourLon, kHarbourLat, 8000);
  const PointF centre = ScreenPointOf(kHarbourLon, kHarbourLat);
  const PointF a{centre.x - 150, centre.y + 120}, b{centre.x + 130, centre.y - 90};
  const PointF middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // The ships stand still until the end: one that came by the middle meanwhile would change it
  // for good, and the line's going could never be seen.
  ShipsLetGo letGo;
  ASSERT_TRUE(HoldShipsStill());
  const ScreenImage before = Session().GrabAll();
  ClickEntry("量尺");
  ASSERT_TRUE(PumpUntil([] { return IsRulerMode(); }, "the ruler on"));
  Session().Click(a);
  Session().Click(b);
  // The path: the two clicked points, and its end following the pointer, which rests on the second.
  const double expected = GroundMetres(MapPointAt(a), MapPointAt(b));
  ASSERT_TRUE(PumpUntil([&] { return std::fabs(GetRulerPath().TotalMetres() - expected) < 0.01 * expected; },
                        "the ruler measuring the clicked path"))
      << GetRulerPath().TotalMetres() << " m over " << GetRulerPath().Count() << " points, not " << expected;
  ASSERT_TRUE(PumpUntil([&] { return ChangedNear(Session().GrabAll(), before, middle, 2); }, "the ruler's line drawn"));
  ClickEntry("量尺");
  ASSERT_TRUE(PumpUntil([] { return !IsRulerMode() && GetRulerPath().Count() == 0; }, "the ruler off and cleared"));
  ASSERT_TRUE(PumpUntil([&] { return !ChangedNear(Session().GrabAll(), before, middle, 2); }, "the ruler's line gone"));
}

TEST_F(LiveViewPaths, DisplayCategoryEntryStepsThroughTheCategoriesAndRedrawsTheChart) {
  ShowChartAt(kHarbourLon, kHarbourLat, 8000);
  const UI::ToolbarServices& services = UI::GetToolbarServices();
  ASSERT_TRUE(services.displayCategory);
  // The island's west shore, from the hill to the shallows: the hill's name shows from the standard
  // category on, the soundings and depth contours only in the category of all objects, so each step
  // changes something here. The ships stand still meanwhile: a heading line that crosses the shore
  // and turns with its ship changes it too, whatever the category.
  const PointF westShallows = ScreenPointOfGround(-1450, 400);
  const PointF hill = ScreenPointOfGround(-100, -500);
  const RectI shore = ToRectI(RectF{westShallows.x, westShallows.y, hill.x, hill.y});
  ShipsLetGo letGo;
  ASSERT_TRUE(HoldShipsStill());
  int32_t current = services.displayCategory();
  for (int step = 0; step < 3; ++step) {
    const int32_t next = current % 3 + 1;
    const ScreenImage shown = Session().Grab(shore);
    // Land and depth areas are drawn in every category: the shore keeps its colours.
    const Color ground = DominantColour(shown);
    ClickEntry(UI::CategoryCaption(current));
    ASSERT_TRUE(PumpUntil([&] { return services.displayCategory() == next; }, "the next category"));
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (!MainChartFrameComplete()) return false;
          const ScreenImage now = Session().Grab(shore);
          int changed = 0;
          for (int y = shore.top; y < shore.bottom; ++y)
            for (int x = shore.left; x < shore.right; ++x) changed += !NearColour(now.At(x, y), shown.At(x, y), 24);
          return changed > 100 && NearColour(DominantColour(now), ground, 24);
        },
        std::string("the shore drawn in the category ") + UI::CategoryCaption(next)));
    current = next;
  }
}

}  // namespace
}  // namespace Vantir::Acceptance
