// The ship panels opened from the main toolbar as the program registers them: each entry puts its
// real panel, built, on the side shelf at the shelf's height, and a panel's close button gives the
// shelf back to the monitored-area list.
#include <gtest/gtest.h>

#include "dialogs/ship_search_registration.h"
#include "panels/pilot_plan_panel.h"
#include "panels/pilot_ship_list.h"
#include "panels/ship_filter_panel.h"
#include "panels/ship_search_panel.h"
#include "tests/dialogs/chrome_fixture.h"
#include "ui/widgets/form_title.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UI::ChromeTest {
namespace {

using ShipSearchRegistrationTest = ChromeWindowTest;

TEST_F(ShipSearchRegistrationTest, ToolbarEntriesOpenTheShipPanelsAndTheirCloseButtonsReturnToTheAreaList) {
  RegisterShipSearchPanels();
  ASSERT_TRUE(GetToolbarServices().featureList) << "what others registered stays";
  struct Case {
    const char* caption;
    int32_t type;
  };
  for (const Case& c : {Case{"船舶", kShipSearchBlockType}, Case{"船舶过滤", kShipFilterBlockType},
                        Case{"业务船舶", kPilotPlanBlockType}}) {
    SCOPED_TRACE(c.caption);
    ClickEntry(c.caption);
    ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{c.type}));
    uiBlock* panel = shelf->GetModel()->BlockAt(0);
    EXPECT_FLOAT_EQ(panel->Height(), static_cast<float>(static_cast<int32_t>(shelf->Frame().Height())));
    if (auto* pilots = dynamic_cast<BkPilotPlan*>(panel)) {
      EXPECT_NE(pilots->List(), nullptr);
    }
    if (auto* search = dynamic_cast<AIS*>(panel)) {
      EXPECT_EQ(search->ResultList()->items.size(), 1u);  // the clear-history row of an empty history
    }

    uiView* close = panel->Pack().FindView(kFormTitleCloseId);
    ASSERT_NE(close, nullptr);
    const PointF o = close->GetPack()->offset;
    const PointF centre = close->Frame().Center();
    Click(centre.x + o.x, centre.y + o.y);
    Tick(600);
    EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlock}));
  }
}

}  // namespace
}  // namespace Vantir::UI::ChromeTest
