// Keys as the operator presses them: the chart's rotation keys after typing in a search box whose
// panel was then closed.
#include <gtest/gtest.h>

#include "app/app_config.h"
#include "app/screenshot.h"
#include "foundation/sqlite_base.h"
#include "panels/search_edit.h"
#include "panels/ship_search_panel.h"
#include "render/frame/chart.h"
#include "tests/acceptance/operator_test.h"
#include "ui/host/edit_view.h"

// Last: Xlib defines short macro names.
#include <X11/keysym.h>

namespace Vantir::Acceptance {
namespace {

int32_t ShownRotation() { return MainChart().SyncViewport().GetRotation(); }

TEST_F(LiveViewPaths, EveryPressOfCtrlRTurnsTheChartOneDegreeAfterTheSearchBoxWasUsed) {
  ASSERT_EQ(ShownRotation(), 0) << "the chart is not north up";
  ClickEntry("船舶");
  uiBlock* search = AwaitPanel(UI::kShipSearchBlockType, "the ship search panel");
  ASSERT_NE(search, nullptr);
  UI::SearchEdit* box = static_cast<UI::AIS*>(search)->Box();
  ClickView(box, "the search box");
  Session().Type("zhou");
  ASSERT_TRUE(PumpUntil([&] { return box->Edit()->Text() == "zhou"; }, "the typed text in the box"));
  ClosePanel(UI::kShipSearchBlockType);

  for (int i = 0; i < 31; ++i) Session().Key(XK_r, true);
  // Each press turns the chart one degree to the right: 31 degrees, shown and stored.
  EXPECT_EQ(ShownRotation(), 36000 - 3100);
  EXPECT_EQ(GetConfigDb().GetConfigInt(ConfigKey::kMapRotate) % 36000, 36000 - 3100);
  ASSERT_TRUE(PumpUntil([] { return MainChartFrameComplete(); }, "the turned chart drawn"));

  Session().Key(XK_slash, true);
  EXPECT_EQ(ShownRotation(), 0);
  ASSERT_TRUE(PumpUntil([] { return MainChartFrameComplete(); }, "the chart drawn north up"));
}

}  // namespace
}  // namespace Vantir::Acceptance
