// The shared parts of the ship side panels.
#include "panels/shelf_panel.h"

#include <cmath>
#include <memory>

#include "ui/widgets/form_title.h"
#include "ui/forms/side_panel.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/lists/ui_info_block.h"
#include "ui/lists/ui_list.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UI {

float PanelHeightIn(const uiBlock& block, float fallbackMm) {
  if (block.GetShelf()) return std::floor(ShelfFrameHeight(&block));
  return fallbackMm / const_cast<uiBlock&>(block).Pack().UnitScale();  // Pack() has no const form
}

FormTitle* AddPanelTitle(uiBlock& block, const std::string& text) {
  // The panel goes at the next tick, not inside its own close button's handler; the token dies
  // with the title bar, so a panel deleted before then is not touched.
  auto alive = std::make_shared<int>(0);
  return AddClosableTitle(block.Pack(), text, [&block, alive] { ReshowInfoBlockLater(&block, alive); });
}

void AddPanelList(uiBlock& block, uiList* list, int32_t aboveId) {
  list->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  list->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  list->SetYAnchor1(PointAnchor(0, LayoutRef(aboveId, 1)));
  list->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  list->head = std::make_shared<uiHeadTail>();
  list->tail = std::make_shared<uiHeadTail>();
  block.Pack().AddView(list);
}

void AppendListRow(uiViewList* list, uiView* view, float slotMm, float gapMm) {
  FillPackRoot(view);
  view->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(gapMm)));
  list->AppendItem(view, LayoutLength::Mm(slotMm));
}

}  // namespace Vantir::UI
