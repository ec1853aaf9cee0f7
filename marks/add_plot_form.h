// UI::AddObjectForm: the modal form "添加标绘" in which the operator starts a new user mark: its
// name, its type (free or warning plot), its geometry (point, line, area or circle) and a display
// style from the catalogue of that geometry. OK stores an empty mark of that kind, switches the
// mark-editing state to appending vertices to it, refreshes the plot list and closes; the vertices
// are then placed on the chart. A missing name or style is framed in red and nothing is created.
//
// UI thread only. The window owns the form from its push to its pop; the form's pack owns its
// views, the style pages among them (made when first shown).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/core/ui_form.h"

namespace Vantir {
class uiEditView;
class uiPointStyleList;
class uiSymbolList;
class uiStylePicker;
struct MarkStyle;
namespace UI {

class uiOptionList;

class AddObjectForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1020;
  static constexpr int32_t kNameLabelId = 111, kNameEditId = 112, kPlotTypeLabelId = 113, kPlotTypeId = 114;
  static constexpr int32_t kGeometryLabelId = 115, kGeometryId = 116;
  static constexpr int32_t kPointPageId = 117, kLinePageId = 118, kAreaPageId = 119, kCirclePageId = 130;
  static constexpr int32_t kOkId = 131, kCancelId = 132;
  enum Page : int32_t { kPointPage = 0, kLinePage = 1, kAreaPage = 2, kCirclePage = 3 };

  AddObjectForm();
  ~AddObjectForm() override;

  // Called with the new mark's id after the store took it, before the plot list is refreshed.
  std::function<void(int32_t markId)> onAdded;

  // Shows the style picker of a geometry page (made on first use); the chosen style is dropped.
  void ShowStylePage(int32_t page);
  void OnOk();
  // Frames the current page's picker in red.
  void FlagMissingStyle();
  void ShowMessage(const std::string& title, const std::string& message);
  // True for a text of ASCII spaces only (or none).
  static bool IsBlankName(const std::string& text);

  uiEditView* NameEdit() const { return nameEdit_; }
  bool NameError() const { return nameError_; }
  int32_t CurrentPage() const { return page_; }
  const MarkStyle* ChosenStyle() const { return chosenStyle_; }
  // The picker of a page; null until first shown.
  uiStylePicker* PageList(int32_t page) const;

 private:
  void BuildRows();
  void BuildButtons();
  uiStylePicker* MakePage(int32_t page);
  void DrawNameEdit(Canvas* canvas);
  void Close();

  uiEditView* nameEdit_ = nullptr;
  uiPointStyleList* pointPage_ = nullptr;
  uiSymbolList* linePage_ = nullptr;
  uiSymbolList* areaPage_ = nullptr;
  uiSymbolList* circlePage_ = nullptr;
  uiOptionList* geometry_ = nullptr;
  uiOptionList* plotType_ = nullptr;
  const MarkStyle* chosenStyle_ = nullptr;
  bool nameError_ = false;
  int32_t page_ = kPointPage;
};

}  // namespace UI
}  // namespace Vantir
