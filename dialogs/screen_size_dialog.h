// CDlgScreenSize: the question of the first start, asked before the main window exists when the
// configuration store holds no screen size: "您的屏幕尺寸" with a size box (preset "20") and "英寸".
// "确定" (or Enter) takes a text of digits and points only, reads the number at its start, caps it
// at 2000 inches, refuses 0 and any size at which the main window could not be worked
// (screen_size_bounds.h, with the stored display zoom), writes "ScreenSize" and ends the dialog
// with kOk; Esc or the window's close box end it with kCancel, which ends the program. Refusals and
// a failed write are told through ShowMessage (a message box in the start-up run).
//
// AskScreenSize runs the dialog in a small window of its own with its own event loop. UI thread
// (the main thread) only. The form's pack owns its views; the window that holds the form owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/core/ui_form.h"

namespace Vantir {
class uiEditView;
}

namespace Vantir::UI {

class CDlgScreenSize : public uiForm {
 public:
  enum Result : int32_t { kRunning = 0, kOk = 1, kCancel = 2 };
  static constexpr int32_t kSizeBoxId = 187;
  static constexpr int32_t kOkId = 1;
  static constexpr int32_t kLabelId = 2;
  static constexpr int32_t kUnitId = 3;
  // The dialog's size in pixels (219 x 77 dialog units of an 8 pt dialog font).
  static constexpr float kWidthPx = 329;
  static constexpr float kHeightPx = 125;

  CDlgScreenSize();
  ~CDlgScreenSize() override;

  // The text of the size box: the preset before Build, what was typed after each "确定".
  std::string SizeText = "20";
  // Shows a message and waits for it to be acknowledged; empty: the message is dropped.
  std::function<void(const std::string&)> ShowMessage;

  // Creates the label, the size box (with SizeText), the unit and "确定"; once.
  void Build();
  void OnOkClicked();
  void Cancel();
  int32_t GetResult() const { return result_; }
  uiEditView* SizeBox() const { return sizeBox_; }

 private:
  void Tell(const std::string& text) const;

  uiEditView* sizeBox_ = nullptr;
  int32_t result_ = kRunning;
};

// The screen size the text gives: the whole text one decimal number (digits and at most one point),
// at most 2000; false for any other text and for a size that is not above 0.
bool ParseScreenSizeText(const std::string& text, float* inches);

// Asks for the screen size in its own window until it is given (true) or the dialog is cancelled
// (false). True without asking when no window can be opened or in a screenshot run: the start goes
// on with the default pixel size.
bool AskScreenSize();

}  // namespace Vantir::UI
