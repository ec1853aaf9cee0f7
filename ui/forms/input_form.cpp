// The input dialog: construction of its views, the field's drawing and the accept steps.
#include "ui/forms/input_form.h"

#include "render/canvas/canvas.h"
#include "ui/forms/dialog_frame.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/number_text.h"
#include "ui/forms/text_sizes.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Asks for one line of text and hands it to OnAccept. The constructor sets only the frame and the
// body drawing; Build adds the views, and SetTitle, SetPrompt and SetText have no effect before
// it. Accept copies the field's text, checks it and closes the form only when nothing objects. Its
// two kinds of failure have separate flags: errorShown_ for a malformed number, which DrawBody
// shows as a tint, and inputValid_ for an entry OnAccept refused, which DrawField shows in the
// frame colour.
constexpr float kInputFormWidthMm = 67;
constexpr float kInputFormHeightMm = 32;
constexpr float kFieldFrameMm = 0.2f;
constexpr float kErrorLineMm = 4;
constexpr Color kErrorTint{128, 0, 0, 128};
constexpr Color kFieldText{255, 255, 255, 232};
constexpr const char* kDefaultPlaceholder = "请输入...";
constexpr const char* kFormatError = "*输入格式不正确";

float UnitScaleOf(const uiView* v) {
  const uiWindow* w = v->GetWindow();
  return w ? w->GetUnitScale() : kDefaultUnitScale;
}

}  // namespace

InputForm::InputForm() : uiForm(kViewId) {
  PlaceDialog(this, kInputFormWidthMm, kInputFormHeightMm);
  Pack().Root()->onDraw = [this](uiView*, Canvas* canvas) { DrawBody(canvas); };
}

InputForm::~InputForm() = default;

void InputForm::Build() {
  // The title bar pointer doubles as the mark that the views exist, so a second call adds no
  // duplicates.
  if (titleBar_) return;
  titleBar_ = AddClosableTitle(Pack(), "", [this] { Close(); });
  BuildPrompt();
  BuildField();
  BuildButtons();
}

void InputForm::BuildPrompt() {
  promptView_ = new TextView(kPromptId);
  promptView_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  promptView_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 0.4f)));
  promptView_->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1), LayoutLength::Mm(4)));
  promptView_->SetYSize(SizeAnchor(LayoutLength::Mm(6)));
  promptView_->TextColor = Color{200, 200, 200, 255};
  promptView_->Text = ' ';
  promptView_->HAlign = 1;
  Pack().AddView(promptView_);
}

void InputForm::BuildField() {
  editView_ = new uiEditView(kEditId);
  // The field starts where the prompt ends, at 0.4 of the width: in the 67 mm form it spans 26.8
  // to 61.5 mm.
  editView_->SetXAnchor1(PointAnchor(0, LayoutRef(kPromptId, 1)));
  editView_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-5.5f)));
  editView_->SetYAnchor1(PointAnchor(0.5f, LayoutRef(kPromptId, 0.5f)));
  editView_->SetYSize(SizeAnchor(LayoutLength::Mm(6)));
  StyleDialogField(editView_);
  editView_->onTextChanged = [this](uiEditView*) {
    errorShown_ = false;
    // The error view is created further down, after this handler is installed, hence the null
    // check.
    if (errorView_) errorView_->Text.clear();
  };
  // Editing in the field again takes back the mark of a refused entry.
  editView_->onEditBegin = [this](uiEditView*) { inputValid_ = true; };
  editView_->onDraw = [this](uiView*, Canvas* canvas) { DrawField(canvas); };
  Pack().AddView(editView_);

  errorView_ = new TextView(kErrorId);
  errorView_->SetXAnchor1(PointAnchor(0, LayoutRef(kEditId, 0)));
  errorView_->SetXAnchor2(PointAnchor(1, LayoutRef(kEditId, 1)));
  errorView_->SetYAnchor1(PointAnchor(0, LayoutRef(kEditId, 1)));
  errorView_->SetYSize(SizeAnchor(LayoutLength::Mm(kErrorLineMm)));
  // Dividing the wanted text size by the line's height keeps the text at that size if kErrorLineMm
  // changes.
  errorView_->TextScale = kSmallestTextMm / kErrorLineMm;
  errorView_->TextColor = Color{255, 0, 0, 255};
  errorView_->Text = ' ';
  errorView_->HAlign = 0;
  Pack().AddView(errorView_);
}

void InputForm::BuildButtons() {
  TextView* cancel = MakeDialogButton(kCancelId, "取消");
  // The 4 mm gap equals kErrorLineMm, so the error line just fills the space between field and
  // buttons. A taller line needs a larger gap here.
  PlaceRightButton(cancel, kEditId, 4);
  cancel->onClick = [this](uiView*, float, float) { Close(); };
  Pack().AddView(cancel);

  TextView* ok = MakeDialogButton(kOkId, "确定");
  PlaceLeftOfButton(ok, kCancelId);
  ok->onDoubleClick = [](uiView*, float, float) {};
  ok->onClick = [this](uiView*, float, float) { Accept(); };
  Pack().AddView(ok);
}

void InputForm::SetTitle(const std::string& text) {
  if (titleBar_) titleBar_->Text = text;
}

void InputForm::SetPrompt(const std::string& text) {
  if (promptView_) promptView_->Text = text;
}

void InputForm::SetText(const std::string& text) {
  if (editView_) editView_->SetText(text);
}

void InputForm::DrawBody(Canvas* canvas) {
  // The body fill must come first, or it would cover the error tint.
  FillDialogBody(Pack().Root(), canvas);
  if (!errorShown_ || !editView_) return;
  canvas->SetFillColor(kErrorTint);
  canvas->DrawRect(editView_->Frame(), Canvas::DrawMode::kFill);
}

void InputForm::DrawField(Canvas* canvas) {
  const RectF f = editView_->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  const float mmPerPixel = UnitScaleOf(editView_);
  if (!editView_->IsEditing()) {
    canvas->SetStrokeWidth(kFieldFrameMm / mmPerPixel);
    canvas->SetStrokeColor(inputValid_ ? kFieldText : kErrorTint);
    canvas->DrawRect(f, Canvas::DrawMode::kStroke);
  }
  DrawDialogFieldText(canvas, editView_, placeholder_.empty() ? std::string(kDefaultPlaceholder) : placeholder_);
}

void InputForm::Accept() {
  text_ = editView_ ? editView_->Text() : std::string();
  errorShown_ = false;
  // A malformed entry such as "1.5e", or an empty one, stops here without reaching OnAccept and
  // stays in the field to be corrected.
  if (NumericOnly && !IsNumberText(text_)) {
    errorShown_ = true;
    if (errorView_) errorView_->Text = kFormatError;
    return;
  }
  // Without an OnAccept the entry counts as accepted. After a refusal the field is emptied, but
  // text_ still holds the refused entry.
  if (OnAccept && !OnAccept(text_)) {
    SetText(std::string());
    inputValid_ = false;
    return;
  }
  // The entry goes away with the form, so the owner has to take it inside OnAccept.
  Close();
}

void InputForm::Close() {
  // The pop deletes this form: nothing of it is touched afterwards.
  if (uiWindow* window = GetWindow()) window->PopForm();
}

}  // namespace Vantir::UI
