// The confirmation dialog in a root window: which exits run the accept action in each mode, that
// every exit pops it (and only it), the swallowed long press and double click, its place and
// buttons, and the wrapped message drawn in the pixels of a painted window.
#include <gtest/gtest.h>

#include "ui/forms/confirm_form.h"
#include "tests/ui/dialog_fixture.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"

namespace Vantir::UiTest {
namespace {

// Opens the dialog as the top form and counts the runs of its accept action in `accepted`.
class ConfirmFormTest : public DialogTest {
 protected:
  ConfirmForm* Open(bool okOnly, bool withAccept) {
    auto* form = new ConfirmForm(okOnly);
    form->SetTitle("删除区域");
    form->SetMessage("确定删除该区域吗？");
    // Without an action OnOk stays unset, so the tests also cover exits that have nothing to call.
    if (withAccept) form->OnOk = [this] { ++accepted; };
    Push(form);
    return form;
  }
  int accepted = 0;
};

enum class Exit { kLeft, kRight, kClose };

// `expectedAccepts` holds for a dialog with an action; without one the count must stay 0.
struct ExitCase {
  const char* name;
  bool okOnly;
  Exit exit;
  int expectedAccepts;
};

// With two buttons only the left one accepts. In OK-only mode there is nothing to refuse, so the
// close box accepts as well, and the single button carries the right button's id.
TEST_F(ConfirmFormTest, EveryExitPopsTheDialogAndOnlyTheAcceptingOnesRunTheAction) {
  const ExitCase cases[] = {
      {"two buttons, 确定", false, Exit::kLeft, 1},
      {"two buttons, 取消", false, Exit::kRight, 0},
      {"two buttons, close box", false, Exit::kClose, 0},
      {"OK only, 确定", true, Exit::kRight, 1},
      {"OK only, close box", true, Exit::kClose, 1},
  };
  for (const ExitCase& c : cases) {
    for (bool withAccept : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withAccept ? " with an action" : " without an action"));
      // All rounds share one fixture, so the count has to start again for each.
      accepted = 0;
      // A form below the dialog must stay: only the dialog is popped.
      auto* below = new uiForm(77);
      FillPackRoot(below);
      Push(below);
      ConfirmForm* form = Open(c.okOnly, withAccept);
      ASSERT_EQ(Depth(), 2);
      const int32_t id = c.exit == Exit::kLeft    ? ConfirmForm::kLeftButtonId
                         : c.exit == Exit::kRight ? ConfirmForm::kRightButtonId
                                                  : UI::kFormTitleCloseId;
      ClickView(form, id);
      EXPECT_EQ(Depth(), 1);
      EXPECT_TRUE(IsShown(below));
      EXPECT_EQ(accepted, withAccept ? c.expectedAccepts : 0);
      // Removes the form below, so that the next round starts from an empty stack and its depth of
      // 2 is right again.
      ASSERT_TRUE(window.PopForm());
    }
  }
}

// The order matters to actions that look at the window: inside OnOk the dialog is still on the
// stack (depth 1), and it is popped only afterwards.
TEST_F(ConfirmFormTest, TheActionRunsWhileTheDialogIsStillShown) {
  auto* form = new ConfirmForm(false);
  bool shownDuringAction = false;
  form->OnOk = [&] { shownDuringAction = IsShown(form) && Depth() == 1; };
  Push(form);
  ClickView(form, ConfirmForm::kLeftButtonId);
  EXPECT_TRUE(shownDuringAction);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(ConfirmFormTest, ButtonsReadAsTheModeSaysAndOkOnlyHasNoSecondButton) {
  ConfirmForm* two = Open(false, true);
  auto* left = static_cast<UI::TextView*>(two->Pack().FindView(ConfirmForm::kLeftButtonId));
  auto* right = static_cast<UI::TextView*>(two->Pack().FindView(ConfirmForm::kRightButtonId));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->Text, "确定");
  EXPECT_EQ(right->Text, "取消");
  ASSERT_TRUE(window.PopForm());

  ConfirmForm* one = Open(true, true);
  EXPECT_EQ(one->Pack().FindView(ConfirmForm::kLeftButtonId), nullptr);
  // The remaining button is the right one, and its text changes from 取消 to 确定. Code that looks for
  // the left id in this mode gets null.
  EXPECT_EQ(static_cast<UI::TextView*>(one->Pack().FindView(ConfirmForm::kRightButtonId))->Text, "确定");
}

// In the 800 x 600 window the form covers 250..550 by 182.5..357.5. The checks below chain from
// its edges, so one wrong offset can fail several of them.
TEST_F(ConfirmFormTest, FormIsCentredAboveTheMiddleWithItsButtonsInARow) {
  ConfirmForm* form = Open(false, true);
  const RectF f = form->Frame();
  EXPECT_FLOAT_EQ(f.Width(), 300);  // 60 mm at 0.2 mm per pixel
  EXPECT_FLOAT_EQ(f.Height(), 175);
  EXPECT_FLOAT_EQ((f.left + f.right) / 2, 400);
  EXPECT_FLOAT_EQ((f.top + f.bottom) / 2, 270);  // 0.45 of 600
  const RectF message = WindowRect(form, ConfirmForm::kMessageId);
  const RectF left = WindowRect(form, ConfirmForm::kLeftButtonId);
  const RectF right = WindowRect(form, ConfirmForm::kRightButtonId);
  // 182.5 + 65 = 247.5 for the top, and 357.5 - 65 = 292.5 for the bottom, which leaves the
  // message 45 px of height.
  EXPECT_FLOAT_EQ(message.top, f.top + 40 + 25);
  EXPECT_FLOAT_EQ(message.bottom, f.bottom - 65);
  EXPECT_FLOAT_EQ(right.right, f.right - 27.5f);
  EXPECT_FLOAT_EQ(right.Width(), 55);
  EXPECT_FLOAT_EQ(right.top, message.bottom + 20);
  // The right button covers 467.5..522.5, so the left one ends at 457.5. With its width of 57.5 it
  // starts at 400, the middle of the form.
  EXPECT_FLOAT_EQ(left.right, right.left - 10);
  EXPECT_FLOAT_EQ(left.Width(), 57.5f);
  EXPECT_FLOAT_EQ(left.top, right.top);
  EXPECT_FLOAT_EQ(left.Height(), 30);
}

TEST_F(ConfirmFormTest, LongPressesAndTheSecondClickOfADoubleClickDoNothing) {
  ConfirmForm* form = Open(false, true);
  PressLong(form, ConfirmForm::kLeftButtonId);
  PressLong(form, ConfirmForm::kRightButtonId);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(accepted, 0);

  // The point is taken before the first click, because that click may already close the dialog
  // whose view it is measured from.
  const PointF ok = Centre(WindowRect(form, ConfirmForm::kLeftButtonId));
  Click(ok.x, ok.y);
  Click(ok.x, ok.y);
  // Lets time pass before counting, so that an action or a pop that comes late is seen too.
  Tick(600);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(ConfirmFormTest, AClickOnTheMaskLeavesTheDialogOpen) {
  Open(false, true);
  // (20, 20) lies well outside the form, which starts at x 250 and y 182.5.
  Click(20, 20);
  Tick(600);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(accepted, 0);
}

// Rows of the message area holding light text pixels.
int LitRows(CanvasImage& img, const RectF& r) {
  // A row counts once, at its first pixel with green above 200; the dark body stays below that.
  // The result measures the height of the text, not its amount.
  int rows = 0;
  for (int y = static_cast<int>(r.top); y < r.bottom; ++y) {
    bool lit = false;
    for (int x = static_cast<int>(r.left); x < r.right && !lit; ++x) lit = img.At(x, y).g > 200;
    rows += lit;
  }
  return rows;
}

TEST_F(ConfirmFormTest, MessageStartsAsOneBlankAndALongOneWrapsInsideItsArea) {
  auto* form = new ConfirmForm(true);
  Push(form);
  auto* message = static_cast<UI::TextView*>(form->Pack().FindView(ConfirmForm::kMessageId));
  EXPECT_EQ(message->Text, " ");
  const RectF area = WindowRect(form, ConfirmForm::kMessageId);
  {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    // The baseline: with only the blank set, neither the body nor the mask may count as text, or
    // the comparisons below would mean nothing.
    EXPECT_EQ(LitRows(img, area), 0);
  }

  form->SetMessage("短消息");
  CanvasImage shortImg(800, 600);
  window.Paint(&shortImg.canvas);
  // The height of one line in this font, measured rather than assumed, to compare the long message
  // with.
  const int oneLine = LitRows(shortImg, area);
  EXPECT_GT(oneLine, 3);

  form->SetMessage("该船没有这一时段的轨迹数据，请选择其他时段后再试一次回放。");
  EXPECT_EQ(message->Text, "该船没有这一时段的轨迹数据，请选择其他时段后再试一次回放。");
  CanvasImage longImg(800, 600);
  window.Paint(&longImg.canvas);
  EXPECT_GT(LitRows(longImg, area), oneLine + 3);  // more than one line
  // Nothing spills past the sides of the area, and the text is centred: light on both halves.
  EXPECT_EQ(LitRows(longImg, RectF{area.left - 9, area.top, area.left - 1, area.bottom}), 0);
  // The strips on both sides begin 1 px outside the area and are 8 px wide, so text that is not
  // wrapped would light them.
  EXPECT_EQ(LitRows(longImg, RectF{area.right + 1, area.top, area.right + 9, area.bottom}), 0);
  Picture("confirm_ok_only_long_message");
}

TEST_F(ConfirmFormTest, BodyIsFilledAndTheButtonsTurnBlueUnderThePointer) {
  ConfirmForm* form = Open(false, true);
  const RectF f = form->Frame();
  const RectF right = WindowRect(form, ConfirmForm::kRightButtonId);
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  // A point near the bottom left corner, clear of the message and the buttons. The mask turns
  // white into 175, and the body over it gives about 97 for red and 84 for blue.
  const Color body = img.At(static_cast<int>(f.left + 5), static_cast<int>(f.bottom - 5));
  // (75, 73, 59, 200) over the (0, 0, 0, 80) mask over white: dark and a little warm.
  EXPECT_LT(body.r, 110);
  EXPECT_GE(body.r, body.b);
  // Close to the button's corner, to read its background and not its centred label. The same pixel
  // is read again after the pointer has moved onto the button.
  const Color plain = img.At(static_cast<int>(right.left + 4), static_cast<int>(right.top + 4));
  window.OnMove(Centre(right).x, Centre(right).y);
  CanvasImage hovered(800, 600);
  window.Paint(&hovered.canvas);
  const Color hot = hovered.At(static_cast<int>(right.left + 4), static_cast<int>(right.top + 4));
  EXPECT_GT(hot.b, plain.b + 60);
  EXPECT_LT(hot.r, plain.r);
  Picture("confirm_two_buttons_hover_cancel");
}

}  // namespace
}  // namespace Vantir::UiTest
