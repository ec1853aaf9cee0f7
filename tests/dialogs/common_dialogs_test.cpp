// Opening the confirmation dialog in one call, and the toolbar's confirmation service once the
// common dialogs are registered: the pushed form carries the title and message, its 确定 runs the
// caller's action, and without a window nothing is shown.
#include <gtest/gtest.h>

#include "dialogs/common_dialogs.h"
#include "ui/forms/confirm_form.h"
#include "dialogs/toolbar_services.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/widgets/form_title.h"

namespace Vantir::UiTest {
namespace {

class CommonDialogsTest : public DialogTest {
 protected:
  CommonDialogsTest() : saved_(UI::GetToolbarServices()) {}
  ~CommonDialogsTest() override { UI::SetToolbarServices(saved_); }

  UI::ToolbarServices saved_;
};

TEST_F(CommonDialogsTest, ToolbarConfirmationPushesATwoButtonDialogThatRunsTheAction) {
  RegisterCommonDialogs();
  const auto& confirm = UI::GetToolbarServices().confirm;
  ASSERT_TRUE(confirm);
  int confirmed = 0;
  confirm(&window, "删除区域", "确定删除选中的区域吗？", [&] { ++confirmed; });
  ASSERT_EQ(Depth(), 1);
  auto* form = static_cast<ConfirmForm*>(window.FindView(ConfirmForm::kViewId));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->OkOnly());
  EXPECT_EQ(static_cast<UI::FormTitle*>(form->Pack().FindView(UI::kFormTitleId))->Text, "删除区域");
  ClickView(form, ConfirmForm::kLeftButtonId);
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(CommonDialogsTest, ShowConfirmWithoutAWindowShowsNothing) {
  EXPECT_EQ(ShowConfirm(nullptr, "t", "m", [] {}), nullptr);
  ConfirmForm* form = ShowConfirm(&window, "t", "m", nullptr, true);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->OkOnly());
  ClickView(form, UI::kFormTitleCloseId);  // OK-only without an action: just closes
  EXPECT_EQ(Depth(), 0);
}

}  // namespace
}  // namespace Vantir::UiTest
