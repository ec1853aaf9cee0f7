// UI::ServerForm: the modal form "刷新设置" where the operator sets the query duration in hours and
// the refresh interval in minutes. It shows the values of the application configuration; "确定"
// checks both fields (whole numbers, not negative) and, when the store takes both values, changes
// the configuration, runs OnSaved and closes. A field that is not a whole number is tinted red
// while it is not being edited. "取消" and the close box close without saving.
//
// UI thread only. The form's pack owns its views; the window owns the form from its push until its
// pop, which deletes it.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/core/ui_form.h"

namespace Vantir {
class uiEditView;
}

namespace Vantir::UI {

class ServerForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1008;
  static constexpr int32_t kHoursLabelId = 1119;
  static constexpr int32_t kHoursEditId = 1120;
  static constexpr int32_t kHoursUnitId = 1121;
  static constexpr int32_t kMinutesLabelId = 1122;
  static constexpr int32_t kMinutesEditId = 1123;
  static constexpr int32_t kMinutesUnitId = 1124;
  static constexpr int32_t kCancelId = 10;
  static constexpr int32_t kOkId = 9;

  ServerForm();
  ~ServerForm() override;

  // Runs after a successful save, before the form closes.
  std::function<void()> OnSaved;

  uiEditView* HoursEdit = nullptr;
  uiEditView* MinutesEdit = nullptr;
  // The field's text is not a whole number.
  bool HoursInvalid = false;
  bool MinutesInvalid = false;

 private:
  void BuildRow(int32_t labelId, int32_t editId, int32_t unitId, int32_t aboveId, const char* label,
                const char* unit);
  uiEditView* BuildField(int32_t id, int32_t labelId, int32_t value, bool* invalid, const char* placeholder);
  void BuildButtons();
  void Save();
  void Close();
};

}  // namespace Vantir::UI
