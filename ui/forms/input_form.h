// UI::InputForm: the modal one-line input dialog. A title bar with a close box, a prompt on the
// left, an edit field on the right with an error line under it, and "确定" / "取消". "确定" takes
// the field's text, checks it against the number rule when NumericOnly is set (a malformed entry
// shows "*输入格式不正确" and tints the field until it changes) and hands it to OnAccept, which may
// refuse it: the field is then emptied and framed in dark red until the operator edits in it
// again. Only an accepted entry, "取消" or the close box close the dialog; the last two never call
// OnAccept.
//
// Calling order: construct, Build, set NumericOnly, the placeholder, title, prompt and text, assign
// OnAccept, push with kDialogMaskColor and no closing on a mask click.
//
// UI thread only. The form's pack owns its views; the root window owns the form from its push
// until its pop, which deletes it. View pointers are null until Build.
#pragma once

#include <functional>
#include <string>

#include "ui/core/ui_form.h"

namespace Vantir {
class uiEditView;
}

namespace Vantir::UI {

class FormTitle;
class TextView;

class InputForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1005;
  static constexpr int32_t kPromptId = 1;
  static constexpr int32_t kEditId = 2;
  static constexpr int32_t kOkId = 3;
  static constexpr int32_t kCancelId = 4;
  static constexpr int32_t kErrorId = 5;

  InputForm();
  ~InputForm() override;

  // Creates the child views; once, right after construction.
  void Build();

  // The accept action: true accepts the entry (the dialog closes), false refuses it.
  std::function<bool(std::string)> OnAccept;
  // The entry must pass the number rule (ui/forms/number_text.h).
  bool NumericOnly = false;

  void SetTitle(const std::string& text);
  void SetPrompt(const std::string& text);
  // Sets the field's text as typing would (the error line is hidden).
  void SetText(const std::string& text);
  // The grey hint of the empty field; "请输入..." while none is set.
  void SetPlaceholder(const std::string& text) { placeholder_ = text; }

  // The entry taken at the last press of "确定".
  const std::string& Text() const { return text_; }
  bool ErrorShown() const { return errorShown_; }
  bool InputValid() const { return inputValid_; }
  uiEditView* EditView() const { return editView_; }

 private:
  void BuildPrompt();
  void BuildField();
  void BuildButtons();
  void DrawBody(Canvas* canvas);
  void DrawField(Canvas* canvas);
  void Accept();
  void Close();

  std::string text_;
  std::string placeholder_;
  bool errorShown_ = false;
  bool inputValid_ = true;
  FormTitle* titleBar_ = nullptr;
  TextView* promptView_ = nullptr;
  uiEditView* editView_ = nullptr;
  TextView* errorView_ = nullptr;
};

}  // namespace Vantir::UI
