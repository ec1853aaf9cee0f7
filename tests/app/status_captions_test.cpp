// The status bar's texts: the other ship's bearing, distance and time to go (never a division by
// zero, "---" when the ship does not close the pointer), the blank first item, position and scale.
#include <gtest/gtest.h>

#include <mutex>

#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/engine_lifecycle.h"
#include "app/map_view.h"
#include "app/status_captions.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/image.h"
#include "tests/support/base_folder_test.h"
#include "ui/core/ui_window.h"

namespace Vantir::AppTest {
namespace {

TEST(OtherShipCaptionTest, TimeToGoOnlyWhileClosing) {
  // The pointer one nautical mile east of the ship.
  const double lat = 29.0, lon = 124.5;
  const double east = lon + 1852.0 / (111320.0 * 0.8746197);  // about a mile at 29 N
  struct Case {
    int32_t sog, cog;
    const char* time;
  };
  const Case cases[] = {
      {5144, 9000, "min"},   // 10 kn straight at it: minutes
      {5144, 27000, "---"},  // moving away
      {5144, 0, "---"},      // crossing at right angles: closing speed 0
      {5144, 18000, "---"},  // crossing the other way
      {0, 9000, "---"},      // stopped
      {60000, 9000, "---"},  // speed not available
      {5144, 36000, "---"},  // course not available
  };
  for (const Case& k : cases) {
    const std::string text = OtherShipCaption(lon, lat, k.sog, k.cog, east, lat);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.rfind("距他船：方位 90.0°, 距离 ", 0), 0u);
    const std::string time = text.substr(text.rfind("时间 ") + std::string("时间 ").size());
    if (std::string(k.time) == "---") {
      EXPECT_EQ(time, "---");
    } else {
      EXPECT_NE(time.find(k.time), std::string::npos);
    }
  }
  EXPECT_NE(OtherShipCaption(lon, lat, 5144, 9000, east, lat).find("1.00 nm"), std::string::npos);
}

class StatusCaptionTest : public BaseFolderTest {
 protected:
  void SetUp() override {
    BaseFolderTest::SetUp();
    PresetConfig({{"ChartScale", "25000"}, {"ChartCenterX", "124.5"}, {"ChartCenterY", "29"}});
    ASSERT_TRUE(InitEngine(kApplicationName));
    GetAppConfig().Load();
    ASSERT_TRUE(picture_.Create(800, 600, ImageBase::kBgraPremultiplied));
    Canvas canvas;
    ASSERT_TRUE(canvas.BindImage(&picture_));
    PaintMap(&canvas, 800, 600);
    root_.Root()->SetFrame(RectF{0, 0, 800, 600});
    root_.OnMove(400, 300);
    root_.SetMouseState(uiWindow::kMouseUp);
  }
  void TearDown() override {
    ShipStore& store = ShipStore::Instance();
    store.Clear();
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      store.SetFocused(int32_t(kNoMmsi));
    }
    BaseFolderTest::TearDown();
  }
  uiWindow root_;
  Image picture_;
};

TEST_F(StatusCaptionTest, FirstItemBlankWithoutShipsThenTheFocusedShipAlone) {
  std::string caption = "unchanged";
  EXPECT_FALSE(StatusCaption(StatusItem::kRelativePosition, root_, &caption));
  EXPECT_EQ(caption, "unchanged");
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(412000009);
    ship->lon = 124490000;
    ship->lat = 29000000;
    ship->sog = 0;
    ship->cog = 9000;
    store.SetFocused(412000009);
  }
  ASSERT_TRUE(StatusCaption(StatusItem::kRelativePosition, root_, &caption));
  EXPECT_EQ(caption.rfind("距他船：", 0), 0u) << caption;
  EXPECT_NE(caption.find("时间 ---"), std::string::npos) << caption;
}

TEST_F(StatusCaptionTest, PositionAndScaleTexts) {
  std::string caption;
  ASSERT_TRUE(StatusCaption(StatusItem::kLatitude, root_, &caption));
  EXPECT_EQ(caption.rfind("纬度:", 0), 0u);
  EXPECT_NE(caption.find("29"), std::string::npos) << caption;
  ASSERT_TRUE(StatusCaption(StatusItem::kLongitude, root_, &caption));
  EXPECT_EQ(caption.rfind("经度:", 0), 0u);
  EXPECT_NE(caption.find("124"), std::string::npos) << caption;
  ASSERT_TRUE(StatusCaption(StatusItem::kScale, root_, &caption));
  EXPECT_EQ(caption.rfind("当前比例尺 1:", 0), 0u) << caption;
}

TEST_F(StatusCaptionTest, PositionFollowsAMouseThatHasOnlyMoved) {
  uiWindow fresh;
  fresh.Root()->SetFrame(RectF{0, 0, 800, 600});
  std::string caption = "unchanged";
  EXPECT_FALSE(StatusCaption(StatusItem::kLatitude, fresh, &caption));
  EXPECT_FALSE(StatusCaption(StatusItem::kLongitude, fresh, &caption));
  EXPECT_EQ(caption, "unchanged");
  fresh.OnMove(400, 300);  // no button yet: no primary pointer, but a known position
  ASSERT_TRUE(StatusCaption(StatusItem::kLatitude, fresh, &caption));
  EXPECT_NE(caption.find("29"), std::string::npos) << caption;
  ASSERT_TRUE(StatusCaption(StatusItem::kLongitude, fresh, &caption));
  EXPECT_NE(caption.find("124"), std::string::npos) << caption;
}

}  // namespace
}  // namespace Vantir::AppTest
