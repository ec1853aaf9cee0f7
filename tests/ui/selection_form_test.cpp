// The selection form in a root window: its height from the number of choices, picks reported at
// once, "确定" and "取消" in the modal and the modeless use, selection by value, and the separate
// view ids that let an input dialog and a modeless selection form be open together.
#include <gtest/gtest.h>

#include <vector>

#include "ui/forms/input_form.h"
#include "ui/forms/selection_form.h"
#include "tests/ui/dialog_fixture.h"

namespace Vantir::UiTest {
namespace {

using UI::SelectionForm;

std::vector<OP::SelectionItem> MapKinds() { return {{"地图", 0}, {"卫星影像", 1}, {"关闭", 2}}; }

class SelectionFormTest : public DialogTest {
 protected:
  SelectionForm* Show(bool modal, std::vector<OP::SelectionItem> items = MapKinds()) {
    auto* form = new SelectionForm(modal);
    form->SetItems(std::move(items));
    form->OnOk = [this](OP::SelectionItem item) { oks.push_back(item); };
    form->OnSelect = [this](OP::SelectionItem item) { picks.push_back(item); };
    if (modal) {
      Push(form);
    } else {
      window.ShowModeless(form, false);
    }
    Tick();
    return form;
  }
  // The window point of row `i` of the form's list.
  PointF Row(SelectionForm* form, int i) {
    const RectF list = WindowRect(form, SelectionForm::kListId);
    return PointF{(list.left + list.right) / 2, list.top + 40 * i + 20};
  }
  void ClickRow(SelectionForm* form, int i) {
    const PointF p = Row(form, i);
    Click(p.x, p.y);
    Tick(600);
  }
  bool Open() const { return window.FindView(SelectionForm::kViewId) != nullptr; }

  std::vector<OP::SelectionItem> oks, picks;
};

TEST_F(SelectionFormTest, HeightFollowsTheChoicesUpToAScrollingList) {
  struct Case {
    size_t items;
    float heightPx;  // at 0.2 mm per pixel
  };
  for (const Case c : {Case{1, 75}, Case{3, 155}, Case{4, 195}, Case{5, 225}, Case{9, 225}}) {
    SCOPED_TRACE(c.items);
    std::vector<OP::SelectionItem> items;
    for (size_t i = 0; i < c.items; ++i) items.emplace_back("选项 " + std::to_string(i), static_cast<float>(i));
    SelectionForm* form = Show(true, items);
    EXPECT_NEAR(form->Frame().Height(), c.heightPx, 0.01);
    EXPECT_NEAR((form->Frame().top + form->Frame().bottom) / 2, 270, 0.01);
    const RectF list = WindowRect(form, SelectionForm::kListId);
    const RectF ok = WindowRect(form, SelectionForm::kOkId);
    EXPECT_NEAR(list.bottom, ok.top, 0.01);
    EXPECT_NEAR(ok.Height(), 35, 0.01);
    // Up to four rows fill the list exactly; more scroll.
    EXPECT_EQ(form->ListView()->MaxOffset() > 0, c.items > 4);
    if (c.items <= 4) {
      EXPECT_NEAR(form->ListView()->ContentLength(), list.Height(), 0.01);
    }
    ASSERT_TRUE(window.PopForm());
  }
}

TEST_F(SelectionFormTest, AnEmptyListKeepsTheChoicesAndTheHeight) {
  SelectionForm* form = Show(true);
  form->SetItems({});
  Tick();
  EXPECT_EQ(form->ListView()->Model().Items.size(), 3u);
  EXPECT_NEAR(form->Frame().Height(), 155, 0.01);
}

TEST_F(SelectionFormTest, ModelessPicksAreReportedAtOnceAndTheButtonsOnlyClose) {
  for (int32_t exitId : {SelectionForm::kOkId, SelectionForm::kCancelId}) {
    SCOPED_TRACE(exitId);
    oks.clear();
    picks.clear();
    SelectionForm* form = Show(false);
    form->OnOk = nullptr;  // as the settings page leaves it
    ClickRow(form, 1);
    ClickRow(form, 2);
    ClickRow(form, 2);  // the selected row again: reported again
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0].Label, "卫星影像");
    EXPECT_FLOAT_EQ(picks[0].Value, 1);
    EXPECT_EQ(picks[2].Label, "关闭");
    ClickView(form, exitId);
    EXPECT_FALSE(Open());
    EXPECT_EQ(picks.size(), 3u);
  }
}

TEST_F(SelectionFormTest, ModalOkHandsOverTheSelectionOrAnEmptyItem) {
  SelectionForm* form = Show(true);
  ClickView(form, SelectionForm::kOkId);
  ASSERT_EQ(oks.size(), 1u);
  EXPECT_EQ(oks[0].Label, "");
  EXPECT_FLOAT_EQ(oks[0].Value, 0);
  EXPECT_EQ(Depth(), 0);

  form = Show(true);
  ClickRow(form, 0);
  ClickView(form, SelectionForm::kOkId);
  ASSERT_EQ(oks.size(), 2u);
  EXPECT_EQ(oks[1].Label, "地图");
  EXPECT_EQ(Depth(), 0);

  form = Show(true);
  ClickRow(form, 1);
  ClickView(form, SelectionForm::kCancelId);
  EXPECT_EQ(oks.size(), 2u);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(SelectionFormTest, SelectByValueMatchesWithinATolleranceAndKeepsTheSelectionOtherwise) {
  SelectionForm* form = Show(true);
  form->SelectByValue(1.0000001f);
  EXPECT_EQ(form->ListView()->Model().Selected, 1);
  form->SelectByValue(7);
  EXPECT_EQ(form->ListView()->Model().Selected, 1);
  ClickView(form, SelectionForm::kOkId);
  ASSERT_EQ(oks.size(), 1u);
  EXPECT_EQ(oks[0].Label, "卫星影像");
  EXPECT_TRUE(picks.empty());  // selecting by value runs no action
}

TEST_F(SelectionFormTest, AModelessSelectionFormOpensAndClosesOverAnInputDialog) {
  ASSERT_NE(UI::InputForm::kViewId, SelectionForm::kViewId);
  auto* input = new UI::InputForm;
  input->Build();
  Push(input);
  SelectionForm* selection = Show(false);
  EXPECT_TRUE(IsShown(selection));  // an id shared with the dialog would keep it out
  ClickRow(selection, 2);
  ClickView(selection, SelectionForm::kCancelId);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(window.FindView(UI::InputForm::kViewId), input);
  ASSERT_EQ(picks.size(), 1u);
}

TEST_F(SelectionFormTest, Picture) {
  SelectionForm* form = Show(false);
  form->SelectByValue(1);
  const PointF hover = Row(form, 2);
  window.OnMove(hover.x, hover.y);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const PointF selected = Row(form, 1);
  const Color blue = img.At(static_cast<int>(selected.x - 60), static_cast<int>(selected.y));
  const Color teal = img.At(static_cast<int>(hover.x - 60), static_cast<int>(hover.y));
  EXPECT_GT(blue.b, 200);
  EXPECT_LT(blue.r, 90);
  EXPECT_GT(teal.g, 110);
  EXPECT_LT(teal.r, 50);
  Picture("selection_modeless_map_kinds");
}

}  // namespace
}  // namespace Vantir::UiTest
