// Shared fixture of the region panel tests: the services fixture with the endpoints aimed at it, a
// root window of 800 x 600 pixels at 0.2 mm per pixel on a fake clock with a side shelf at the right,
// one monitored area selected, the ships of the target store, clicks on a panel's views and the
// toast the window shows, and a pump that runs the task manager's finishing steps and the window's
// ticks until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ais/ship_store.h"
#include "app/engine_tick.h"
#include "dialogs/region_area.h"
#include "panels/time_panel.h"
#include "services/area_layers.h"
#include "services/json_features.h"
#include "services/region_query_state.h"
#include "tests/services/services_test_env.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/ui_palette.h"
#include "ui/widgets/time_picker.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UI::RegionTest {

class RegionPanelTest : public ::testing::Test {
 protected:
  RegionPanelTest() : window(clock.Clock()) {
    ApplyUiPalette(0);
    window.Root()->SetFrame(RectF{0, 0, 800, 600});
    shelf = new uiShelf(201);
    UiTest::PlaceAt(shelf, RectF{480, 50, 780, 550});
    EXPECT_TRUE(window.Root()->AddChild(shelf));
    window.Layout();
  }
  ~RegionPanelTest() override {
    window.RemoveView(0, true);
    ShipStore::Instance().Clear();
    OP::JsonFeatures::Instance().Clear();
    SelectedAreaIndex() = -1;
    CustomAreaMode() = false;
    RegionDrawing() = false;
    OP::SetRegionQuery(OP::RegionQuery{});
  }
  void SetUp() override { ASSERT_TRUE(env.Start()); }

  // Puts the block into the shelf and lays the window out.
  void Show(uiBlock* block) {
    ASSERT_TRUE(shelf->GetModel()->Append(block));
    shelf->Reload();
    window.Layout();
    Tick();
  }
  // A monitored area from (lon, lat) to (lon + 0.5, lat + 0.5), selected in the area list.
  void SelectArea(double lon, double lat) {
    auto area = std::make_shared<Feature>();
    area->id = 5;
    area->name = "一号锚地";
    for (const auto& [x, y] : {std::pair{lon, lat}, {lon + 0.5, lat}, {lon + 0.5, lat + 0.5}, {lon, lat + 0.5}}) {
      double mx = 0, my = 0;
      GetMercator().Forward(x, y, &mx, &my);
      const PointI c = PointToCentimetres(mx, my);
      area->geometry.AddPoint(c.x, c.y);
    }
    OP::JsonFeatures::Instance().Add(area);
    SelectedAreaIndex() = OP::JsonFeatures::Instance().Count() - 1;
  }
  static void PutShip(uint32_t mmsi, uint8_t type, const char* name) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipRecord* ship = ShipStore::Instance().FindOrAddShip(mmsi);
    ship->ship_type = type;
    std::snprintf(ship->name, sizeof ship->name, "%s", name);
  }
  // Writes a period into the panel's two time panels ("%Y-%m-%d %H:%M", local time).
  void SetPeriod(uiBlock* block, int32_t startId, int32_t endId, const std::string& from, const std::string& to) {
    static_cast<TimePanel*>(block->Pack().FindView(startId))->SetText(kStartTimeLabel, from);
    static_cast<TimePanel*>(block->Pack().FindView(endId))->SetText(kEndTimeLabel, to);
  }
  int64_t PanelTime(uiBlock* block, int32_t id) {
    return static_cast<TimePanel*>(block->Pack().FindView(id))->GetTime().seconds;
  }

  // Presses the view `actionId` of the block in each case of a refused area or period (set up from
  // the selected area and 10:00-12:00): the window shows the case's message and `idle` holds after.
  void ExpectRefusals(uiBlock* block, int32_t startId, int32_t endId, int32_t actionId,
                      const std::function<bool()>& idle) {
    struct Case {
      const char* name;
      std::function<void()> setUp;
      const char* toast;
    };
    const Case cases[] = {
        {"no monitored area selected", [] { SelectedAreaIndex() = -1; }, kNoAreaChosenText},
        {"index outside the area list", [] { SelectedAreaIndex() = 9; }, kInvalidAreaText},
        {"custom area with nothing drawn", [] { CustomAreaMode() = true; }, kNoAreaChosenText},
        {"start after end",
         [&] { SetPeriod(block, startId, endId, "2026-12-10 12:01", "2026-12-10 12:00"); }, kInvertedPeriodText},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SelectedAreaIndex() = 0;
      CustomAreaMode() = false;
      SetPeriod(block, startId, endId, "2026-12-10 10:00", "2026-12-10 12:00");
      c.setUp();
      ClickView(block, actionId);
      Tick();
      EXPECT_EQ(ShownToast(), c.toast);
      EXPECT_TRUE(idle());
    }
    SetPeriod(block, startId, endId, "2026-12-10 10:00", "2026-12-10 12:00");
    CustomAreaMode() = false;
    SelectedAreaIndex() = 0;
  }

  // Clicks each time panel of the block: its picker opens at the time the panel shows (a period
  // years before the clock's now), and OK without a turn of a wheel leaves text and time as they
  // were.
  void ExpectPickersOpenAtShownTimes(uiBlock* block, int32_t startId, int32_t endId, int32_t pickerId) {
    SetPeriod(block, startId, endId, "2020-03-04 05:06", "2020-03-04 07:08");
    for (int32_t id : {startId, endId}) {
      SCOPED_TRACE(id);
      auto* panel = static_cast<TimePanel*>(block->Pack().FindView(id));
      const std::string text = panel->TimeText;
      const Time shown = panel->GetTime();
      ClickView(block, id);
      auto* picker = dynamic_cast<uiTimePicker*>(block->Pack().FindView(pickerId));
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->ChosenTime().seconds, shown.seconds);
      uiView* ok = block->Pack().FindView(uiTimePicker::kOkId);
      ASSERT_NE(ok, nullptr);
      ClickAt(WindowRect(block, ok));
      Tick();
      EXPECT_EQ(block->Pack().FindView(pickerId), nullptr);
      EXPECT_EQ(panel->TimeText, text);
      EXPECT_EQ(panel->GetTime().seconds, shown.seconds);
    }
  }

  // The window rectangle of a view of the block.
  RectF ViewRect(uiBlock* block, int32_t id) {
    uiView* v = block->Pack().FindView(id);
    EXPECT_NE(v, nullptr) << "no view " << id;
    return v ? WindowRect(block, v) : RectF{};
  }
  RectF WindowRect(uiBlock* block, uiView* v) {
    const PointF o = block->Pack().offset;
    const RectF f = v->Frame();
    return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
  }
  void ClickAt(const RectF& r) {
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    window.OnDown(x, y);
    window.OnUp(x, y);
    Tick(600);
  }
  void ClickView(uiBlock* block, int32_t id) { ClickAt(ViewRect(block, id)); }

  void Tick(int64_t advanceMs = 10) {
    clock.Advance(advanceMs);
    window.Tick();
  }
  // Finishing steps of tasks and window ticks until `done` holds; false after a minute without it
  // (a safety net against a hang, not a timing assumption).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      TaskManager::Instance().Tick();
      Tick(0);  // delayed calls run; the window's clock (toasts) stays
      if (done()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The text of the toast shown now; empty when none is.
  std::string ShownToast() {
    return UiTest::ShownToastText(window);
  }
  std::string Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name));
    return UiTest::PicturePath(name);
  }

  ServicesTestEnv env;
  UiTest::FakeClock clock;
  uiWindow window;
  uiShelf* shelf = nullptr;
};

}  // namespace Vantir::UI::RegionTest
