// ConfirmForm: the modal yes/no and notice dialog. A title bar with a close box, a wrapped
// message, and either "确定" and "取消" or, in OK-only mode, "确定" alone. The caller sets the title,
// the message and the accept action, then pushes the form with kDialogMaskColor and no closing on
// a mask click. In two-button mode only "确定" runs the accept action; in OK-only mode every way
// out (the button and the close box) runs it. The accept action runs before the form is popped.
//
// UI thread only. The form's pack owns its views; the root window owns the form from its push
// until its pop, which deletes it. The dialog keeps nothing of the caller's but OnOk.
#pragma once

#include <functional>
#include <string>

#include "ui/core/ui_form.h"

namespace Vantir {

namespace UI {
class FormTitle;
class TextView;
}  // namespace UI

class ConfirmForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1003;
  static constexpr int32_t kMessageId = 1;
  static constexpr int32_t kLeftButtonId = 2;   // "确定" of the two-button mode
  static constexpr int32_t kRightButtonId = 3;  // "取消", or "确定" in OK-only mode

  explicit ConfirmForm(bool okOnly);
  ~ConfirmForm() override;

  // The accept action; may stay empty.
  std::function<void()> OnOk;

  void SetTitle(const std::string& text);    // UTF-8
  void SetMessage(const std::string& text);  // UTF-8, wrapped and centred in the message area
  bool OkOnly() const { return okOnly_; }

 private:
  void BuildTitleBar();
  void BuildMessage();
  void BuildButtons();
  // Runs OnOk when `runAccept` says so and it is set, then pops the window's top form.
  void Finish(bool runAccept);

  bool okOnly_;
  UI::FormTitle* titleBar_ = nullptr;
  UI::TextView* messageView_ = nullptr;
};

class uiWindow;

// Builds a confirmation form with the title, message and accept action and pushes it on the
// window with the dialog mask (no closing on a mask click). Null, with nothing shown, without a
// window.
ConfirmForm* ShowConfirm(uiWindow* window, const std::string& title, const std::string& message,
                         std::function<void()> onOk, bool okOnly = false);

}  // namespace Vantir
