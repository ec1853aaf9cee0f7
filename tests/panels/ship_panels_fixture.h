// Shared fixture of the ship panel tests: a root window of 800 x 600 pixels at 0.2 mm per pixel
// driven by the test's clock, the modifier keys held as the test says, ships put into the target
// store at known positions, the shown toast, and pixel probes of what the window paints.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "ais/ship_store.h"
#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "panels/followed_ships_store.h"
#include "render/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/key_state.h"
#include "ui/ui_palette.h"
#include "ui/ui_toast.h"

namespace Vantir::PanelTest {

class ShipPanelTest : public UiTest::WindowTest {
 protected:
  ShipPanelTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    SetKeyModifierSource([this] { return keys; });
    FollowedShips().clear();
  }
  ~ShipPanelTest() override {
    window.RemoveView(0, true);
    SetKeyModifierSource(nullptr);
    FollowedShips().clear();
    ShipStore& store = ShipStore::Instance();
    store.Clear();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(int32_t(kNoMmsi));
  }

  // A ship with a name and, unless told otherwise, a valid position (degrees).
  static void AddShip(int32_t mmsi, const std::string& name, double lon = 122.5, double lat = 31.25,
                      bool withPosition = true) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(uint32_t(mmsi));
    std::snprintf(ship->name, sizeof ship->name, "%s", name.c_str());
    if (withPosition) {
      ship->lon = int32_t(lon * 1e6);
      ship->lat = int32_t(lat * 1e6);
      GetMercator().Forward(lon, lat, &ship->x, &ship->y);
    }
  }
  static void SetFocused(int32_t mmsi) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(mmsi);
  }

  // The text of the toast shown now; empty when none shows.
  std::string ToastText() {
    window.Tick();
    auto* toast = dynamic_cast<uiToast*>(window.FindView(kToastId));
    return toast && toast->visibility == uiView::kShown ? toast->ShownSpec().text : std::string();
  }

  // Paints the window once; probes read its pixels.
  struct Painted {
    UiTest::CanvasImage image{800, 600};
    Color At(float x, float y) { return image.At(int(x), int(y)); }
    // Pixels inside `r` whose colour is within `tolerance` of `c` in every channel.
    int Count(const RectF& r, Color c, int tolerance = 24) {
      int n = 0;
      for (int y = int(r.top); y < int(r.bottom); ++y) {
        for (int x = int(r.left); x < int(r.right); ++x) {
          const Color p = image.At(x, y);
          n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
        }
      }
      return n;
    }
  };
  std::unique_ptr<Painted> Paint() {
    auto p = std::make_unique<Painted>();
    window.Paint(&p->image.canvas);
    return p;
  }
  // Writes the window to pictures/<name>.png under the build folder, for looking at.
  void Picture(const std::string& name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(UiTest::WriteWindowPng(window, 800, 600, Color{40, 70, 110, 255}, "pictures/" + name + ".png"));
  }

  // Colour `c` laid over the opaque white of a fresh canvas.
  static Color OverWhite(Color c) {
    auto mix = [&c](uint8_t v) { return uint8_t((v * c.a + 255 * (255 - c.a) + 127) / 255); };
    return Color{mix(c.r), mix(c.g), mix(c.b), 255};
  }
  static bool Near(Color a, Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }

  KeyModifiers keys;
};

}  // namespace Vantir::PanelTest
