// The colour chooser in a root window: finding a colour by all four bytes, the chosen colour of a
// free and of a snapping list, swatch clicks, and the swatches drawn 15 mm apart in their colours.
#include <gtest/gtest.h>

#include <filesystem>

#include "panels/color_list.h"
#include "render/canvas/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"

namespace Vantir::UiTest {
namespace {

using UI::ColorList;

constexpr Color kNone{0, 0, 0, 0};
constexpr float kSwatch = 75;  // 15 mm at 0.2 mm per pixel

class ColorListTest : public WindowTest {
 protected:
  ColorListTest() {
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);
  }
  ColorList* AddList(const RectF& r, int32_t orientation, bool snapping) {
    auto* list = Add<ColorList>(r);
    list->orientation = orientation;
    list->paging = snapping;
    list->onItemClick = [this](int32_t i) { clicks.push_back(i); };
    window.Layout();
    list->Reload();
    return list;
  }
  std::vector<int32_t> clicks;
};

TEST_F(ColorListTest, SelectColorMatchesAllFourBytesAndScrollsTheSwatchToTheStart) {
  ColorList* list = AddList(RectF{100, 100, 400, 130}, uiList::kHorizontal, false);
  UI::ColorListModel& m = list->Model();
  EXPECT_EQ(m.SelectedIndex(), -1);
  EXPECT_EQ(m.SelectedColor(), kNone);

  m.SelectColor(Color{35, 111, 179, 255});
  EXPECT_EQ(m.SelectedIndex(), 8);
  EXPECT_EQ(m.SelectedColor(), (Color{35, 111, 179, 255}));
  EXPECT_FLOAT_EQ(list->Offset(), 8 * kSwatch);
  m.SelectColor(Color{166, 202, 240, 255});  // the last swatch: the list stops at its end
  EXPECT_EQ(m.SelectedIndex(), 11);
  EXPECT_FLOAT_EQ(list->Offset(), list->MaxOffset());
  m.SelectColor(Color{0, 0, 255, 255});
  EXPECT_EQ(m.SelectedIndex(), 2);
  EXPECT_FLOAT_EQ(list->Offset(), 2 * kSwatch);

  struct Case {
    const char* name;
    Color color;
  };
  for (const Case& c : {Case{"alpha differs", {35, 111, 179, 200}}, Case{"not a swatch", {1, 2, 3, 255}},
                        Case{"transparent black", kNone}}) {
    SCOPED_TRACE(c.name);
    m.SetSelectedIndex(4);
    m.SelectColor(c.color);
    EXPECT_EQ(m.SelectedIndex(), -1);
    EXPECT_EQ(m.SelectedColor(), kNone);
  }
  EXPECT_FLOAT_EQ(list->Offset(), 2 * kSwatch);  // a failed search leaves the scroll alone
}

TEST_F(ColorListTest, ASnappingListChoosesTheSwatchItStandsOn) {
  // The rule form's strip: horizontal, one swatch per viewport.
  ColorList* list = AddList(RectF{100, 100, 175, 130}, uiList::kHorizontal, true);
  UI::ColorListModel& m = list->Model();
  EXPECT_EQ(m.SelectedColor(), (Color{255, 0, 0, 255}));  // stands on the first swatch

  m.SelectColor(Color{0, 159, 161, 255});
  EXPECT_EQ(list->CurrentIndex(), 10u);
  EXPECT_EQ(m.SelectedColor(), (Color{0, 159, 161, 255}));

  // The operator steps the strip back one swatch; the form drops the selected index.
  list->SetScrollOffset(list->ItemOffset(9), false);
  m.SetSelectedIndex(-1);
  EXPECT_EQ(m.SelectedColor(), (Color{255, 128, 0, 255}));
  m.SetSelectedIndex(3);
  EXPECT_EQ(m.SelectedColor(), (Color{255, 128, 0, 255}));
}

TEST_F(ColorListTest, SwatchesAreDrawnFifteenMillimetresApartAndReportTheirClicks) {
  ColorList* list = AddList(RectF{100, 100, 130, 400}, uiList::kVertical, false);
  EXPECT_FLOAT_EQ(list->ContentLength(), 12 * kSwatch);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const auto& colors = UI::ColorListModel::Colors();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int top = 100 + static_cast<int>(i * kSwatch);
    EXPECT_EQ(img.At(115, top + 30), colors[static_cast<size_t>(i)]);
    EXPECT_EQ(img.At(115, top), (Color{255, 255, 255, 255}));  // the one-pixel gap above each swatch
  }

  for (int i : {2, 0, 3}) {
    Click(115, 100 + i * kSwatch + 30);
    Tick(600);
  }
  EXPECT_EQ(clicks, (std::vector<int32_t>{2, 0, 3}));
  EXPECT_EQ(list->Model().SelectedIndex(), -1);  // a click reports; the owner decides

  list->SetScrollOffset(list->MaxOffset(), false);  // the last swatches are drawn from recycled rows
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(115, 390), colors[11]);
  EXPECT_TRUE(UiTest::WritePicture(window, "color_list"));
}

}  // namespace
}  // namespace Vantir::UiTest
