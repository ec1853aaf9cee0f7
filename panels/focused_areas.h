// UI::FocusedArea: the small floating form (view 28) near the top right corner of the main window,
// under and left of the application title bar (view 312), that lists the focused areas. A click on
// a row jumps the main chart to that view; the minus sign at the header's left end, shown once a
// row has been picked, deletes the picked area and stores the list. The form collapses while the
// list is empty and shows itself again when an area is added (FocusedAreasChanged).
//
// UI::FocusedAreaList is its list (view 100) and UI::FocusedAreaListModel the list's model, which
// holds a copy of the focused areas and the selected row.
//
// UI thread only. The root window owns the form; the form's pack owns its views; the list owns its
// model, the model the row packs it keeps for reuse.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "panels/focused_area_store.h"
#include "ui/core/ui_form.h"
#include "ui/lists/recycled_packs.h"
#include "ui/lists/ui_list.h"

namespace Vantir::UI {

class FocusedAreaList;

inline constexpr int32_t kFocusedAreaFormViewId = 28;
inline constexpr int32_t kFocusedAreaListId = 100;
inline constexpr char kFocusedAreasTitle[] = "重点区域";

class FocusedAreaListModel : public uiListModel {
 public:
  explicit FocusedAreaListModel(FocusedAreaList* list) : list_(list) {}
  ~FocusedAreaListModel() override;

  Color backColor{200, 200, 200, 200};
  Color textColor{0, 0, 0, 255};
  std::string fontName;
  float textHeight = 0.7f;      // a fraction of the row height, or millimetres with absoluteSize
  bool absoluteSize = false;
  bool bold = false;
  bool italic = false;
  int32_t hAlign = 1;           // a Canvas::TextAlign
  int32_t vAlign = 2;           // a Canvas::TextVAlign
  PointF textOffset;            // millimetres
  Color hoverColor{100, 123, 138, 200};
  Color selectedColor{0, 162, 232, 200};
  std::vector<OP::AreaItem> items;
  int32_t selectedRow = -1;

  int32_t Count() override { return static_cast<int32_t>(items.size()); }
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // 10 mm high (50 mm wide in a horizontal list) at the list window's scale; nothing without one.
  void ItemSize(int32_t index, float& width, float& height) override;

  // A copy of the selected item; an empty item when no row is selected.
  OP::AreaItem SelectedItem() const;

 private:
  bool InRange(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(items.size()); }
  void DrawRow(int32_t index, uiView* row, Canvas* canvas);
  void ClickRow(int32_t index);

  FocusedAreaList* list_;
  RecycledPacks recycledPacks_;
};

class FocusedAreaList : public uiList {
 public:
  explicit FocusedAreaList(int32_t id = INT_MAX);
  ~FocusedAreaList() override;

  // Called with a copy of the clicked row's item.
  std::function<void(const OP::AreaItem&)> onItem;

  FocusedAreaListModel& Model() { return *model_; }

 private:
  std::unique_ptr<FocusedAreaListModel> model_;
};

class FocusedArea : public uiForm {
 public:
  // Registers itself in FocusedAreasChanged when that is empty.
  FocusedArea();
  // Empties FocusedAreasChanged when it is its own.
  ~FocusedArea() override;

  // Creates the header, the delete button and the list, then lays out the form's pack.
  void Build();
  // The list again from FocusedAreas; collapses the form when there is none, shows it otherwise.
  void Reload();
  void OnAreasChanged();
  void OnAreaPicked(const OP::AreaItem& item);
  // Centres the main chart on the area, then sets its scale and its rotation.
  static void JumpToArea(const OP::AreaItem& item);
  void OnDeleteClick();
  // Stores the list; tells the operator when it could not.
  void Save();

  bool AreaPicked() const { return areaPicked_; }
  FocusedAreaList* List() const;

 private:
  void AddHeader();
  void AddDeleteButton();
  void AddList();
  void DrawDeleteButton(uiView* button, Canvas* canvas) const;

  bool areaPicked_ = false;
  bool registered_ = false;
};

}  // namespace Vantir::UI
