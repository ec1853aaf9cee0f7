// UI::BkObjectList: the side-shelf panel (block type 22) "标绘列表" that lists the user marks
// grouped into free and warning plots. A row click selects plots (Ctrl, Shift as in every panel
// list) and zooms the chart to the selection; "添加" opens the add-plot form, "删除" deletes the
// selected plots after a confirmation, "编辑" swaps the panel for the coordinate editor of the
// one selected plot.
//
// UI thread only. The shelf owns the panel; the panel's pack owns its views. A panel that swaps or
// closes itself from its own button is deleted at the next tick of the window.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

class UserMarkList;

class BkObjectList : public uiBlock {
 public:
  static constexpr int32_t kTypeId = 22;
  static constexpr int32_t kAddId = 1, kDeleteId = 2, kEditId = 3, kListId = 100;

  // Builds the panel and fills its rows from the store.
  BkObjectList();
  ~BkObjectList() override;

  int32_t TypeId() const override { return kTypeId; }
  // The height of the shelf's frame; 100 mm elsewhere.
  float Height() const override;

  UserMarkList* GetList() const { return list_; }

  // The list's row handler: centres or fits the chart on the selected plots that have vertices;
  // the chart stays where it is when none has.
  void ZoomToSelection();
  void OnAdd();
  void OnDelete();
  void OnEdit();
  void OnClose();
  // Removes the selected plots of `list` from the store and shows the list again.
  static void DeleteSelected(UserMarkList* list);
  // A message form with the title and text, in the panel's window.
  void ShowMessage(const std::string& title, const std::string& message);

 private:
  void BuildButtons();

  UserMarkList* list_ = nullptr;
};

// The ids of the plots selected in the plot list of the main window's side shelf; empty when the
// shelf shows no plot list (or there is no main window).
std::set<int32_t> MainWindowPlotSelection();

}  // namespace Vantir::UI
