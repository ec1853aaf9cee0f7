// The rule-matched ships form: placement over the chart, title bar, ship list, filling from the
// rule matches and the ship click.
#include "panels/rule_ship_form.h"

#include <memory>
#include <vector>

#include "app/app_facade.h"
#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "panels/ship_list.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/rule_tables.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_title.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr float kRuleShipFormWidthMm = 60;
constexpr float kRuleShipFormHeightMm = 80;
constexpr float kRaiseFraction = 0.1f;  // of the chart's height, above the chart's middle
constexpr const char* kRuleShipFormTitle = "船舶列表";

// Top-left corner that centres the form horizontally over the main chart with its centre a tenth
// of the chart's height above the chart's middle.
PointF PlaceOverChart() {
  const RectI chart = MainChart().SyncViewport().GetScreenRect();
  const float mm = 1.0f / GetPixelSizeMm();
  const float centreX = (static_cast<float>(chart.left) + static_cast<float>(chart.right)) / 2;
  const float centreY = (static_cast<float>(chart.top) + static_cast<float>(chart.bottom)) / 2;
  const float height = static_cast<float>(chart.bottom - chart.top);
  return PointF{centreX - kRuleShipFormWidthMm / 2 * mm, centreY - kRuleShipFormHeightMm / 2 * mm - kRaiseFraction * height};
}

void FocusAndShowShip(const TargetShip& ship) {
  FocusShip(ship.Mmsi);
  if (CCorvaneDlg* dialog = GetMainDialog()) OpenShipInfo(*dialog);
}

}  // namespace

RuleShipForm::RuleShipForm() : uiForm(kRuleShipFormId) {
  MakeDraggableAt(kRuleShipFormWidthMm, kRuleShipFormHeightMm, PlaceOverChart(), LayoutLength::kMillimetres);
  Pack().Root()->onDraw = FillDialogBody;
}

RuleShipForm::~RuleShipForm() = default;

void RuleShipForm::Build() {
  auto* title = AddClosableTitle(Pack(), kRuleShipFormTitle, nullptr);
  title->OnClose = [title] {
    if (uiWindow* window = title->GetWindow()) window->CloseModeless(kRuleShipFormId);
  };

  auto* list = new uiShipList(kRuleShipListId);
  list->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  list->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  list->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  list->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // With a head and a tail the list takes drags and wheel turns even when every row fits.
  list->head = std::make_shared<uiHeadTail>();
  list->tail = std::make_shared<uiHeadTail>();
  Pack().AddView(list);
  list->OnShipClicked = FocusAndShowShip;
}

uiShipList* RuleShipForm::ShipList() { return dynamic_cast<uiShipList*>(Pack().FindView(kRuleShipListId)); }

void RuleShipForm::Fill(int32_t areaId) {
  uiShipList* list = ShipList();
  if (!list) return;
  std::vector<int32_t> mmsis;
  if (!GetShipsInArea(areaId, mmsis)) mmsis.clear();
  ShipListModel& model = list->Model();
  model.Ships.clear();
  for (int32_t mmsi : mmsis) model.Ships.push_back(TargetShip{mmsi, ShipNameById(mmsi)});
  if (areaId == -1) model.SelectedMmsis.clear();
  list->Reload();
}

}  // namespace Vantir::UI
