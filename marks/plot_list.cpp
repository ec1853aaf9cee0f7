// The plot list panel: layout, zoom to the selected plots, and the add, delete, edit and close
// actions.
#include "marks/plot_list.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/main_dialog.h"
#include "app/map_view.h"
#include "app/root_parts.h"
#include "marks/add_plot_form.h"
#include "marks/coordinate_editor.h"
#include "marks/mark_edit_input.h"
#include "marks/mark_edit_state.h"
#include "marks/panel_layout.h"
#include "marks/plot_list_model.h"
#include "marks/user_mark_store.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "ui/forms/confirm_form.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_info_block.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Shows the stored plots and acts on those selected. The selected ids in the list's model are the
// shared state: zooming, deleting and editing start from them, and MainWindowPlotSelection hands
// out a copy. Changes go to the store first, and the list is then rebuilt and reloaded. Where the
// panel may vanish in between, the list is looked up again through the side shelf, and the panel's
// own removal is put off until its click has been handled.
constexpr float kPlotListOutsideShelfHeightMm = 100;
constexpr float kButtonHeightMm = 8;
constexpr double kSamePointMetres = 1e-6;
constexpr double kFitFraction = 0.5;

// The buttons take the interface palette when they draw.
void DrawButton(uiView* view, Canvas* canvas) {
  // The cast is unchecked, so this handler may be set only on a TextView. It overwrites the fill
  // and text colours given by MakePanelButton at each draw.
  auto* button = static_cast<TextView*>(view);
  button->BackColor = UiPalette::panelBackAlt;
  button->TextColor = UiPalette::white;
  button->DrawLabel(canvas);
}

UserMarkList* PlotListOfSideShelf(uiWindow* window) {
  auto* panel = static_cast<BkObjectList*>(ShelfBlockOfType(FindSideShelf(window), BkObjectList::kTypeId));
  return panel ? panel->GetList() : nullptr;
}

}  // namespace

// Returns a copy, so the caller's set does not change with later clicks in the list.
std::set<int32_t> MainWindowPlotSelection() {
  CCorvaneDlg* main = GetMainDialog();
  UserMarkList* list = main ? PlotListOfSideShelf(&main->Root()) : nullptr;
  return list ? list->Model().SelectedIds() : std::set<int32_t>{};
}

BkObjectList::BkObjectList() {
  uiPack& pack = Pack();
  pack.Root()->onDraw = [this](uiView*, Canvas* canvas) { DrawSidePanelBackground(this, canvas); };
  AddClosableTitle(pack, "标绘列表", [this] { OnClose(); });

  list_ = new UserMarkList(kListId);
  SpanX(list_, LayoutRef(0, 0), 0, LayoutRef(0, 1), 0);
  // The negative offset keeps the bottom 8 mm of the panel free for the button row.
  SpanY(list_, LayoutRef(kFormTitleId, 1), 0, LayoutRef(0, 1), -kButtonHeightMm);
  // The clicked row is ignored: the zoom covers the whole selection, so adding a row with Ctrl
  // widens the view to include it.
  list_->onRow = [this](int32_t) { ZoomToSelection(); };
  pack.AddView(list_);
  BuildButtons();
  list_->Rebuild();
  list_->Reload();
}

BkObjectList::~BkObjectList() = default;

float BkObjectList::Height() const { return SidePanelHeight(this, kPlotListOutsideShelfHeightMm); }

void BkObjectList::BuildButtons() {
  const auto buttons = AddButtonRow(Pack(),
                                    {{kAddId, "添加", 0, 0.3f, [this] { OnAdd(); }},
                                     {kDeleteId, "删除", 0.3f, 0.7f, [this] { OnDelete(); }},
                                     {kEditId, "编辑", 0.7f, 1, [this] { OnEdit(); }}},
                                    [](uiView* v) { BottomAndHeight(v, LayoutRef(0, 1), 0, kButtonHeightMm); });
  for (TextView* b : buttons) b->onDraw = DrawButton;
}

void BkObjectList::ZoomToSelection() {
  const std::set<int32_t>& selected = list_->Model().SelectedIds();
  if (selected.empty()) return;
  bool any = false;
  RectD area;
  for (int32_t id : selected) {
    const UserMark* mark = UserMarkStore::Instance().FindById(id);
    // A plot the operator added and never placed has no place to show: its bounds are all zero,
    // which is a point in the open sea off Africa, not where the plot is.
    if (!mark || mark->vertices.empty()) continue;
    const RectD r = mark->bounds.ToMetreRect();
    // The first placed plot sets the area outright, so that no corner of an unset rectangle enters
    // it; later ones widen it. Plots spanning 0 to 10 and 30 to 40 across give 0 to 40.
    if (!any) {
      area = r;
    } else {
      area = RectD{std::min(area.left, r.left), std::min(area.top, r.top), std::max(area.right, r.right),
                   std::max(area.bottom, r.bottom)};
    }
    any = true;
  }
  // With no placed plot selected, neither the chart position nor the own-ship lock is touched.
  if (!any) return;
  if (std::fabs(area.right - area.left) <= kSamePointMetres && std::fabs(area.bottom - area.top) <= kSamePointMetres) {
    MainChart().CenterOn(area.left, area.top, false);
  } else {
    MainChart().FitMapRect(area, kFitFraction);
  }
  GetMapNavigation().ownShipLock = false;
  MainChart().Invalidate(false);
}

void BkObjectList::OnAdd() {
  uiWindow* window = Pack().Window();
  if (!window) return;
  auto* form = new AddObjectForm;
  // A form the window refuses still belongs to this method and is deleted here; an accepted one
  // must not be.
  if (!window->PushForm(form, kDialogMaskColor, false)) delete form;
}

void BkObjectList::OnDelete() {
  uiWindow* window = Pack().Window();
  if (!window) return;
  // Uses the list in the side shelf, not `list_`, the same one that the confirmation looks up
  // later. Without one the operator gets the same message as for an empty selection.
  UserMarkList* list = PlotListOfSideShelf(window);
  if (!list || list->Model().SelectedIds().empty()) {
    ShowStandardToast(window, "请选择标绘");
    return;
  }
  // The list is looked up again on OK: the panel may have gone while the question was shown.
  ShowConfirm(window, "删除操作", "确定要删除吗？", [window] {
    if (UserMarkList* shown = PlotListOfSideShelf(window)) DeleteSelected(shown);
  });
}

void BkObjectList::DeleteSelected(UserMarkList* list) {
  // A copy, not a reference into the model, so that the set stays the same throughout the removal.
  const std::set<int32_t> ids = list->Model().SelectedIds();
  UserMarkStore::Instance().Remove(ids);
  list->Rebuild();
  list->Reload();
  MainChart().Invalidate(false);
}

void BkObjectList::OnEdit() {
  uiWindow* window = Pack().Window();
  if (!window || !FindSideShelf(window) || !list_) return;
  const std::set<int32_t>& selected = list_->Model().SelectedIds();
  if (selected.size() != 1) {
    ShowMessage("编辑标绘", "请选择要编辑的一个标绘");
    return;
  }
  const int32_t id = *selected.begin();
  const MarkEditState& state = MarkEditState::Instance();
  // A plot deleted meanwhile cannot be edited, and one already being edited is left alone so that
  // its editing does not start over.
  if (!UserMarkStore::Instance().FindById(id) || (state.editing && state.editedMarkId == id)) return;
  // Checked before editing starts: a panel outside the side shelf could not be swapped there, and
  // the mark would be in editing without its editor.
  if (GetShelf() != FindSideShelf(window)) return;
  StartEditingMark(id);
  // This panel is deleted at the next tick: the edit button's click is still being handled.
  ReplaceShelfBlockLater(this, new BkCoor);
}

void BkObjectList::OnClose() {
  uiShelf* shelf = GetShelf();
  if (!shelf) return;
  // Deletion waits because the title's close click is still running inside this panel. The shelf
  // was fetched beforehand and serves for the information block afterwards.
  DeleteBlockLater(shelf->GetWindow(), this);
  ReshowInfoBlock(shelf);
}

void BkObjectList::ShowMessage(const std::string& title, const std::string& message) {
  // The null action makes the confirmation a plain message: OK triggers nothing. Without a window
  // the message is dropped.
  if (uiWindow* window = Pack().Window()) ShowConfirm(window, title, message, nullptr);
}

}  // namespace Vantir::UI
