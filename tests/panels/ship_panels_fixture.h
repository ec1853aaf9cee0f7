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
#include <vector>

#include "ais/ship_store.h"
#include "app/root_parts.h"
#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "panels/followed_ships_store.h"
#include "render/canvas/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/key_state.h"
#include "foundation/sqlite_base.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"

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
    return UiTest::ShownToastText(window);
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
    EXPECT_TRUE(UiTest::WritePicture(window, name));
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

// A side panel of a given block type that only fills itself.
class PlainBlock : public uiBlock {
 public:
  explicit PlainBlock(int32_t type) : type_(type) {}
  int32_t TypeId() const override { return type_; }
  float Height() const override { return 100; }

 private:
  int32_t type_;
};

// The window with a side shelf (view 201) along its right side and an open configuration store in
// a temporary folder.
class ShelfPanelTest : public ShipPanelTest {
 protected:
  ShelfPanelTest() {
    shelf = Add<uiShelf>(RectF{500, 0, 800, 600}, nullptr, kSideShelfId);
    window.Layout();
    char pattern[] = "/tmp/corvane-panels-XXXXXX";
    if (mkdtemp(pattern)) folder_ = pattern;
    EXPECT_TRUE(GetConfigDb().OpenConfig(folder_ + "/.vantir.cfg"));
  }
  ~ShelfPanelTest() override {
    window.RemoveView(0, true);
    DropInfoBlock();
    GetConfigDb().Close();
    std::filesystem::remove_all(folder_);
  }

  // Appends the block to the shelf and lays the window out.
  template <typename B>
  B* Shelve(B* block) {
    EXPECT_TRUE(shelf->GetModel()->Append(block));
    shelf->Reload();
    window.Layout();
    Tick();
    return block;
  }
  std::vector<int32_t> ShelfTypes() const {
    std::vector<int32_t> types;
    for (uiBlock* b : shelf->GetModel()->Blocks()) types.push_back(b->TypeId());
    return types;
  }
  // The stored "ShipFocus" bytes; "<none>" as a single 0 byte vector is told apart by `found`.
  static std::vector<uint8_t> StoredShipFocus(bool* found = nullptr) {
    std::vector<uint8_t> bytes;
    GetConfigDb().GetConfigBlob("ShipFocus", bytes, found);
    return bytes;
  }
  // The window point of view `id` of a pack drawn at the pack's offset.
  static PointF CentreOf(uiPack& pack, int32_t id) {
    uiView* v = pack.FindView(id);
    EXPECT_NE(v, nullptr) << "no view " << id;
    if (!v) return PointF{};
    const RectF f = v->Frame();
    return PointF{pack.offset.x + (f.left + f.right) / 2, pack.offset.y + (f.top + f.bottom) / 2};
  }
  void ClickAt(PointF p) {
    Click(p.x, p.y);
    Tick(600);
  }

  uiShelf* shelf = nullptr;

 private:
  std::string folder_;
};

}  // namespace Vantir::PanelTest
