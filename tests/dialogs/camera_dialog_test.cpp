// Camera markers and the camera dialog: the marker hit box (10 mm each side at 1:500,000, nothing
// at 1:2,000,000, the earlier of two overlapping markers), the click that opens the dialog from the
// chart's camera layer, the one dialog reused and retitled for the next camera, the close box that
// hides it, and the body that says that no video player is available.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "dialogs/camera_dialog.h"
#include "dialogs/camera_items.h"
#include "dialogs/camera_player.h"
#include "render/frame/chart.h"
#include "render/frame/layer_list.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/widgets/form_title.h"

namespace Vantir::UiTest {
namespace {

using UI::CameraDialog;

constexpr float kPixelMm = 0.25f;  // 10 mm = 40 pixels, exactly

CameraItem Camera(const std::string& name, double lon, double lat) {
  CameraItem item;
  item.name = name;
  item.longitude = lon;
  item.latitude = lat;
  item.description = "<camera name=\"" + name + "\"/>";
  return item;
}

// A player that records what it was asked to do (in a log it shares: the window, which owns the
// dialog and its player, outlives the test body).
struct PlayerLog {
  std::vector<std::string> played;
  int stops = 0;
};
class RecordingPlayer : public UI::CameraPlayer {
 public:
  explicit RecordingPlayer(std::shared_ptr<PlayerLog> log) : log_(std::move(log)) {}
  void Play(const std::string& description) override { log_->played.push_back(description); }
  void Stop() override { ++log_->stops; }
  std::string Message() const override { return std::string(); }

 private:
  std::shared_ptr<PlayerLog> log_;
};

class CameraTest : public DialogTest {
 protected:
  CameraTest() {
    viewport.screenWidth = 800;
    viewport.screenHeight = 600;
    viewport.snapScale = false;
    ViewAt(500000);
    layer = std::make_shared<CameraLayer>();
    layer->items = {Camera("东门", 122.0, 30.0)};
  }
  // The view centred on 122 E 30 N at 1:n.
  void ViewAt(double n) {
    double x, y;
    mercator.Forward(122.0, 30.0, &x, &y);
    viewport.CenterOn(x, y);
    viewport.SetScaleDenominatorAt(n, x, y, mercator, kPixelMm);
    viewport.CenterOn(x, y);
  }
  PointF ScreenOf(double lon, double lat) const {
    double x, y;
    mercator.Forward(lon, lat, &x, &y);
    int32_t sx, sy;
    viewport.MapToScreen(x, y, &sx, &sy);
    return PointF{float(sx), float(sy)};
  }
  bool Hit(float x, float y, std::vector<CameraItem>& found) const {
    return HitTestCameraItems(*layer, viewport, mercator, kPixelMm, x, y, found);
  }

  Mercator mercator;
  Viewport viewport;
  std::shared_ptr<CameraLayer> layer;
};

TEST_F(CameraTest, AMarkerIsHitWithinTenMillimetresAtLargeScalesOnly) {
  const PointF m = ScreenOf(122.0, 30.0);
  struct Case {
    float dx, dy;
    bool hit;
  };
  const Case cases[] = {
      {0, 0, true},     {36, 0, true},   {-36, 36, true},  {40, -40, true},  // 9 mm, and the box's edge
      {44, 0, false},   {0, -44, false}, {36, 44, false},  {41, 0, false},   // 11 mm, just outside
  };
  for (const Case& c : cases) {
    std::vector<CameraItem> found = {Camera("stale", 0, 0)};
    EXPECT_EQ(Hit(m.x + c.dx, m.y + c.dy, found), c.hit) << c.dx << ", " << c.dy;
    if (c.hit) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].name, "东门");
      EXPECT_EQ(found[0].description, "<camera name=\"东门\"/>");
    } else {
      EXPECT_TRUE(found.empty()) << "a miss at a large scale empties the list";
    }
  }
  // Smaller scales than 1:1,000,000: no hit, the list untouched.
  for (double n : {1001000.0, 2000000.0}) {
    ViewAt(n);
    std::vector<CameraItem> found = {Camera("stale", 0, 0)};
    const PointF at = ScreenOf(122.0, 30.0);
    EXPECT_FALSE(Hit(at.x, at.y, found)) << n;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "stale");
  }
  ViewAt(999000);
  std::vector<CameraItem> found;
  EXPECT_TRUE(Hit(m.x, m.y, found));
}

TEST_F(CameraTest, OfTwoOverlappingMarkersTheEarlierWins) {
  layer->items = {Camera("北岸", 122.0, 30.0), Camera("南岸", 122.02, 30.0)};
  const PointF a = ScreenOf(122.0, 30.0);
  const PointF b = ScreenOf(122.02, 30.0);
  ASSERT_GT(b.x - a.x, 5);
  ASSERT_LT(b.x - a.x, 40) << "the boxes overlap";
  std::vector<CameraItem> found;
  ASSERT_TRUE(Hit(b.x, b.y, found));
  EXPECT_EQ(found[0].name, "北岸") << "inside both boxes: the earlier marker";
  ASSERT_TRUE(Hit(b.x + 36, b.y, found));
  EXPECT_EQ(found[0].name, "南岸") << "inside the later box only";
}

TEST_F(CameraTest, ACameraClickOpensOneDialogThatTheNextCameraRetitles) {
  Chart chart;
  // A layer that is not a camera layer comes first; the camera layer is found behind it.
  chart.InteractiveLayerList().Add(std::make_shared<TrackingLayer>());
  layer->items.push_back(Camera("西码头", 121.9, 30.0));
  chart.InteractiveLayerList().Add(layer);
  auto shared = std::make_shared<PlayerLog>();
  PlayerLog& log = *shared;
  const UI::CameraPlayerFactory recording = [shared] { return std::make_unique<RecordingPlayer>(shared); };
  const LayerList& layers = chart.InteractiveLayerList();

  EXPECT_FALSE(OpenCameraAt(window, layers, viewport, mercator, kPixelMm, 10, 10, recording));
  EXPECT_EQ(window.FindView(UI::kCameraDialogId), nullptr);

  const PointF east = ScreenOf(122.0, 30.0);
  ASSERT_TRUE(OpenCameraAt(window, layers, viewport, mercator, kPixelMm, east.x, east.y, recording));
  auto* dialog = dynamic_cast<CameraDialog*>(window.FindView(UI::kCameraDialogId));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Title(), "东门");
  EXPECT_EQ(log.played, (std::vector<std::string>{"<camera name=\"东门\"/>"}));

  const PointF west = ScreenOf(121.9, 30.0);
  ASSERT_TRUE(OpenCameraAt(window, layers, viewport, mercator, kPixelMm, west.x, west.y, recording));
  EXPECT_EQ(window.FindView(UI::kCameraDialogId), dialog) << "the dialog is reused";
  EXPECT_EQ(dialog->Title(), "西码头");
  ASSERT_EQ(log.played.size(), 2u);
  EXPECT_EQ(log.played[1], "<camera name=\"西码头\"/>");

  // The close box stops the player and hides the dialog; the next camera shows it again.
  ClickView(dialog, UI::kFormTitleCloseId);
  EXPECT_EQ(log.stops, 1);
  EXPECT_NE(dialog->visibility, uiView::kShown);
  ASSERT_TRUE(OpenCameraAt(window, layers, viewport, mercator, kPixelMm, east.x, east.y, recording));
  EXPECT_EQ(window.FindView(UI::kCameraDialogId), dialog);
  EXPECT_EQ(dialog->visibility, uiView::kShown);
  EXPECT_EQ(dialog->Title(), "东门");
}

TEST_F(CameraTest, WithoutAVideoPlayerTheDialogSaysSoInItsBody) {
  CameraDialog* dialog = UI::OpenCameraDialog(window, Camera("东门", 122.0, 30.0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Player().Message(), UI::kNoVideoPlayerText);
  window.Layout();
  const RectF area = WindowRect(dialog, 1);
  ASSERT_GT(area.Height(), 300) << "a video area of about 80 mm";
  // Dark video area, with light message text across its middle row.
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const Color corner = img.At(int(area.left + 10), int(area.top + 10));
  EXPECT_LT(corner.r, 40);
  int lit = 0;
  const int midY = int((area.top + area.bottom) / 2);
  for (int x = int(area.left); x < int(area.right); ++x)
    for (int y = midY - 9; y <= midY + 9; y += 3) lit += img.At(x, y).r > 150;
  EXPECT_GT(lit, 40) << "the message is drawn in the middle of the video area";
  Picture("camera_dialog_no_player");
}

}  // namespace
}  // namespace Vantir::UiTest
