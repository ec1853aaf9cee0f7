// Text entry: uiEditView holds a text and its editing options; a click on it moves the window's
// edit control (edit_control.h, one per root window) over the view's frame, configures it from
// the view, gives it the focus and binds it to the view. While bound every change of the control's
// text is copied into the view (onTextChanged); losing the focus, or Enter in a single-line field,
// ends the editing (onEditEnd, then onEnter for Enter) and hides the control. In a multi-line
// field Enter calls onEnter and starts a new line.
//
// Texts are UTF-8. Setting the text from code never fires onEditBegin/onEditEnd but does fire
// onTextChanged, as typing does. UI thread only; the edit registry owns the controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class CVantirEdit;
class uiWindow;

class uiEditView : public uiView {
 public:
  uiEditView();
  explicit uiEditView(int32_t id);
  // Unbinds and hides every control bound to this view.
  ~uiEditView() override;

  Color backColor{255, 255, 255, 255};
  Color textColor{0, 0, 0, 255};
  std::string fontFace = "Consolas";
  float fontSize = 3.8f;  // millimetres
  bool readOnly = false;
  bool digitsOnly = false;
  bool password = false;
  bool multiLine = false;
  bool verticalScrollBar = false;  // multi-line only
  int32_t textLimit = 0;           // UTF-16 units; 0: the control's default maximum
  int32_t caretPosition = -1;      // -1: after the last character
  std::function<void(uiEditView*)> onEditBegin, onEditEnd, onEnter, onTextChanged;

  const std::string& Text() const { return text_; }
  const std::string& PreviousText() const { return previousText_; }
  void SetText(const std::string& text);
  void ClearText() { SetText(std::string()); }
  // The window's control exists and is bound to this view.
  bool IsEditing() const;
  // Starts editing as a click does; false without a window, host or control.
  bool BeginEdit();
  // While editing, selects the whole text in the control, so that what is typed next replaces it;
  // nothing otherwise.
  void SelectAll();

 private:
  friend void EditControlChanged(CVantirEdit* control);
  void Init();
  void PlaceControl(CVantirEdit* control) const;

  std::string text_;
  std::string previousText_;
};

// The edit control of a window: created (or recreated for the other line mode) when asked, null
// without a host window.
CVantirEdit* GetNativeEdit(uiWindow* window, bool create, bool multiLine);
// A field edited in the window that is no longer shown there (its panel hidden, set aside or
// removed) gives up the focus: its editing ends as a press elsewhere would end it. The host asks
// at every tick and before it hands the control a key.
void ReleaseHiddenField(uiWindow* window);
// Deletes the window's control and forgets it (the host does when its native window goes).
void DeleteNativeEdit(uiWindow* window);

}  // namespace Vantir
