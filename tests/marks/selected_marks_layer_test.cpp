// The selected-marks layer: frames 3 mm outside the selected marks (a circle by its radius), none
// while editing or without a selection, none for marks off the view; pictures written as PNGs.
#include "marks/selected_marks_layer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chartdata/viewport.h"
#include "marks/mark_edit_state.h"
#include "render/canvas/display_units.h"
#include "tests/marks/marks_test_env.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using MarksTest::MarkFolder;
using TestSupport::PixelTarget;

constexpr Color kSelectedLayerWhite{255, 255, 255, 255};

class SelectedMarksLayerTest : public MarkFolder {
 protected:
  void SetUp() override {
    MarkFolder::SetUp();
    MarksTest::InstallDrawingResources();
    MarkEditState::Instance().Reset();
    view_.screenWidth = 400;
    view_.screenHeight = 300;
    view_.FitRect(RectD{0, 0, 4000, 3000}, 1.0);  // 10 m a pixel
  }
  void TearDown() override {
    SetSelectedMarksSource({});
    MarkEditState::Instance().Reset();
    MarkFolder::TearDown();
  }
  PointI WorldAt(double sx, double sy) const {
    double x, y;
    view_.ScreenToMap(sx, sy, &x, &y);
    return PointI{RoundToInt32(x * 100), RoundToInt32(y * 100)};
  }
  int32_t Add(uint8_t kind, const std::vector<PointI>& vertices, double radius = 0) {
    const std::string style = kind == kMarkPoint ? "陆标" : "实线";
    UserMark m;
    m.kind = kind;
    const int32_t id = UserMarkStore::Instance().Add(m, &style);
    EXPECT_TRUE(UserMarkStore::Instance().UpdateGeometry(id, vertices, radius));
    return id;
  }
  void Draw(PixelTarget& t, const std::string& picture) {
    t.canvas.Clear(kSelectedLayerWhite);
    OP::SelectObjectLyr layer;
    layer.DrawSelection(t.canvas, view_);
    t.Finish();
    const auto dir = std::filesystem::temp_directory_path() / "corvane_mark_pictures";
    std::filesystem::create_directories(dir);
    TestSupport::SaveImagePng(t.image, (dir / (picture + ".png")).string());
  }
  static int Inked(PixelTarget& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += !(t.At(x, y) == kSelectedLayerWhite);
    return n;
  }
  Viewport view_;
};

TEST_F(SelectedMarksLayerTest, SelectedMarksAreFramedThreeMillimetresOut) {
  const float m = 3.0f / GetPixelSizeMm();  // 15 px at 0.2 mm a pixel
  const int32_t point = Add(kMarkPoint, {WorldAt(60, 60)});
  const int32_t line = Add(kMarkLine, {WorldAt(150, 40), WorldAt(250, 100)});
  const int32_t circle = Add(kMarkCircle, {WorldAt(300, 220)}, 400 * 100);  // 40 px
  Add(kMarkLine, {WorldAt(150, 200), WorldAt(200, 250)});  // not selected
  const int32_t away = Add(kMarkPoint, {WorldAt(-500, -500)});
  SetSelectedMarksSource([=] { return std::set<int32_t>{point, line, circle, away}; });
  PixelTarget t(400, 300);
  Draw(t, "selected_marks");
  // A point: a square of 2 x 3 mm around it.
  EXPECT_GT(Inked(t, 60 - int(m) - 1, 50, 60 - int(m) + 1, 70), 5);
  EXPECT_GT(Inked(t, 50, 60 + int(m) - 1, 70, 60 + int(m) + 1), 5);
  EXPECT_EQ(Inked(t, 50, 50, 70, 70), 0);
  // The line's box: its left edge 15 px left of x 150, its bottom 15 px below y 100.
  EXPECT_GT(Inked(t, 134, 60, 136, 80), 10);
  EXPECT_GT(Inked(t, 180, 114, 220, 116), 20);
  // The circle: a square of side 2 r + 6 mm around its centre.
  EXPECT_GT(Inked(t, 300 - 40 - int(m) - 1, 200, 300 - 40 - int(m) + 1, 240), 10);
  EXPECT_EQ(Inked(t, 270, 190, 330, 250), 0);
  // The unselected line has no frame.
  EXPECT_EQ(Inked(t, 130, 180, 220, 270), 0);
}

TEST_F(SelectedMarksLayerTest, NothingWhileEditingOrWithoutASelection) {
  const int32_t point = Add(kMarkPoint, {WorldAt(200, 150)});
  PixelTarget none(400, 300);
  Draw(none, "selected_none");
  EXPECT_EQ(Inked(none, 0, 0, 399, 299), 0);
  SetSelectedMarksSource([=] { return std::set<int32_t>{point}; });
  MarkEditState::Instance().editing = true;
  PixelTarget editing(400, 300);
  Draw(editing, "selected_while_editing");
  EXPECT_EQ(Inked(editing, 0, 0, 399, 299), 0);
  MarkEditState::Instance().editing = false;
  PixelTarget shown(400, 300);
  Draw(shown, "selected_point");
  EXPECT_GT(Inked(shown, 0, 0, 399, 299), 50);
}

}  // namespace
}  // namespace Vantir
