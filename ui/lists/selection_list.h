// The single-choice list: a short list of labelled choices of which at most one is selected (the
// playback speeds, the online-map kinds, the choices of the rule form). OP::SelectionItem is one
// choice; UI::uiSelectionModel holds the choices and the selected index and paints each row 8 mm
// tall (selected blue, hovered or pressed teal, else dark), with the label shortened by an
// ellipsis; UI::uiSelectionList is the scrolling list bound to such a model, which runs OnSelect
// after every row click and shows "没有数据" while there are no choices.
//
// The owner fills the model's Items directly and calls Reload when it changes them after the first
// layout; replacing the items does not reset the selection. UI thread only. The list owns its
// model; the model owns the row packs it keeps for reuse, the list borrows each while it shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/lists/ui_list.h"
#include "ui/lists/recycled_packs.h"

namespace Vantir::OP {

struct SelectionItem {
  std::string Label;  // UTF-8
  float Value = 0;

  SelectionItem() = default;
  SelectionItem(std::string label, float value) : Label(std::move(label)), Value(value) {}
};

}  // namespace Vantir::OP

namespace Vantir::UI {

class uiSelectionList;

class uiSelectionModel : public uiListModel {
 public:
  explicit uiSelectionModel(uiSelectionList* list) : list_(list) {}
  ~uiSelectionModel() override;

  std::vector<OP::SelectionItem> Items;  // the choices, in display order
  int32_t Selected = -1;                 // -1: none
  int32_t TextAlign = 1;                 // of the labels: 0 leading, 1 centre, 2 trailing

  int32_t Count() override { return static_cast<int32_t>(Items.size()); }
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // Rows are 8 mm tall at the display pixel size; the width is left as the list set it.
  void ItemSize(int32_t index, float& width, float& height) override;

  // A copy of the item; an empty label with value 0 out of range.
  OP::SelectionItem ItemAt(int32_t index) const;
  OP::SelectionItem GetSelectedItem() const { return ItemAt(Selected); }
  // Selects the first item whose value equals x within 1e-6, or nothing. Runs no action and does
  // not repaint.
  void SelectByValue(float x);

 private:
  bool InRange(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(Items.size()); }
  void DrawRow(int32_t index, uiView* row, Canvas* canvas) const;
  void ClickRow(int32_t index);

  uiSelectionList* list_;
  RecycledPacks recycledPacks_;
};

class uiSelectionList : public uiList {
 public:
  explicit uiSelectionList(int32_t id = INT_MAX);
  ~uiSelectionList() override;

  // Runs after every row click; the owner reads the choice from Model().
  std::function<void()> OnSelect;

  uiSelectionModel& Model() { return *model_; }

 private:
  void DrawEmptyState(Canvas* canvas);

  std::unique_ptr<uiSelectionModel> model_;
};

}  // namespace Vantir::UI
