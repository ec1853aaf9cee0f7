// UI::SelectionForm: the small pick-one form: a single-choice list above "确定" and "取消", without
// a title bar. Shown modally (pushed) or modeless; the settings page shows it modeless for the
// online-map choice and applies every pick at once through OnSelect. "确定" hands OnOk the selected
// item (an empty label with value 0 when nothing is selected), then closes; "取消" only closes.
// The form has a view id of its own (1006), apart from the input dialog's, so that a modeless
// selection form and an input dialog can be open together and each is closed by its own id.
//
// UI thread only. The form's pack owns its views; the root window owns the form while it is shown
// and deletes it when it is popped or closed.
#pragma once

#include <functional>
#include <vector>

#include "ui/lists/selection_list.h"
#include "ui/core/ui_form.h"

namespace Vantir::UI {

class SelectionForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1006;
  static constexpr int32_t kOkId = 1;
  static constexpr int32_t kCancelId = 2;
  static constexpr int32_t kListId = 3;

  // `modal`: the caller pushes the form; otherwise it shows it modeless.
  explicit SelectionForm(bool modal);
  ~SelectionForm() override;

  std::function<void(OP::SelectionItem)> OnOk;
  std::function<void(OP::SelectionItem)> OnSelect;

  // Replaces the choices and fits the height to them (8 mm a row above the 7 mm buttons, at most
  // 45 mm with a scrolling list); an empty list changes nothing.
  void SetItems(std::vector<OP::SelectionItem> items);
  // Selects the first item whose value equals x within 1e-6; keeps the selection when none does.
  void SelectByValue(float x);
  uiSelectionList* ListView() const { return listView_; }

 private:
  void Accept();
  void Close();

  bool modal_;
  uiSelectionList* listView_ = nullptr;
};

}  // namespace Vantir::UI
