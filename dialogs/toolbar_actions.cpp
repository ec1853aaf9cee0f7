// The main toolbar's actions: side panels into the side shelf, chart tools, monitored areas.
#include "dialogs/toolbar_actions.h"

#include <algorithm>

#include "app/root_parts.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "render/overlays/assist_data.h"
#include "render/overlays/ruler.h"
#include "services/json_features.h"
#include "services/server_poll.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_form.h"
#include "ui/lists/ui_info_block.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// How a new area is drawn, shown when the drawing starts.
constexpr const char* kDrawAreaHintText = "单击海图添加节点,双击结束,Esc取消";
constexpr const char* kNothingToDeleteText = "请选择要删除的监控区域！";
constexpr const char* kDeleteFailedText = "删除监控区域失败";
constexpr const char* kSelectOneAreaText = "请选择一个监控区域！";
constexpr const char* kDeleteTitle = "删除监控区域";
constexpr const char* kDeleteQuestion = "确定要删除选中的区域吗?";

struct CategoryLook {
  const char* caption;
  int32_t icon;
};
constexpr CategoryLook kCategoryLooks[] = {{"基本", 137}, {"标准", 142}, {"全部", 140}};

// The side shelf of the toolbar's window, shown when it was hidden; null without one.
uiShelf* RevealSideShelf(uiView* toolbar) {
  uiShelf* shelf = FindSideShelf(toolbar ? toolbar->GetWindow() : nullptr);
  if (shelf && shelf->visibility != uiView::kShown) shelf->Show(false);
  return shelf;
}

// Shows a new panel alone in the shelf; the monitored-area list is set aside, not deleted.
void PutPanel(uiShelf* shelf, const PanelFactory& factory) {
  if (!shelf || !factory) return;
  if (uiBlock* panel = factory()) ShowInfoBlock(shelf, panel, kFeatureListBlock);
}

// Opens a panel of the type unless the shelf already holds one.
void OpenOnce(uiView* toolbar, int32_t blockType, const PanelFactory& factory) {
  uiShelf* shelf = RevealSideShelf(toolbar);
  if (!shelf || shelf->GetModel()->IndexOfType(blockType) >= 0) return;
  PutPanel(shelf, factory);
}

// Scrolls to a panel of the type when the shelf holds one, else opens one.
void ShowOrOpen(uiView* toolbar, int32_t blockType, const PanelFactory& factory) {
  uiShelf* shelf = RevealSideShelf(toolbar);
  if (!shelf) return;
  const int32_t index = shelf->GetModel()->IndexOfType(blockType);
  if (index >= 0) {
    shelf->SetScrollOffset(shelf->ItemOffset(index), false);
  } else {
    PutPanel(shelf, factory);
  }
}

// The selected area ids of the monitored-area list in the shelf; false when there is no such
// list, it has no model, or nobody can tell.
bool SelectedAreas(uiShelf* shelf, std::vector<int32_t>* ids) {
  ids->clear();
  uiBlock* list = ShelfBlockOfType(shelf, kFeatureListBlock);
  const auto& selected = GetToolbarServices().selectedAreaIds;
  if (!list || !selected || !selected(list, ids)) return false;
  std::sort(ids->begin(), ids->end());
  ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  return true;
}

// Sends a delete request per selected area, as selected when the operator confirms.
void DeleteAreasConfirmed(uiWindow* window) {
  std::vector<int32_t> ids;
  if (!SelectedAreas(FindSideShelf(window), &ids)) return;
  for (int32_t id : ids) {
    if (!DeleteFeatureRequest(id)) ShowStandardToast(window, kDeleteFailedText);
  }
}

// The area of a selected id, when the store still has it as an area (not a group heading).
std::shared_ptr<Feature> StoredArea(int32_t id) {
  std::shared_ptr<Feature> area = OP::JsonFeatures::Instance().FindById(id);
  if (!area || area->id != id || id <= 0 || area->isGroupHead) return nullptr;
  return area;
}

}  // namespace

const char* CategoryCaption(int32_t category) {
  return kCategoryLooks[(category >= 1 && category <= 3) ? category - 1 : 0].caption;
}

int32_t CategoryIcon(int32_t category) {
  return kCategoryLooks[(category >= 1 && category <= 3) ? category - 1 : 0].icon;
}

namespace ToolbarAction {

void OpenSettings(uiView* toolbar) { PutPanel(RevealSideShelf(toolbar), GetToolbarServices().settings); }

void RefreshServerData() {
  RequestFeatures();
  RequestRules();
  RequestRuleMatches();
  RequestShipGroups();
}

void ToggleRuler() { SetRulerMode(!IsRulerMode()); }

void NextDisplayCategory(ToolbarItem* entry) {
  const ToolbarServices& services = GetToolbarServices();
  if (!services.displayCategory || !services.setDisplayCategory) return;
  const int32_t current = services.displayCategory();
  const int32_t next = (current >= 1 && current < 3) ? current + 1 : 1;
  services.setDisplayCategory(next);
  entry->SetIconId(CategoryIcon(next));
  entry->SetCaption(CategoryCaption(next));
}

void OpenShipSearch(uiView* toolbar) { PutPanel(RevealSideShelf(toolbar), GetToolbarServices().shipSearch); }

void DrawNewArea(uiView* toolbar) {
  uiWindow* window = toolbar ? toolbar->GetWindow() : nullptr;
  if (!window) return;
  AssistData& assist = GetAssistData();
  if (assist.finished) {
    ShowStandardToast(window, kDrawingSentText);
    return;
  }
  assist.points.clear();
  assist.finished = false;
  assist.drawing = true;
  assist.tool = AssistData::kArea;
  ShowStandardToast(window, kDrawAreaHintText);
}

void DeleteSelectedAreas(uiView* toolbar) {
  uiWindow* window = toolbar ? toolbar->GetWindow() : nullptr;
  std::vector<int32_t> ids;
  if (!SelectedAreas(FindSideShelf(window), &ids)) return;
  if (ids.empty()) {
    ShowStandardToast(window, kNothingToDeleteText);
    return;
  }
  if (const auto& confirm = GetToolbarServices().confirm) {
    confirm(window, kDeleteTitle, kDeleteQuestion, [window] { DeleteAreasConfirmed(window); });
  }
}

void OpenRuleForm(uiView* toolbar) {
  uiShelf* shelf = RevealSideShelf(toolbar);
  if (!shelf) return;
  if (!ShelfBlockOfType(shelf, kFeatureListBlock)) ReshowInfoBlock(shelf);
  std::vector<int32_t> ids;
  if (!SelectedAreas(shelf, &ids)) return;
  uiWindow* window = toolbar->GetWindow();
  if (ids.empty()) {
    ShowStandardToast(window, kSelectOneAreaText);
    return;
  }
  if (ids.size() > 1) return;
  // The list may still show an area that a poll has just removed from the store: no form then.
  std::shared_ptr<Feature> area = StoredArea(ids.front());
  const auto& open = GetToolbarServices().openRuleForm;
  if (area && open) open(window, area);
}

void OpenShipPlayback(uiView* toolbar) {
  OpenOnce(toolbar, kShipPlaybackBlock, GetToolbarServices().shipPlayback);
}

void OpenRegionPlayback(uiView* toolbar) {
  OpenOnce(toolbar, kRegionPlaybackBlock, GetToolbarServices().regionPlayback);
}

void OpenRegionStatistics(uiView* toolbar) {
  OpenOnce(toolbar, kRegionStatisticsBlock, GetToolbarServices().regionStatistics);
}

void OpenPilotPlans(uiView* toolbar) { PutPanel(RevealSideShelf(toolbar), GetToolbarServices().pilotPlans); }

void OpenWatchList(uiView* toolbar) { PutPanel(RevealSideShelf(toolbar), GetToolbarServices().watchList); }

void ShowShipFilter(uiView* toolbar) { ShowOrOpen(toolbar, kShipFilterBlock, GetToolbarServices().shipFilter); }

void OpenRegionSaver(uiView* toolbar) {
  uiWindow* window = toolbar ? toolbar->GetWindow() : nullptr;
  const ToolbarServices& services = GetToolbarServices();
  if (!window || !services.buildRegionSaver) return;
  if (uiView* open = window->FindView(kRegionSaverId)) {
    services.buildRegionSaver(open);
    return;
  }
  uiForm* form = services.makeRegionSaver ? services.makeRegionSaver() : nullptr;
  if (!form) return;
  window->ShowModeless(form, true);
  services.buildRegionSaver(form);
  window->Layout();
}

void ShowPlotList(uiView* toolbar) { ShowOrOpen(toolbar, kPlotListBlock, GetToolbarServices().plotList); }

}  // namespace ToolbarAction

}  // namespace Vantir::UI
