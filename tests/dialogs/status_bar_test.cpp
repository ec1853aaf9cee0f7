// The status bar: each entry shows the caption it is given when it is drawn, a blank item draws
// nothing, and a caption that changes while nothing else has the window drawn (the feed status of
// a lost AIS connection over a still chart) has the window drawn again.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/root_parts.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_shelf.h"
#include "dialogs/window_chrome.h"
#include "render/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_palette.h"

namespace Vantir::UI {
namespace {

class StatusBarTest : public UiTest::WindowTest {
 protected:
  StatusBarTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    window.Root()->SetFrame(RectF{0, 0, 1600, 500});
    bar = AddStatusBar(window, [this](int32_t item, uiWindow&, std::string* caption) {
      const auto found = captions.find(item);
      if (found == captions.end()) return false;
      *caption = found->second;
      return true;
    });
    EXPECT_NE(bar, nullptr);
    EXPECT_EQ(window.Layout(), 0);
  }
  ~StatusBarTest() override { window.RemoveView(0, true); }

  // Ticks and draws whenever the window asks to be drawn, until it no longer asks for a while.
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      Tick(kStatusCheckMs);
      window.Layout();
      if (window.TakeDirty()) Paint();
    }
  }
  void Paint() {
    UiTest::CanvasImage image(1600, 500);
    window.Paint(&image.canvas);
  }
  bool DrawRequestedWithin(int64_t ms) {
    for (int64_t waited = 0; waited < ms; waited += 10) {
      Tick(10);
      if (window.TakeDirty()) return true;
    }
    return false;
  }

  std::map<int32_t, std::string> captions{{3, "当前比例尺 1:25000"}};
  ToolbarShelf* bar = nullptr;
};

TEST_F(StatusBarTest, ACaptionThatChangesOnItsOwnHasTheWindowDrawnAgain) {
  Settle();
  EXPECT_FALSE(DrawRequestedWithin(3 * kStatusCheckMs)) << "nothing changed: no drawing";
  ASSERT_EQ(bar->GetModel()->Count(), kStatusItemCount);

  // The feed item gets a text with nothing else moving.
  captions[4] = "船位服务未连接";
  EXPECT_TRUE(DrawRequestedWithin(kStatusCheckMs + 10));
  Settle();
  EXPECT_EQ(bar->ItemAt(4)->Caption(), "船位服务未连接");
  EXPECT_EQ(bar->ItemAt(3)->Caption(), "当前比例尺 1:25000");
  EXPECT_FALSE(DrawRequestedWithin(3 * kStatusCheckMs));

  // Going blank is a change too, and so is another text.
  captions.erase(4);
  EXPECT_TRUE(DrawRequestedWithin(kStatusCheckMs + 10));
  Settle();
  captions[3] = "当前比例尺 1:50000";
  EXPECT_TRUE(DrawRequestedWithin(kStatusCheckMs + 10));
  Settle();
  EXPECT_EQ(bar->ItemAt(3)->Caption(), "当前比例尺 1:50000");
}

}  // namespace
}  // namespace Vantir::UI
