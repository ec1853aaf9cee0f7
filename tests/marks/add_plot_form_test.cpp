// The add-plot form opened from the plot list and driven with clicks: the refusals (no name, a
// name of spaces, no style, a style of another geometry, the store refusing) and a warning circle
// created, the editing state left appending to it and the plot list refreshed.
#include "marks/add_plot_form.h"

#include <gtest/gtest.h>

#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/style_pickers.h"
#include "presentation/mark_styles.h"
#include "tests/marks/mark_panel_fixture.h"
#include "ui/forms/confirm_form.h"
#include "ui/host/edit_view.h"

namespace Vantir {
namespace {

using MarksTest::MarkPanelTest;
using UI::AddObjectForm;

class AddPlotFormTest : public MarkPanelTest {
 protected:
  AddObjectForm* Open() {
    panel_ = new UI::BkObjectList;
    Shelve(panel_);
    ClickView(panel_->Pack(), UI::BkObjectList::kAddId);
    return Form();
  }
  AddObjectForm* Form() { return dynamic_cast<AddObjectForm*>(window.FindView(AddObjectForm::kViewId)); }
  // A click on option `index` of an option list of `count` options.
  void ClickOption(int32_t listId, int32_t index, int32_t count) {
    const RectF r = MarksTest::WindowRectOf(Form()->Pack(), listId);
    const float w = r.Width() / static_cast<float>(count);
    ClickAt(PointF{r.left + w * (static_cast<float>(index) + 0.5f), (r.top + r.bottom) / 2});
  }
  void ClickOk() { ClickView(Form()->Pack(), AddObjectForm::kOkId); }

  UI::BkObjectList* panel_ = nullptr;
};

TEST_F(AddPlotFormTest, RefusesWithoutANameOrAStyle) {
  AddObjectForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->NameEdit()->Text(), "未命名");
  EXPECT_EQ(form->CurrentPage(), AddObjectForm::kPointPage);
  ASSERT_NE(form->PageList(AddObjectForm::kPointPage), nullptr);

  ClickOk();  // no style chosen: the point grid is framed in red
  EXPECT_TRUE(form->PageList(AddObjectForm::kPointPage)->HasErrorFrame());
  EXPECT_EQ(UserMarkStore::Instance().Count(), 0);
  EXPECT_EQ(Form(), form);

  form->NameEdit()->SetText("   ");
  ClickOk();  // spaces only: the name is emptied and framed
  EXPECT_EQ(form->NameEdit()->Text(), "");
  EXPECT_TRUE(form->NameError());
  EXPECT_EQ(UserMarkStore::Instance().Count(), 0);
  Picture("add_plot_form_refused");
}

TEST_F(AddPlotFormTest, ChangingTheGeometryForgetsTheChosenStyle) {
  AddObjectForm* form = Open();
  ASSERT_NE(form, nullptr);
  ClickOption(AddObjectForm::kGeometryId, 1, 4);  // 线
  ASSERT_EQ(form->CurrentPage(), AddObjectForm::kLinePage);
  window.Layout();
  ClickRow(form->PageList(AddObjectForm::kLinePage), 2);
  EXPECT_EQ(form->ChosenStyle(), LineMarkStyles().At(2));
  ClickOption(AddObjectForm::kGeometryId, 2, 4);  // 面
  EXPECT_EQ(form->PageList(AddObjectForm::kLinePage)->visibility, uiView::kCollapsed);
  ClickOption(AddObjectForm::kGeometryId, 1, 4);  // 线 again
  EXPECT_EQ(form->ChosenStyle(), nullptr);
  ClickOk();
  EXPECT_TRUE(form->PageList(AddObjectForm::kLinePage)->HasErrorFrame());
  EXPECT_EQ(UserMarkStore::Instance().Count(), 0);
}

TEST_F(AddPlotFormTest, AWarningCircleIsStoredAndTakesVerticesNext) {
  AddObjectForm* form = Open();
  ASSERT_NE(form, nullptr);
  int32_t added = 0;
  form->onAdded = [&added](int32_t id) { added = id; };
  form->NameEdit()->SetText(" 锚地 ");
  ClickOption(AddObjectForm::kPlotTypeId, 1, 2);  // 预警标绘
  ClickOption(AddObjectForm::kGeometryId, 3, 4);  // 圆: the line styles
  window.Layout();
  ClickRow(form->PageList(AddObjectForm::kCirclePage), 2);
  Picture("add_plot_form_circle");
  ClickOk();

  EXPECT_EQ(Form(), nullptr);  // closed
  ASSERT_EQ(UserMarkStore::Instance().Count(), 1);
  const UserMark* mark = UserMarkStore::Instance().At(0);
  EXPECT_EQ(added, mark->id);
  EXPECT_EQ(mark->kind, kMarkCircle);
  EXPECT_EQ(mark->markType, kMarkTypeWarning);
  EXPECT_EQ(mark->markName, " 锚地 ");  // as typed
  EXPECT_EQ(mark->style, LineMarkStyles().At(2)->name);
  EXPECT_DOUBLE_EQ(mark->toDistance, 500);
  EXPECT_FALSE(mark->active);
  const MarkEditState& state = MarkEditState::Instance();
  EXPECT_TRUE(state.editing);
  EXPECT_EQ(state.editedMarkId, mark->id);
  EXPECT_EQ(state.addMode, MarkEditState::kAddAppend);
  EXPECT_EQ(state.kind, kMarkCircle);
  EXPECT_TRUE(state.vertices.empty());
  EXPECT_EQ(panel_->GetList()->GetItemCount(), 2);  // the warning header and the new plot
}

TEST_F(AddPlotFormTest, AStoreThatRefusesKeepsTheFormAndSaysSo) {
  ASSERT_TRUE(UserMarkStore::Instance().Open(true));
  Exec("CREATE TRIGGER failadd BEFORE INSERT ON \"Default\" BEGIN SELECT RAISE(ABORT,'injected'); END");
  AddObjectForm* form = Open();
  ASSERT_NE(form, nullptr);
  form->NameEdit()->SetText("p");
  ClickRow(form->PageList(AddObjectForm::kPointPage), 0);  // the grid is one item: its first cell
  ASSERT_NE(form->ChosenStyle(), nullptr);
  ClickOk();
  auto* message = dynamic_cast<ConfirmForm*>(window.FindView(ConfirmForm::kViewId));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(Form(), form);
  EXPECT_EQ(form->NameEdit()->Text(), "p");
  EXPECT_FALSE(MarkEditState::Instance().editing);
  EXPECT_EQ(UserMarkStore::Instance().Count(), 0);
}

}  // namespace
}  // namespace Vantir
