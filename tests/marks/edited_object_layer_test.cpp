// The edited-object layer drawn into an image: handles, rubber band, crosshair, leg labels, the
// dragged vertex, and a circle being pulled and then fixed; each picture written as a PNG.
#include "marks/edited_object_layer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chartdata/viewport.h"
#include "marks/mark_edit_state.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "tests/marks/marks_test_env.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using MarksTest::MarkFolder;
using TestSupport::PixelTarget;

constexpr Color kEditedLayerWhite{255, 255, 255, 255};

class EditedObjectLayerTest : public MarkFolder {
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
    MarkEditState::Instance().Reset();
    MarkFolder::TearDown();
  }
  PointD World(double sx, double sy) const {
    PointD p;
    view_.ScreenToMap(sx, sy, &p.x, &p.y);
    return p;
  }
  void Draw(PixelTarget& t, PointF pointer, const std::string& picture, int32_t draggedVertex = -1) {
    t.canvas.Clear(kEditedLayerWhite);
    OP::CObjLyr layer;
    layer.DrawEdit(t.canvas, view_, pointer, draggedVertex);
    t.Finish();
    const auto dir = std::filesystem::temp_directory_path() / "corvane_mark_pictures";
    std::filesystem::create_directories(dir);
    TestSupport::SaveImagePng(t.image, (dir / (picture + ".png")).string());
  }
  static Color Token(const char* name) {
    return ProcessPresentationLibrary()->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId())->ColourByToken(name);
  }
  static int Count(PixelTarget& t, int x0, int y0, int x1, int y1, bool (*test)(Color)) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += test(t.At(x, y));
    return n;
  }
  static bool Inked(Color c) { return !(c == kEditedLayerWhite); }
  static bool Reddish(Color c) { return c.r > 150 && c.g < 120; }
  static bool Orange(Color c) { return c.r > 200 && c.g > 90 && c.g < 170 && c.b < 60; }
  Viewport view_;
};

TEST_F(EditedObjectLayerTest, NothingWhileNotEditing) {
  MarkEditState& s = MarkEditState::Instance();
  s.vertices = {World(50, 50), World(150, 50)};
  s.kind = kMarkLine;
  s.cursorMap = PointD{1, 2};
  PixelTarget t(400, 300);
  Draw(t, PointF{200, 200}, "edit_idle");
  EXPECT_EQ(Count(t, 0, 0, 399, 299, Inked), 0);
  EXPECT_EQ(s.cursorMap.x, 1);
}

TEST_F(EditedObjectLayerTest, AppendingTheThirdVertexOfALine) {
  MarkEditState& s = MarkEditState::Instance();
  s.editing = true;
  s.kind = kMarkLine;
  s.addMode = MarkEditState::kAddAppend;
  s.vertices = {World(50, 150), World(150, 150)};
  s.selectedVertices = {0};
  PixelTarget t(400, 300);
  Draw(t, PointF{250, 150}, "edit_append");
  EXPECT_NEAR(s.cursorMap.x, World(250, 150).x, 1e-6);
  // Handles at both vertices (vertex 0 selected: red), none at the pointer but a crosshair there.
  EXPECT_GT(Count(t, 44, 144, 56, 156, Reddish), 10);
  EXPECT_GT(Count(t, 144, 144, 156, 156, Inked), 20);
  EXPECT_EQ(Count(t, 144, 144, 156, 156, Reddish), 0);
  EXPECT_GT(Count(t, 243, 149, 257, 151, Inked), 10);   // crosshair arms
  EXPECT_GT(Count(t, 249, 143, 251, 157, Inked), 10);
  EXPECT_GT(Count(t, 180, 150, 220, 150, Inked), 30);   // rubber band to the pointer
  EXPECT_GT(Count(t, 262, 130, 399, 170, Inked), 30);   // the leg label right of the pointer
  // The label: leg east 1000 m, total 2000 m.
  const std::string label = OP::CObjLyr::LegLabel(World(150, 150), World(250, 150), true, 2000);
  EXPECT_EQ(label.rfind("90.0° ", 0), 0u) << label;
  EXPECT_NE(label.find("0.54nm\r\n总长: 1.08nm"), std::string::npos) << label;
  EXPECT_EQ(OP::CObjLyr::LegLabel(World(150, 150), World(250, 150), false, 0).find("总长"), std::string::npos);
}

TEST_F(EditedObjectLayerTest, InsertingAndDraggingShowWhereTheVertexGoes) {
  MarkEditState& s = MarkEditState::Instance();
  s.editing = true;
  s.kind = kMarkArea;
  s.vertices = {World(50, 50), World(250, 50), World(250, 250), World(50, 250)};
  s.addMode = MarkEditState::kAddMoving;
  PixelTarget t(400, 300);
  Draw(t, PointF{350, 250}, "edit_drag", 2);
  // The dragged vertex follows the pointer as a cross; its old place is empty.
  EXPECT_GT(Count(t, 343, 249, 357, 251, Inked), 10);
  EXPECT_EQ(Count(t, 243, 236, 257, 244, Inked), 0);  // no handle left at (250, 250)
  EXPECT_GT(Count(t, 44, 44, 56, 56, Inked), 20);

  s.addMode = MarkEditState::kAddInsert;
  s.selectedVertices = {2};
  PixelTarget u(400, 300);
  Draw(u, PointF{350, 150}, "edit_insert");
  // The old vertex 2 keeps a red handle; the leg runs from it to the pointer.
  EXPECT_GT(Count(u, 244, 244, 256, 256, Reddish), 10);
  EXPECT_GT(Count(u, 300, 200, 300, 205, Inked) + Count(u, 295, 195, 305, 205, Inked), 1);
}

TEST_F(EditedObjectLayerTest, ACircleIsPulledWithALabelThenFixed) {
  const std::string style = "实线";
  UserMark m;
  m.kind = kMarkCircle;
  const int32_t id = UserMarkStore::Instance().Add(m, &style);
  ASSERT_GT(id, 0);
  MarkEditState& s = MarkEditState::Instance();
  s.editing = true;
  s.kind = kMarkCircle;
  s.editedMarkId = id;
  s.addMode = MarkEditState::kAddAppend;
  s.vertices = {World(150, 150)};
  PixelTarget t(400, 300);
  Draw(t, PointF{250, 150}, "edit_circle_pulled");
  EXPECT_GT(Count(t, 252, 135, 399, 165, Orange), 50);  // the orange radius label
  EXPECT_GT(Count(t, 148, 148, 152, 152, Inked), 5);    // centre dot
  EXPECT_GT(Count(t, 46, 149, 54, 151, Inked), 1);      // the circle through the pointer's distance

  ASSERT_TRUE(UserMarkStore::Instance().UpdateGeometry(id, {PointI{0, 0}}, 500 * 100));  // 500 m: 50 px
  s.addMode = MarkEditState::kAddNone;
  PixelTarget u(400, 300);
  Draw(u, PointF{250, 150}, "edit_circle_fixed");
  EXPECT_EQ(Count(u, 252, 135, 399, 165, Orange), 0);
  EXPECT_GT(Count(u, 196, 149, 204, 151, Inked), 1);   // rim at 50 px
  EXPECT_EQ(Count(u, 170, 140, 190, 160, Inked), 0);
}

TEST_F(EditedObjectLayerTest, APointerOffTheWorldDrawsNothingAndKeepsTheCursor) {
  MarkEditState& s = MarkEditState::Instance();
  s.editing = true;
  s.kind = kMarkLine;
  s.addMode = MarkEditState::kAddAppend;
  s.vertices = {World(50, 50)};
  s.cursorMap = PointD{7, 8};
  Viewport whole;  // the whole world in 512 pixels
  PixelTarget t(512, 512);
  t.canvas.Clear(kEditedLayerWhite);
  OP::CObjLyr layer;
  layer.DrawEdit(t.canvas, whole, PointF{-100, 256}, -1);
  EXPECT_EQ(s.cursorMap.x, 7);
  EXPECT_EQ(Count(t, 0, 0, 511, 511, Inked), 0);
}

}  // namespace
}  // namespace Vantir
