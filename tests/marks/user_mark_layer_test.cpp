// The user-mark layer drawn into an image with the embedded presentation library and styles:
// pixels probed on and off each mark, and the picture written as a PNG for a look.
#include "marks/user_mark_layer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chartdata/viewport.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "tests/marks/marks_test_env.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using MarksTest::MarkFolder;
using TestSupport::PixelTarget;

constexpr Color kWhite{255, 255, 255, 255};

Color Token(const char* name) {
  return ProcessPresentationLibrary()->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId())->ColourByToken(name);
}

// A 400 x 300 view of the map square 0..4000 m by 0..3000 m: one pixel is 10 m.
Viewport TestView() {
  Viewport v;
  v.screenWidth = 400;
  v.screenHeight = 300;
  v.FitRect(RectD{0, 0, 4000, 3000}, 1.0);
  return v;
}

// World centimetres of a screen pixel of the test view.
PointI WorldAt(const Viewport& v, double sx, double sy) {
  double x, y;
  v.ScreenToMap(sx, sy, &x, &y);
  return PointI{RoundToInt32(x * 100), RoundToInt32(y * 100)};
}

bool Near(Color a, Color b, int tolerance = 40) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Any pixel within `radius` of (x, y) close to the colour.
bool ColourAround(PixelTarget& t, int x, int y, Color c, int radius = 2) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (Near(t.At(x + dx, y + dy), c)) return true;
  return false;
}

int32_t AddStored(uint8_t kind, const std::string& style, const std::vector<PointI>& vertices, double radius = 0) {
  UserMark m;
  m.kind = kind;
  const int32_t id = UserMarkStore::Instance().Add(m, &style);
  EXPECT_GT(id, 0);
  EXPECT_TRUE(UserMarkStore::Instance().UpdateGeometry(id, vertices, radius));
  return id;
}

class UserMarkLayerTest : public MarkFolder {
 protected:
  void SetUp() override {
    MarkFolder::SetUp();
    MarksTest::InstallDrawingResources();
  }
  void Save(PixelTarget& t, const std::string& name) {
    t.Finish();
    const auto dir = std::filesystem::temp_directory_path() / "corvane_mark_pictures";
    std::filesystem::create_directories(dir);
    TestSupport::SaveImagePng(t.image, (dir / (name + ".png")).string());
  }
  Viewport view_ = TestView();
};

TEST_F(UserMarkLayerTest, EachKindDrawsInItsCatalogueStyle) {
  const Viewport& v = view_;
  AddStored(kMarkLine, "默认线", {WorldAt(v, 20, 40), WorldAt(v, 180, 40)});          // red, solid
  AddStored(kMarkArea, "默认面", {WorldAt(v, 220, 20), WorldAt(v, 380, 20), WorldAt(v, 380, 120),
                                  WorldAt(v, 220, 120)});                              // yellow 64, grey edge
  AddStored(kMarkCircle, "实线", {WorldAt(v, 100, 200)}, 600 * 100);                  // 60 px, magenta
  AddStored(kMarkPoint, "红色灯标", {WorldAt(v, 300, 220)});
  AddStored(kMarkPoint, "无符号", {WorldAt(v, 300, 270)});
  AddStored(kMarkLine, "no such style", {WorldAt(v, 20, 280), WorldAt(v, 180, 280)});

  PixelTarget t(400, 300);
  t.canvas.Clear(kWhite);
  UserMarkLayer layer;
  layer.DrawMarks(t.canvas, v);
  Save(t, "user_marks");

  // A thin (1.25 px) line: anti-aliased towards white, but plainly red.
  const Color line = t.At(100, 40);
  EXPECT_GT(line.r, line.g + 60) << int(line.r) << "," << int(line.g) << "," << int(line.b);
  EXPECT_EQ(Token("CHRED").r > Token("CHRED").g, true);
  EXPECT_EQ(t.At(100, 50), kWhite);
  // The area: a light yellow wash inside, its outline in CHGRF.
  const Color inside = t.At(300, 70);
  EXPECT_NE(inside, kWhite);
  EXPECT_GT(inside.r, 200);
  EXPECT_LT(inside.b, inside.r);
  EXPECT_TRUE(ColourAround(t, 300, 20, Token("CHGRF")));
  // The circle's rim, and nothing at its centre.
  EXPECT_TRUE(ColourAround(t, 160, 200, Token("CHMGD")));
  EXPECT_TRUE(ColourAround(t, 100, 140, Token("CHMGD")));
  EXPECT_EQ(t.At(100, 200), kWhite);
  EXPECT_EQ(t.At(130, 200), kWhite);
  // The light symbol inks something around its point; the empty style and the unknown one nothing.
  bool inked = false;
  for (int dy = -15; dy <= 15 && !inked; ++dy)
    for (int dx = -15; dx <= 15 && !inked; ++dx) inked = t.At(300 + dx, 220 + dy) != kWhite;
  EXPECT_TRUE(inked);
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx) ASSERT_EQ(t.At(300 + dx, 270 + dy), kWhite);
  for (int x = 20; x <= 180; x += 10) ASSERT_EQ(t.At(x, 280), kWhite);
}

TEST_F(UserMarkLayerTest, NothingWithoutLoadedMarksOrWithoutAGeometryToDraw) {
  const Viewport& v = view_;
  UserMarkLayer layer;
  {
    PixelTarget t(400, 300);
    t.canvas.Clear(kWhite);
    layer.DrawMarks(t.canvas, v);  // not loaded
    t.Finish();
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(t.At(x, 150), kWhite);
  }
  AddStored(kMarkLine, "默认线", {WorldAt(v, 20, 150)});                // one vertex
  AddStored(kMarkCircle, "默认线", {WorldAt(v, 200, 150)}, 0);          // no radius yet
  AddStored(kMarkArea, "默认面", {WorldAt(v, 300, 150)});               // one vertex
  PixelTarget t(400, 300);
  t.canvas.Clear(kWhite);
  layer.DrawMarks(t.canvas, v);
  for (int y = 0; y < 300; y += 3)
    for (int x = 0; x < 400; x += 3) ASSERT_EQ(t.At(x, y), kWhite) << x << "," << y;
}

}  // namespace
}  // namespace Vantir
