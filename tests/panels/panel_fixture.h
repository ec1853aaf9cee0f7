// Shared fixture of the side-panel tests: a root window of 800 x 600 pixels at 0.2 mm per pixel with
// a side shelf along its right half (80 mm wide) that the test puts a panel into, the toast the
// panels show, and reading the views of a panel's pack in window coordinates.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "ais/ship_store.h"
#include "app/search_history.h"
#include "net/tls_session.h"
#include "render/canvas/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UiTest {

inline OP::SearchItem Ship(int32_t mmsi, std::string name, int32_t imo = INT_MAX, std::string callSign = "") {
  OP::SearchItem item;
  item.mmsi = mmsi;
  item.name = std::move(name);
  item.imo = imo;
  item.callSign = std::move(callSign);
  return item;
}

class PanelTest : public WindowTest {
 protected:
  static constexpr RectF kShelfRect{400, 0, 800, 600};

  PanelTest() {
    // The services fixture's TLS server sets OpenSSL up; done here, on the main thread, rather than
    // in a thread's local storage, which the leak checker reports.
    TlsClientContext::Instance().Get();
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    shelf = Add<uiShelf>(kShelfRect);
    window.Layout();
  }
  ~PanelTest() override {
    window.RemoveView(0, true);
    DropInfoBlock();
    ShipStore::Instance().Clear();
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipStore::Instance().SetFocused(INT_MAX);
  }

  // Puts the panel on the shelf and lays it out.
  template <typename Panel>
  Panel* Open(Panel* panel) {
    EXPECT_TRUE(shelf->GetModel()->Append(panel));
    shelf->Reload();
    Tick();
    return panel;
  }

  // The text of the toast now shown; empty when none is shown.
  std::string Toast() {
    return UiTest::ShownToastText(window);
  }

  // The window rectangle of a view of a block's pack.
  static RectF InWindow(uiView* v) {
    const PointF o = v->GetPack()->offset;
    const RectF f = v->Frame();
    return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
  }
  void ClickOn(uiView* v) {
    const RectF r = InWindow(v);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Tick(600);
  }

  // Adds a ship to the target store at a valid position.
  static void AddShipAt(int32_t mmsi) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(static_cast<uint32_t>(mmsi));
    ship->lon = 121500000;
    ship->lat = 31200000;
    ship->x = 13525000;
    ship->y = 3658000;
  }

  std::string Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name));
    return UiTest::PicturePath(name);
  }

  uiShelf* shelf = nullptr;
};

}  // namespace Vantir::UiTest
