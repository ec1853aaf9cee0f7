// Shared fixture of the panel tests: a root window of 800 x 600 pixels at 0.2 mm per pixel with a
// fake clock, a shelf at the right for side panels, monitored areas fed into the area tables from
// feature-collection text, held modifier keys, and the toast the window shows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/json_features.h"
#include "services/monitored_area.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/toast_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/key_state.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"

namespace Vantir::PanelTest {

using UiTest::CanvasImage;
using UiTest::FakeClock;

// A GeoJSON feature of a monitored area: a square of `size` degrees at (lon, lat).
inline std::string AreaFeature(int id, const std::string& name, const std::string& group, double lon, double lat,
                               double size = 0.1) {
  auto n = [](double v) { return std::to_string(v); };
  const std::string ring = "[[" + n(lon) + "," + n(lat) + "],[" + n(lon + size) + "," + n(lat) + "],[" +
                           n(lon + size) + "," + n(lat + size) + "],[" + n(lon) + "," + n(lat + size) + "],[" +
                           n(lon) + "," + n(lat) + "]]";
  std::string props = R"({"VANTIR_ID":)" + std::to_string(id) + R"(,"VANTIR_NAM":")" + name + R"(")";
  if (!group.empty()) props += R"(,"VANTIR_GUP":")" + group + R"(")";
  props += R"(,"VANTIR_LAST":"2026-12-01 08:00:00"})";
  return R"({"type":"Feature","properties":)" + props + R"(,"geometry":{"type":"Polygon","coordinates":[)" + ring +
         "]}}";
}

// Replaces the area tables with a full set made of the features.
inline void SetAreaTables(const std::vector<std::string>& features) {
  std::string text = R"({"type":"FeatureCollection","all":true,"version":3,"features":[)";
  for (size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + features[i];
  text += "]}";
  FeatureDocument doc;
  ASSERT_TRUE(doc.Parse(nlohmann::json::parse(text)));
  AreaTables::Instance().Clear();
  doc.Apply();
}

class PanelWindowTest : public ::testing::Test {
 protected:
  PanelWindowTest() : window(clock.Clock()) {
    window.Root()->SetFrame(RectF{0, 0, 800, 600});
    SetKeyModifierSource([this] { return keys; });
  }
  ~PanelWindowTest() override {
    window.RemoveView(0, true);
    SetKeyModifierSource(nullptr);
    AreaTables::Instance().Clear();
    OP::JsonFeatures::Instance().Clear();
  }

  void Tick(int64_t advanceMs = 10) {
    clock.Advance(advanceMs);
    window.Tick();
  }
  // A click followed by the end of the double-click wait.
  void Click(float x, float y) {
    window.OnDown(x, y);
    window.OnUp(x, y);
    Tick(600);
  }
  // A shelf of side panels at the right edge, 300 x 500 pixels.
  uiShelf* AddShelf() {
    auto* shelf = new uiShelf(201);
    UiTest::PlaceAt(shelf, RectF{480, 50, 780, 550});
    EXPECT_TRUE(window.Root()->AddChild(shelf));
    window.Layout();
    return shelf;
  }
  // The text of the toast shown now; empty when none is shown.
  std::string ShownToast() {
    return UiTest::ShownToastText(window);
  }
  Color PixelAt(float x, float y) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(static_cast<int>(x), static_cast<int>(y));
  }
  std::string Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name));
    return UiTest::PicturePath(name);
  }

  FakeClock clock;
  uiWindow window;
  KeyModifiers keys;
};

}  // namespace Vantir::PanelTest
