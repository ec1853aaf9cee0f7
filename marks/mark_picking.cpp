// Mark picks and the coordinate editor in the side shelf.
#include "marks/mark_picking.h"

#include <cmath>
#include <string>

#include "app/root_parts.h"
#include "marks/coordinate_editor.h"
#include "marks/coordinate_list.h"
#include "marks/mark_edit_input.h"
#include "marks/mark_edit_state.h"
#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/user_mark_store.h"
#include "render/frame/chart.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir {

using UI::BkCoor;
using UI::BkObjectList;

// Connects clicks on the chart with the plot list and the coordinate editor, both looked up in the
// side shelf by block type at each call. SelectMarkAt prefers the plot list when the shelf holds
// both and turns to the editor only without it. ShowCoordinateEditor finds or creates the editor
// and makes its vertex the whole selection. SideShelfFeedback wraps these as callbacks that keep
// the bare window pointer, so the window must outlive them.
void SelectMarkAt(uiWindow* window, float x, float y) {
  uiShelf* shelf = FindSideShelf(window);
  if (!shelf) return;
  auto* plotList = static_cast<BkObjectList*>(ShelfBlockOfType(shelf, BkObjectList::kTypeId));
  auto* editor = static_cast<BkCoor*>(ShelfBlockOfType(shelf, BkCoor::kTypeId));
  if (plotList) ScrollShelfToIndex(shelf, shelf->GetModel()->IndexOf(plotList));
  // Comes after the scroll: a click during editing, or with an empty store, still brings the plot
  // list into view but changes no selection.
  if (MarkEditState::Instance().editing || UserMarkStore::Instance().Count() == 0) return;
  const int32_t id = FindMarkAt(MainChart().SyncViewport(), x, y);
  if (plotList) {
    std::set<int32_t>& selected = plotList->GetList()->Model().SelectedIds();
    // Emptied before the result is looked at, so a click that hits no mark deselects everything
    // and a hit replaces the selection instead of adding to it.
    selected.clear();
    if (id >= 0) selected.insert(id);
  } else if (editor && id >= 0) {
    StartEditingMark(id);
    editor->VertexList()->ClearSelection();
    editor->VertexList()->Reload();
  }
  window->Invalidate();
  MainChart().Invalidate(false);
}

void ShowCoordinateEditor(uiWindow* window, int32_t vertex) {
  if (uiShelf* shelf = FindSideShelf(window)) {
    uiShelfModel* model = shelf->GetModel();
    uiBlock* plotList = ShelfBlockOfType(shelf, BkObjectList::kTypeId);
    auto* editor = static_cast<BkCoor*>(ShelfBlockOfType(shelf, BkCoor::kTypeId));
    if (!editor) editor = new BkCoor;
    if (plotList) {
      ReplaceShelfBlockLater(plotList, editor);
    } else if (!editor->GetShelf()) {
      model->Append(editor);
      shelf->Reload();
    }
    ScrollShelfToIndex(shelf, model->IndexOf(editor));
    editor->onClosed = [window](int32_t) { ScrollToPlotList(window); };
    editor->VertexList()->ClearSelection();
    editor->ShowVertex(vertex);
    editor->VertexList()->Reload();
    MarkEditState& state = MarkEditState::Instance();
    // Earlier indices must go before the new one is selected, since inserting needs exactly one
    // selected vertex. With -1 the selection stays empty.
    state.selectedVertices.clear();
    if (vertex != -1) editor->VertexList()->SetVertexSelected(vertex, true);
    window->Invalidate();
  }
  // Outside the shelf check, so a changed vertex is redrawn even when there is no side shelf.
  MainChart().Invalidate(false);
}

void ScrollToPlotList(uiWindow* window) {
  uiShelf* shelf = FindSideShelf(window);
  if (uiBlock* plotList = ShelfBlockOfType(shelf, BkObjectList::kTypeId)) {
    ScrollShelfToIndex(shelf, shelf->GetModel()->IndexOf(plotList));
  }
}

MarkEditFeedback SideShelfFeedback(uiWindow* root, float x, float y) {
  MarkEditFeedback f;
  f.toast = [root](const std::string& text) { ShowStandardToast(root, text); };
  f.showVertex = [root](int32_t vertex) { ShowCoordinateEditor(root, vertex); };
  // Drops the fraction towards zero, 120.7 becoming 120, because SelectMarkAt takes whole pixels.
  // The point is the one given when the feedback was made.
  f.pickMark = [root, x, y] { SelectMarkAt(root, std::trunc(x), std::trunc(y)); };
  return f;
}

uiBlock* MakePlotListPanel() { return new BkObjectList; }

}  // namespace Vantir
