// The status bar: each entry shows the caption it is given when it is drawn, a blank item draws
// nothing, and a caption that changes while nothing else has the window drawn (the feed status of
// a lost AIS connection over a still chart) has the window drawn again.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/root_parts.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_shelf.h"
#include "dialogs/window_chrome.h"
#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

class StatusBarTest : public UiTest::WindowTest {
 protected:
  StatusBarTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
    window.Root()->SetFrame(RectF{0, 0, 1600, 500});
    bar = AddStatusBar(window, [this](int32_t item, uiWindow&, std::string* caption, bool* alert) {
      const auto found = captions.find(item);
      if (found == captions.end()) return false;
      *caption = found->second;
      *alert = alerts.count(item) != 0;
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
    image_ = std::make_unique<UiTest::CanvasImage>(1600, 500);
    window.Paint(&image_->canvas);
  }
  // Pixels of the entry's frame, on the last picture, in the interface's red laid over the bar.
  int RedPixels(int32_t item) {
    const RectF f = bar->ItemAt(item)->View()->Frame();
    const PointF o = bar->ItemAt(item)->Pack().offset;
    int red = 0;
    for (int y = int(f.top + o.y); y < int(f.bottom + o.y); ++y)
      for (int x = int(f.left + o.x); x < int(f.right + o.x); ++x) {
        const Color c = image_->At(x, y);
        red += c.r > 200 && c.g < 80 && c.b < 80;
      }
    return red;
  }
  bool DrawRequestedWithin(int64_t ms) {
    for (int64_t waited = 0; waited < ms; waited += 10) {
      Tick(10);
      if (window.TakeDirty()) return true;
    }
    return false;
  }

  std::map<int32_t, std::string> captions{{3, "当前比例尺 1:25000"}};
  std::set<int32_t> alerts;
  ToolbarShelf* bar = nullptr;
  std::unique_ptr<UiTest::CanvasImage> image_;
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

namespace Vantir::UI {
namespace {

// An alert caption stands on the interface's red, the others on the bar's own colour; an item that
// stops being an alert (or goes blank) loses the red at the next check, with nothing else drawn.
TEST_F(StatusBarTest, AnAlertCaptionIsDrawnOnRedUntilItIsOver) {
  captions[4] = "船位服务未连接";
  alerts = {4};
  Settle();
  Paint();
  ASSERT_EQ(bar->ItemAt(4)->Caption(), "船位服务未连接");
  const float area = bar->ItemAt(4)->View()->Frame().Width() * bar->ItemAt(4)->View()->Frame().Height();
  EXPECT_GT(RedPixels(4), int(area / 2)) << "the alert entry stands on red";
  EXPECT_EQ(RedPixels(3), 0) << "the scale is no alert";

  alerts.clear();
  EXPECT_TRUE(DrawRequestedWithin(kStatusCheckMs + 10)) << "the end of an alert is a change to draw";
  Settle();
  Paint();
  EXPECT_EQ(bar->ItemAt(4)->Caption(), "船位服务未连接");
  EXPECT_EQ(RedPixels(4), 0);

  alerts = {4};
  EXPECT_TRUE(DrawRequestedWithin(kStatusCheckMs + 10));
  captions.erase(4);
  Settle();
  Paint();
  EXPECT_EQ(RedPixels(4), 0) << "a blank item draws nothing, alert or not";
}

}  // namespace
}  // namespace Vantir::UI
