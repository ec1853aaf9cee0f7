// The fixture of the operator-path tests: one program session for all the tests of a suite (each
// test leaves the window as it found it: the monitored-area list in the side shelf, no form open,
// no replay running), and the operator's ways about the window: toolbar entries, side panels,
// buttons, list rows and chart points found where the window shows them and clicked there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "tests/acceptance/program_session.h"

namespace Vantir {

class uiBlock;
class uiList;
class uiPack;
class uiShelf;
class uiView;
struct Feature;

namespace UI {
class BkFeatureList;
class Settings;
class ToolbarShelf;
}  // namespace UI

namespace Acceptance {

class OperatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSession({}); }
  static void TearDownTestSuite();
  // The suite's program session, started with the demo's traffic standing as asked (a suite's own
  // SetUpTestSuite calls it when the traffic's layout matters to it).
  static void StartSession(const SessionTraffic& traffic);
  // Fails the test at once when the suite's program did not start or a test before it left the
  // window in another state.
  void SetUp() override;
  // Ends the ruler and closes the side panels the test left on, back to the area list alone.
  void TearDown() override;

 public:
  // The ways about the window, also for the helpers of the test files.

  static ProgramSession& Session() { return *session_; }
  // Waits as ProgramSession::PumpUntil does.
  static bool PumpUntil(const std::function<bool()>& done, const std::string& what) {
    return session_->PumpUntil(done, what);
  }

  // ---- where the window shows things ----
  // The window rectangle of a view (its frame moved by its pack's place in the window).
  static RectF WindowRect(const uiView* view);
  // The view of `pack` that shows `text` (a label or button); null when none does.
  static uiView* ViewWithText(uiPack& pack, const std::string& text);
  // Waits until the view stands still (no slide or scroll moves it between passes of the loop) and
  // clicks its middle.
  static void ClickView(const uiView* view, const std::string& what);
  static void ClickText(uiPack& pack, const std::string& text);
  // The window rectangle of item `index` of a list, scrolled as the list shows it now.
  static RectF ListItemRect(uiList* list, int32_t index);
  // Scrolls the list to the item and waits until it rests: the window rectangle of its left half,
  // where rows keep their text rather than their buttons; false (the test has failed) when it does
  // not come to rest.
  static bool RestingListItem(uiList* list, int32_t index, const std::string& what, RectF* rect);
  // Clicks that rectangle's middle.
  static void ClickListItem(uiList* list, int32_t index, const std::string& what);
  // The screen point of (lon, lat) and of a map point (metres) in the main chart.
  static PointF ScreenPointOf(double lon, double lat);
  static PointF ScreenPointOfMap(double x, double y);
  // The chart centred on (lon, lat) at 1:scale, once it has drawn that view completely.
  static void ShowChartAt(double lon, double lat, double scale);
  // The screen rectangle around an area's bounds.
  static RectF ScreenBoundsOf(const Feature& area);

  // ---- toolbar and side shelf ----
  static UI::ToolbarShelf* Toolbar();
  static void ClickEntry(const std::string& caption);
  static uiShelf* Shelf();
  // The shelf's panel of a block type; null when the shelf does not hold one.
  static uiBlock* ShelfBlock(int32_t type);
  // Waits until the shelf holds a panel of the type, and returns it (null after the guard).
  static uiBlock* AwaitPanel(int32_t type, const std::string& what);
  // Closes the panel by its title bar's close button and waits until the shelf shows another.
  static void ClosePanel(int32_t type);
  // Clicks the row with the label on the page the settings panel shows.
  static void ClickSettingsRow(UI::Settings* settings, const std::string& label);
  // The form pushed with the view id; null when none is shown.
  static uiView* FormView(int32_t id);
  // The text of the toast the window shows now; empty when none.
  static std::string ShownToast();

  // ---- monitored areas ----
  static UI::BkFeatureList* AreaList();
  // The area of the areas' store with that name; null when there is none.
  static std::shared_ptr<Feature> AreaNamed(const std::string& name);
  // Waits for the area list's row of the named area and clicks it (which selects the area and
  // shows it on the chart).
  static void ClickAreaRow(const std::string& name);

  // ---- ships ----
  struct ShipOnScreen {
    uint32_t mmsi = 0;
    PointF at;
    int64_t time = 0;
  };
  // The store's ships with a position whose screen point lies within `area`.
  static std::vector<ShipOnScreen> ShipsWithin(const RectF& area);
  // Holds the demo's ships where they stand (DemoAisServer::Hold) and waits until the store has
  // them there and the chart shows a frame begun after that, so that pictures taken until they are
  // let go differ only in what the test changed; false (the test has failed) after the guard.
  static bool HoldShipsStill();
  // Lets the demo's ships go again as it leaves its scope: made before HoldShipsStill, it lets them
  // go whichever way the test ends.
  struct ShipsLetGo {
    ShipsLetGo() = default;
    ShipsLetGo(const ShipsLetGo&) = delete;
    ShipsLetGo& operator=(const ShipsLetGo&) = delete;
    ~ShipsLetGo();
  };

 private:
  static ProgramSession* session_;
  static std::string startError_;
};

// The paths that leave the live view as they found them (marks, keys, the panels of the live
// view) share one program start.
class LiveViewPaths : public OperatorTest {};

}  // namespace Acceptance
}  // namespace Vantir
