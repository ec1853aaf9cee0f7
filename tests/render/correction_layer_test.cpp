// The chart corrections layer drawn into an image with the embedded presentation library and the
// user-mark styles: points with and without labels, lines, areas, scale limits, corrections off
// the frame; the picture is written as a PNG for a look.
#include "render/overlays/correction_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chartdata/correction_list.h"
#include "chartdata/viewport.h"
#include "foundation/app_folder.h"
#include "presentation/colour_tables.h"
#include "presentation/mark_styles.h"
#include "presentation/presentation_library.h"
#include "render/painter/mark_instruction_painters.h"
#include "tests/render/chart_view_fixture.h"
#include "tests/support/mark_store_writer.h"
#include "tests/support/painter_fixture.h"
#include "tests/support/colours.h"

namespace Vantir {
namespace {

using TestSupport::MarkRowSql;
using TestSupport::PixelTarget;

using TestSupport::kWhite;

// Writes corrections into a mark store in a temporary folder, loads them through the process-wide
// CorrectionList, draws them over white and counts the pixels that changed. Row and WorldAt turn
// screen positions into stored rows, and Draw reloads the list for each picture, so a test has to
// write the store before it draws. TearDown undoes the shared state: the list, the three style
// tables and the base folder. The last two tests check the scale limit and the ring closing on
// their own.
class CorrectionLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever an earlier test did with the process-wide library, the embedded one is there.
    TestSupport::EnsurePresentationLibrary();
    ASSERT_TRUE(LoadEmbeddedMarkStyles());
    char pattern[] = "/tmp/corvane-corlyr-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    // The variable has to be set before InitAppFolder runs, so that the data folder created next
    // lies inside the temporary directory. TearDown unsets it and runs InitAppFolder again for the
    // same reason.
    setenv("CORVANE_BASE", base_.c_str(), 1);
    InitAppFolder();
    std::filesystem::create_directories(GetDataFolder());
    CorrectionList::Instance().Clear();
    // The screen size must be in place before FitRect, which fits the rectangle into it: 4000 /
    // 400 = 10 map units a pixel.
    view_.screenWidth = 400;
    view_.screenHeight = 300;
    view_.FitRect(RectD{0, 0, 4000, 3000}, 1.0);  // 10 m a pixel: scale 1:50000 at 0.2 mm a pixel
  }
  void TearDown() override {
    CorrectionList::Instance().Clear();
    PointMarkStyles().Clear();
    LineMarkStyles().Clear();
    AreaMarkStyles().Clear();
    std::filesystem::remove_all(base_);
    unsetenv("CORVANE_BASE");
    InitAppFolder();
  }
  PointI WorldAt(double sx, double sy) const {
    double x, y;
    view_.ScreenToMap(sx, sy, &x, &y);
    // Stored points count in hundredths of a map unit, so one screen pixel here is 1000 stored
    // units.
    return PointI{RoundToInt32(x * 100), RoundToInt32(y * 100)};
  }
  // The fields are SQL literals, so text values bring their own single quotes. The scale limit
  // travels in the json column as a quoted number, and 0 sets no limit.
  MarkRowSql Row(int prim, const std::string& style, const std::vector<PointI>& points, uint32_t limit = 0) const {
    MarkRowSql r;
    r.prim = std::to_string(prim);
    r.name = "'" + style + "'";
    r.geom = TestSupport::VertexBlobSql(points);
    r.json = "'" + std::to_string(limit) + "'";
    return r;
  }
  void Draw(PixelTarget& t, const std::string& picture) {
    t.canvas.Clear(kWhite);
    // Drops what an earlier draw loaded, so the picture comes from the store file as it is now.
    CorrectionList::Instance().Clear();
    ASSERT_TRUE(CorrectionList::Instance().Reload());
    CORLyr layer;
    layer.DrawCorrections(t.canvas, view_);
    t.Finish();
    const auto dir = std::filesystem::temp_directory_path() / "corvane_mark_pictures";
    std::filesystem::create_directories(dir);
    TestSupport::SaveImagePng(t.image, (dir / (picture + ".png")).string());
  }
  // Pixels in the box that are not white.
  static int Inked(PixelTarget& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    // Both corners are included, so 0, 0, 399, 299 takes in the whole 400 by 300 image.
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += t.At(x, y) != kWhite;
    return n;
  }
  std::string base_;
  Viewport view_;
};

TEST_F(CorrectionLayerTest, PointsLinesAndAreasInTheirStyles) {
  // This row and the one at (60, 160) share a style, and the label blob is the only difference
  // besides the place. Ink here can therefore come only from the label.
  MarkRowSql labelled = Row(1, "无符号", {WorldAt(60, 60)});
  labelled.reserved2 = TestSupport::BlobSql(TestSupport::CorrectionLabelBlob("TEXT", 12, 1, 0, 3, 2, 1, 0));
  ASSERT_TRUE(TestSupport::WriteMarkStore(
      CorrectionList::FilePath(),
      {labelled, Row(1, "无符号", {WorldAt(60, 160)}), Row(1, "删除符号", {WorldAt(60, 240)}),
       Row(2, "实线", {WorldAt(150, 40), WorldAt(380, 40)}),
       Row(3, "默认面", {WorldAt(200, 100), WorldAt(380, 100), WorldAt(380, 200), WorldAt(200, 200), WorldAt(200, 100)}),
       Row(2, "实线", {WorldAt(150, 270), WorldAt(380, 270)}, 40000),   // hidden at 1:50000
       Row(2, "实线", {WorldAt(150, 250), WorldAt(380, 250)}, 60000),   // shown
       Row(7, "实线", {WorldAt(150, 230), WorldAt(380, 230)}),          // unknown primitive
       Row(2, "no such style", {WorldAt(150, 220), WorldAt(380, 220)})}));
  PixelTarget t(400, 300);
  Draw(t, "corrections");
  const Palette* palette = ProcessPresentationLibrary()->colourTables.GetPalette(0);
  EXPECT_GT(Inked(t, 60, 50, 120, 70), 20);   // the label's text, right of its point
  EXPECT_EQ(Inked(t, 40, 140, 120, 180), 0);  // no symbols and no label: nothing
  EXPECT_GT(Inked(t, 45, 225, 75, 255), 10);  // the deletion symbol
  const Color line = t.At(260, 40);
  const Color magenta = palette->ColourByToken("CHMGD");
  // A thin line need not hit the token's colour exactly once it is blended with the white ground,
  // so the three channel differences may add up to 89.
  EXPECT_LT(std::abs(line.r - magenta.r) + std::abs(line.g - magenta.g) + std::abs(line.b - magenta.b), 90);
  const Color fill = t.At(290, 150);
  EXPECT_NE(fill, kWhite);
  EXPECT_GT(fill.r, 200);
  EXPECT_LT(fill.b, fill.r);
  EXPECT_EQ(Inked(t, 150, 266, 380, 274), 0);
  EXPECT_GT(Inked(t, 150, 246, 380, 254), 100);
  // One box covers both rejected rows: the unknown primitive at y 230 and the missing style at y
  // 220.
  EXPECT_EQ(Inked(t, 150, 216, 380, 234), 0);
}

TEST_F(CorrectionLayerTest, CorrectionsOffTheFrameOrWithoutPointsAreSkipped) {
  MarkRowSql empty = Row(2, "实线", {});
  // An empty SQL blob gives a correction without a single point.
  empty.geom = "x''";
  ASSERT_TRUE(TestSupport::WriteMarkStore(CorrectionList::FilePath(),
                                          {empty, Row(1, "删除符号", {WorldAt(-50, 150)}),
                                           Row(2, "实线", {WorldAt(-100, -100), WorldAt(-50, -60)})}));
  PixelTarget t(400, 300);
  Draw(t, "corrections_none");
  // The point lies 50 pixels left of the frame and the line ends at (-50, -60), so neither should
  // leave ink in the image.
  EXPECT_EQ(Inked(t, 0, 0, 399, 299), 0);
}

TEST(CorrectionScaleTest, LimitLetsAScaleWithinOneThrough) {
  struct Case {
    uint32_t limit;
    double denominator;
    bool visible;
  };
  // The limit has a slack of one: 20000.8 is over by 0.8 and passes, 20002 is over by 2 and does
  // not. A limit of 0 lets even 1e9 through.
  const Case cases[] = {{20000, 10000, true},  {20000, 20000, true},  {20000, 20000.8, true},
                        {20000, 20002, false}, {20000, 50000, false}, {0, 1e9, true}};
  for (const Case& c : cases) EXPECT_EQ(CorrectionScaleVisible(c.limit, c.denominator), c.visible) << c.denominator;
}

TEST(CloseProjectedRingTest, AppendsTheFirstPointOnlyWhenTheRingIsOpen) {
  // The array has a spare slot because the ring is closed in place: the first point is written
  // behind the last, and the new count, 4, is returned.
  PointI open[4] = {{0, 0}, {5, 0}, {5, 5}};
  EXPECT_EQ(CloseProjectedRing(open, 3), 4);
  EXPECT_EQ(open[3], (PointI{0, 0}));
  PointI closed[4] = {{0, 0}, {5, 0}, {0, 0}};
  EXPECT_EQ(CloseProjectedRing(closed, 3), 3);
  // A single point is its own first and last point, so there is nothing to close.
  PointI single[2] = {{1, 1}};
  EXPECT_EQ(CloseProjectedRing(single, 1), 1);
}

}  // namespace
}  // namespace Vantir
