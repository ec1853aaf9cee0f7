// The option list: options share the list's width, a click selects one option and reports it
// (again for the selected one), a locked list ignores clicks, Select from code reports nothing and
// keeps the selected index for an unknown index, and the selection dot and hover fill in pixels.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/option_list.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {
namespace {

// 150 x 30 px at (100, 100): 30 mm at 0.2 mm per px, three options of 10 mm (50 px).
class OptionListTest : public WindowTest {
 protected:
  OptionListTest() {
    ApplyUiPalette(0);
    list = new UI::uiOptionList;
    list->orientation = uiList::kHorizontal;
    PlaceAt(list, RectF{100, 100, 250, 130});
    EXPECT_TRUE(window.AddView(list));
    for (const char* label : {"点", "线", "面"}) list->AddOption(label);
    EXPECT_EQ(window.Layout(), 0);
    list->selectionChanged = [this](int32_t i) { reports.push_back(i); };
    Paint();
  }
  std::unique_ptr<CanvasImage> Paint() {
    auto img = std::make_unique<CanvasImage>(800, 600);
    window.Paint(&img->canvas);
    return img;
  }
  UI::uiOptionItem* Option(int32_t i) { return static_cast<UI::uiOptionItem*>(list->GetModel()->BlockAt(i)); }
  std::vector<bool> Flags() {
    std::vector<bool> f;
    for (int32_t i = 0; i < 3; ++i) f.push_back(Option(i)->selected);
    return f;
  }

  UI::uiOptionList* list = nullptr;
  std::vector<int32_t> reports;
};

TEST_F(OptionListTest, OptionsShareTheWidth) {
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Option(i)->Width(), 50);
    EXPECT_FLOAT_EQ(Option(i)->Height(), 30);
    EXPECT_EQ(Option(i)->index, i);
  }
  EXPECT_FLOAT_EQ(list->ItemOffset(2), 100);
  UI::uiOptionItem loose(0, "x");
  EXPECT_FLOAT_EQ(loose.Width(), 60);  // 12 mm outside a list
  EXPECT_FLOAT_EQ(loose.Height(), 0);
}

TEST_F(OptionListTest, ClicksSelectAndReportEvenTheSelectedOption) {
  EXPECT_EQ(list->GetSelected(), -1);
  Click(175, 115);
  Tick(600);
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_EQ(Flags(), (std::vector<bool>{false, true, false}));
  Click(175, 115);
  Tick(600);
  Click(110, 115);
  Tick(600);
  EXPECT_EQ(reports, (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(Flags(), (std::vector<bool>{true, false, false}));
}

TEST_F(OptionListTest, LockedListsIgnoreClicksAndSelectCallsNothing) {
  list->locked = true;
  Click(225, 115);
  Tick(600);
  EXPECT_EQ(list->GetSelected(), -1);
  EXPECT_TRUE(reports.empty());
  list->Select(2);
  EXPECT_EQ(list->GetSelected(), 2);
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, true}));
  list->Select(7);  // no such option: all cleared, the index kept
  EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(list->GetSelected(), 2);
  EXPECT_TRUE(reports.empty());
}

TEST_F(OptionListTest, TheSelectedMarkerHasADotAndTheHoveredOptionItsFill) {
  list->Select(1);
  auto img = Paint();
  // Markers: 4 mm (20 px) circles at the left of each option, centred at y 115.
  EXPECT_EQ(img->At(160, 115), (Color{0, 64, 128, 255}));
  EXPECT_EQ(img->At(110, 115), (Color{255, 255, 255, 255}));
  Click(700, 500);  // the mouse becomes known
  Tick(600);
  window.OnMove(210, 115);
  img = Paint();
  const Color hover = img->At(210, 115);
  EXPECT_LT(hover.r, 100);  // (15, 134, 154, 232)
  EXPECT_GT(hover.b, 120);
  EXPECT_EQ(img->At(110, 115), (Color{255, 255, 255, 255}));
}

}  // namespace
}  // namespace Vantir::UiTest
