// UI::RegionSaver: the small modeless form (view 1012) in which the operator names the current view
// of the main chart and keeps it as a focused area. "确定" refuses an empty name ("名称不能为空") and
// a name already in the list ("名称不能重复"); otherwise it appends the area (view centre in
// degrees, the scale at the centre and the rotation), stores the whole list in one write (saying
// so when that fails), tells the focused-areas form and closes. "取消" closes.
//
// UI thread only. The window owns the form once shown; the form's pack owns its views, the members
// only point at them.
#pragma once

#include <cstdint>

#include "ui/core/ui_form.h"

namespace Vantir {
class uiEditView;
class uiTextView;
}

namespace Vantir::UI {

inline constexpr int32_t kRegionSaverViewId = 1012;
inline constexpr char kNameEmptyText[] = "名称不能为空";
inline constexpr char kNameTakenText[] = "名称不能重复";

class RegionSaver : public uiForm {
 public:
  RegionSaver();
  ~RegionSaver() override;

  // Centres the form in the window and creates its views; on an open form it only centres it
  // again (the name typed so far stays).
  void Build();
  void CreateViews();
  // The steps of "确定".
  void Save();

  uiEditView* NameEdit = nullptr;
  uiTextView* NameLabel = nullptr;
  uiTextView* CancelButton = nullptr;
  uiTextView* OkButton = nullptr;

 private:
  void AddNameLabel();
  void AddNameEdit();
  uiTextView* AddButton(const char* text, float fromFraction, float toFraction);
};

}  // namespace Vantir::UI
