// The confirmation dialog: construction of its title bar, message and buttons, and its exits.
#include "ui/forms/confirm_form.h"

#include "render/canvas/canvas.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Builds the dialog entirely in its constructor and places the views by anchors to one another:
// the message hangs below the title bar, the right button below the message and the left button
// beside the right one. The close box and the buttons all end in Finish, whose flag decides
// whether the accept action runs before the pop. ShowConfirm sets the texts and the action before
// the push, so the form is complete when it appears.
constexpr float kConfirmFormWidthMm = 60;
constexpr float kConfirmFormHeightMm = 35;
constexpr float kMessageFontScale = 0.35f;  // of the message area's height

// The message: white, wrapped and centred both ways in the label's frame.
void DrawMessage(uiView* v, Canvas* canvas) {
  auto* label = static_cast<UI::TextView*>(v);
  const RectF& f = label->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  canvas->SetTextColor(Color{255, 255, 255, 255});
  // The text size follows the frame's height, not the text's length: a frame 40 high gives a size
  // of 14.
  canvas->SetFont("Consolas", f.Height() * kMessageFontScale);
  canvas->DrawAlignedText(label->Text, f,
                          {.align = Canvas::TextAlign::kCentre,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = false});
}

}  // namespace

ConfirmForm::ConfirmForm(bool okOnly) : uiForm(kViewId), okOnly_(okOnly) {
  UI::PlaceDialog(this, kConfirmFormWidthMm, kConfirmFormHeightMm);
  Pack().Root()->onDraw = UI::FillDialogBody;
  BuildTitleBar();
  BuildMessage();
  BuildButtons();
}

ConfirmForm::~ConfirmForm() = default;

void ConfirmForm::BuildTitleBar() {
  titleBar_ = UI::AddClosableTitle(Pack(), "", [this] { Finish(okOnly_); });
}

void ConfirmForm::BuildMessage() {
  messageView_ = new UI::TextView(kMessageId);
  messageView_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(2)));
  messageView_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-2)));
  messageView_->SetYAnchor1(PointAnchor(0, LayoutRef(UI::kFormTitleId, 1), LayoutLength::Mm(5)));
  // The 13 mm left free hold the button row: a 4 mm gap, the 6 mm button and 3 mm below it.
  messageView_->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-13)));
  messageView_->Text = ' ';
  messageView_->onDraw = DrawMessage;
  Pack().AddView(messageView_);
}

void ConfirmForm::BuildButtons() {
  // This button exists in both modes, and okOnly_ sets its label as well as the flag its handler
  // passes to Finish.
  UI::TextView* right = UI::MakeDialogButton(kRightButtonId, okOnly_ ? "确定" : "取消");
  UI::PlaceRightButton(right, kMessageId, 4);
  right->onClick = [this](uiView*, float, float) { Finish(okOnly_); };
  Pack().AddView(right);
  if (okOnly_) return;

  UI::TextView* left = UI::MakeDialogButton(kLeftButtonId, "确定");
  UI::PlaceLeftOfButton(left, kRightButtonId);
  left->onDoubleClick = [](uiView*, float, float) {};
  left->onClick = [this](uiView*, float, float) { Finish(true); };
  Pack().AddView(left);
}

void ConfirmForm::SetTitle(const std::string& text) {
  if (titleBar_) titleBar_->Text = text;
}

void ConfirmForm::SetMessage(const std::string& text) {
  if (messageView_) messageView_->Text = text;
}

void ConfirmForm::Finish(bool runAccept) {
  // The window is fetched before the action runs, so the pop goes to the window the form was in at
  // the click.
  uiWindow* window = GetWindow();
  if (runAccept && OnOk) OnOk();
  // The pop deletes this form: nothing of it is touched afterwards.
  if (window) window->PopForm();
}

ConfirmForm* ShowConfirm(uiWindow* window, const std::string& title, const std::string& message,
                         std::function<void()> onOk, bool okOnly) {
  if (!window) return nullptr;
  auto* form = new ConfirmForm(okOnly);
  form->SetTitle(title);
  form->SetMessage(message);
  form->OnOk = std::move(onOk);
  // A failed push leaves the form with this function, which must delete it. After a successful one
  // the returned pointer is good only until the pop.
  if (!window->PushForm(form, UI::kDialogMaskColor, false)) {
    delete form;
    return nullptr;
  }
  return form;
}

}  // namespace Vantir
