// The monitored-area list panel: building, the server-data notifications, the row and count
// handlers and the block's background.
#include "panels/feature_list.h"

#include <algorithm>
#include <memory>
#include <set>

#include "app/main_dialog.h"
#include "foundation/task_manager.h"
#include "panels/group_list.h"
#include "panels/rule_ship_form.h"
#include "render/overlays/assist_data.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/area_layers.h"
#include "services/json_features.h"
#include "services/monitored_area.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr float kOutsideShelfHeightMm = 100;
constexpr float kGapAboveMm = 0.2f;
constexpr double kZoomMarginMetres = 1000;
constexpr Color kFeatureListPanelFill{75, 73, 59, 200};

// The id of the area at a display-list row; 0 for a header or a row outside the list.
int32_t AreaIdAt(int32_t row) {
  const OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  if (row < 0 || row >= store.Count()) return 0;
  const std::shared_ptr<Feature> f = store.At(row);
  return f->isGroupHead ? 0 : f->id;
}

// The display-list row of an area id; -1 when the store does not list it.
int32_t RowOfArea(int32_t id) {
  if (id == 0) return -1;
  const OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  for (int32_t i = 0; i < store.Count(); ++i) {
    const std::shared_ptr<Feature> f = store.At(i);
    if (!f->isGroupHead && f->id == id) return i;
  }
  return -1;
}

// The feature store again from the area tables: every group in name order, each group's areas in
// their order, the same shared records.
void RefillStoreFromTables() {
  OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  store.Clear();
  for (const auto& [group, areas] : AreaTables::Instance().Groups())
    for (const auto& area : areas) store.Add(area);
  store.BuildGroups();
}

// The panel whose handler the server-data slot holds; null when none does.
BkFeatureList*& ServerDataReceiver() {
  static BkFeatureList* receiver = nullptr;
  return receiver;
}

}  // namespace

BkFeatureList::BkFeatureList(uiWindow* window) : window_(window) {
  Pack().Root()->onDraw = [this](uiView*, Canvas* canvas) { DrawBackground(canvas); };
}

BkFeatureList::~BkFeatureList() {
  // Only our own handler goes: a panel built after this one has taken the slot over.
  if (ServerDataReceiver() != this) return;
  SetServerDataCallback(nullptr);
  ServerDataReceiver() = nullptr;
}

float BkFeatureList::Height() const {
  if (const uiShelf* shelf = GetShelf()) return static_cast<float>(static_cast<int32_t>(shelf->Frame().Height()));
  const float mmPerPixel = window_ ? window_->GetUnitScale() : kDefaultUnitScale;
  return kOutsideShelfHeightMm / mmPerPixel;
}

void BkFeatureList::Build() {
  if (list_) return;
  list_ = new uiGroupList(kGroupListViewId);
  list_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  list_->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  list_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  list_->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  if (!Pack().AddView(list_)) {
    list_ = nullptr;  // the pack keeps the refused list and deletes it
    return;
  }
  list_->head = std::make_shared<uiHeadTail>();
  list_->tail = std::make_shared<uiHeadTail>();
  TakeRowsChanged();
  list_->Reload();
  list_->onCountClick = [this](int32_t row) { OnAreaCountClick(row); };
  list_->onRowClick = [this](int32_t row) { OnAreaClick(row); };
  SetServerDataCallback([this](int32_t code, bool ok) { OnServerData(code, ok); });
  ServerDataReceiver() = this;
  SelectedAreaIndex() = -1;
}

uiWindow* BkFeatureList::ShownWindow() const { return list_ ? list_->GetWindow() : nullptr; }

uiWindow* BkFeatureList::OwnerWindow() const {
  if (uiWindow* shown = ShownWindow()) return shown;
  if (window_) return window_;
  CCorvaneDlg* main = GetMainDialog();
  return main ? &main->Root() : nullptr;
}

void BkFeatureList::OnServerData(int32_t code, bool ok) {
  // The feature store serves the area layers and the region tools: it is kept current whether or
  // not this panel is shown. (The rule tables follow the poll itself.)
  switch (code) {
    case kAddFeatureRequest:
      if (!ok) {
        ShowStandardToast(OwnerWindow(), kAddAreaFailedText);
        GetAssistData().Reset();
      }
      break;
    case kFeaturesRequest:
      OnAreaList(ok);
      break;
    case kRulesRequest:
    case kRuleMatchesRequest:
      if (ok) {
        RefreshRuleShips();
        // The ship counts of the rows, when one of them has changed.
        if (uiWindow* window = ShownWindow(); TakeRowsChanged() && window) window->Invalidate();
      }
      break;
    default:
      break;
  }
}

void BkFeatureList::OnAreaList(bool ok) {
  GroupListModel& model = list_->Model();
  if (!ok) {
    // With the server gone the list shows nothing rather than ship counts that look current. The
    // selected ids stay in the model and the picked area is held, so that both come back with the
    // areas; meanwhile nothing is picked.
    if (const int32_t picked = AreaIdAt(SelectedAreaIndex().load()); picked != 0) heldPick_ = picked;
    SelectedAreaIndex() = -1;
    OP::JsonFeatures::Instance().Clear();
    if (TakeRowsChanged()) list_->Reload();
    ShowStandardToast(OwnerWindow(), kAreaListFailedText);
    return;
  }
  // The selection follows the areas by id, not by row. The area held through an outage is picked
  // again while it is still selected (a click on the chart meanwhile may have cleared it).
  int32_t pickedId = AreaIdAt(SelectedAreaIndex().load());
  if (pickedId == 0 && model.SelectedIds().count(heldPick_)) pickedId = heldPick_;
  heldPick_ = 0;
  RefillStoreFromTables();
  std::set<int32_t> kept;
  for (int32_t id : model.SelectedIds())
    if (RowOfArea(id) >= 0) kept.insert(id);
  model.ClearSelection();
  for (int32_t id : kept) model.SetSelected(RowOfArea(id), true);
  SelectedAreaIndex() = RowOfArea(pickedId);
  // The same areas again (the usual reply of the five-second poll) leave the list as it is shown.
  if (TakeRowsChanged()) list_->Reload();
  AssistData& assist = GetAssistData();
  if (assist.finished && !TaskManager::Instance().HasPending(kAddFeatureRequest, false, 0)) {
    assist.Reset();
    // The selected area's frame layer notices a new record or row by itself at the view's next
    // refresh time; the chart is redrawn here only for the drawing assist.
    MainChart().Invalidate(false);
  }
}

bool BkFeatureList::TakeRowsChanged() {
  const OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  std::vector<RowShown> rows(size_t(std::max(0, store.Count())));
  for (int32_t i = 0; i < store.Count(); ++i) {
    const std::shared_ptr<Feature> f = store.At(i);
    RowShown& row = rows[size_t(i)];
    row.head = f->isGroupHead;
    row.name = f->name;
    if (row.head) continue;
    row.number = f->indexInGroup;
    row.lastChange = f->lastChange;
    row.ships = CountShipsInArea(f->id);
    if (row.ships > 0) {
      RuleSettings rule;
      ReadAreaRule(f->id, rule);
      row.colour = rule.color;
    }
  }
  if (rows == rowsShown_) return false;
  rowsShown_ = std::move(rows);
  return true;
}

void BkFeatureList::RefreshRuleShips() {
  const int32_t row = SelectedAreaIndex().load();
  if (row < 0 || row >= OP::JsonFeatures::Instance().Count()) return;
  ShowRuleShips(OP::JsonFeatures::Instance().At(row)->id, false);
}

void BkFeatureList::OnAreaClick(int32_t row) {
  SelectedAreaIndex() = row;
  if (AreaIdAt(row) == 0) return;
  const std::shared_ptr<Feature> area = OP::JsonFeatures::Instance().At(row);
  RectD map = RectI{area->bounds[0], area->bounds[1], area->bounds[2], area->bounds[3]}.ToMetreRect();
  map.Grow(-kZoomMarginMetres, -kZoomMarginMetres, kZoomMarginMetres, kZoomMarginMetres);
  MainChart().FitMapRect(map, 1.0);
  uiWindow* window = ShownWindow();
  if (window && window->FindView(kRuleShipFormId)) window->CloseModeless(kRuleShipFormId);
}

void BkFeatureList::OnAreaCountClick(int32_t row) {
  SelectedAreaIndex() = row;
  if (row < 0 || row >= OP::JsonFeatures::Instance().Count()) return;
  ShowRuleShips(OP::JsonFeatures::Instance().At(row)->id, true);
}

void BkFeatureList::ShowRuleShips(int32_t areaId, bool open) {
  uiWindow* window = OwnerWindow();
  if (!window) return;
  if (auto* form = dynamic_cast<RuleShipForm*>(window->FindView(kRuleShipFormId))) {
    form->ShowArea(areaId);
    return;
  }
  if (!open) return;
  auto* form = new RuleShipForm;
  form->Build();
  window->ShowModeless(form, false);
  if (form->GetParent()) {
    form->ShowArea(areaId);
  } else {
    delete form;
  }
}

void BkFeatureList::DrawBackground(Canvas* canvas) {
  RectF r = Pack().Root()->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const uiShelf* shelf = GetShelf();
  if (shelf) {
    int32_t position = shelf->GetModel()->IndexOf(this);
    if (shelf->DraggedBlock() == this) position = shelf->NullIndex();
    if (position > 0) r.top += kGapAboveMm / GetPixelSizeMm();
  }
  canvas->SetFillColor(kFeatureListPanelFill);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
}

}  // namespace Vantir::UI
