// Toolbars and the entries of the main toolbar.
#include "dialogs/toolbar_shelf.h"

#include <memory>

#include "dialogs/toolbar_actions.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "render/canvas/canvas.h"
#include "render/overlays/ruler.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

// Builds the main toolbar from a table. Build walks the rows in order, makes a separator, the
// display-category entry or a captioned icon for each, appends it to the shelf's model and reloads
// once at the end. Table actions receive the shelf itself as the toolbar, while the category
// action receives its entry, whose icon and caption it changes. The ruler entry takes its active
// state from the ruler mode whenever it is drawn, not from its clicks.
constexpr float kNarrowMm = ToolbarShelf::kNarrowEntryMm;
constexpr float kWideMm = ToolbarShelf::kWideEntryMm;
constexpr float kSeparatorMm = 2;

// One entry of the main toolbar: an icon and caption with its action, or a separator.
struct EntrySpec {
  const char* caption;  // null: separator
  int32_t icon;
  float lengthMm;
  // Null for separators and for the category row, whose action MakeCategoryEntry sets.
  void (*action)(uiView* toolbar);
};

void OpenSettings(uiView* t) { ToolbarAction::OpenSettings(t); }
void Refresh(uiView*) { ToolbarAction::RefreshServerData(); }
// Build also compares a row's action with this function to find the ruler entry, so the ruler row
// must keep pointing here.
void Ruler(uiView*) { ToolbarAction::ToggleRuler(); }

// The display-category entry is made apart: its caption, icon and action depend on the category.
constexpr int32_t kCategoryEntry = -1;

// Row order is the order on the bar, and separators count in model indexes: "船舶" is at 6. The
// category row needs its empty caption, because a null one would make it a separator.
const EntrySpec kEntries[] = {
    {"设置", 136, kNarrowMm, OpenSettings},
    {"刷新", 150, kNarrowMm, Refresh},
    {"量尺", 185, kNarrowMm, Ruler},
    {nullptr, 0, kSeparatorMm, nullptr},
    {"", kCategoryEntry, kNarrowMm, nullptr},
    {nullptr, 0, kSeparatorMm, nullptr},
    {"船舶", 143, kNarrowMm, ToolbarAction::OpenShipSearch},
    {"添加监控", 144, kWideMm, ToolbarAction::DrawNewArea},
    {"删除", 135, kNarrowMm, ToolbarAction::DeleteSelectedAreas},
    {"监控设置", 153, kWideMm, ToolbarAction::OpenRuleForm},
    {"历史回放", 178, kWideMm, ToolbarAction::OpenShipPlayback},
    {"区域回放", 179, kWideMm, ToolbarAction::OpenRegionPlayback},
    {"区域统计", 153, kWideMm, ToolbarAction::OpenRegionStatistics},
    {nullptr, 0, kSeparatorMm, nullptr},
    {"业务船舶", 176, kWideMm, ToolbarAction::OpenPilotPlans},
    {"关注船舶", 180, kWideMm, ToolbarAction::OpenWatchList},
    {"船舶过滤", 182, kWideMm, ToolbarAction::ShowShipFilter},
    {"关注区域", 183, kWideMm, ToolbarAction::OpenRegionSaver},
    {nullptr, 0, kSeparatorMm, nullptr},
    {"标绘", 181, kNarrowMm, ToolbarAction::ShowPlotList},
};

ToolbarItem* MakeCategoryEntry() {
  const auto& category = GetToolbarServices().displayCategory;
  // Without a registered service the entry starts as category 1. The category is read once here,
  // so the service has to be registered before Build for the entry to start with the chart's real
  // category.
  const int32_t current = category ? category() : 1;
  auto* entry = new ToolbarItem(kIconCaptionItem, CategoryCaption(current), CategoryIcon(current));
  entry->SetAction([entry] { ToolbarAction::NextDisplayCategory(entry); });
  return entry;
}

// The ruler entry looks pressed exactly while the ruler is on, however it was switched.
void FollowRulerMode(ToolbarItem* entry) {
  uiView* view = entry->View();
  // The earlier handler is copied into the new one and called from it; replacing it outright would
  // leave the entry undrawn.
  view->onDraw = [entry, draw = view->onDraw](uiView* v, Canvas* canvas) {
    if (draw) draw(v, canvas);
    entry->SetActive(IsRulerMode());
  };
}

}  // namespace

ToolbarShelf::ToolbarShelf(int32_t id) : uiShelf(id) {
  orientation = kHorizontal;
  onDrawBelow = [](uiList* list, Canvas* canvas) {
    const RectF r = list->Frame();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    canvas->SetFillColor(ChromeColor::shelfBack);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  };
  onClick = [](uiView*, float, float) {};
  head = std::make_shared<uiHeadTail>();
  tail = std::make_shared<uiHeadTail>();
}

void ToolbarShelf::Build() {
  for (const EntrySpec& spec : kEntries) {
    ToolbarItem* entry = nullptr;
    if (!spec.caption) {
      entry = new ToolbarItem(kSeparatorItem, "", kNoSeparatorIcon);
    } else if (spec.icon == kCategoryEntry) {
      entry = MakeCategoryEntry();
    } else {
      entry = new ToolbarItem(kIconCaptionItem, spec.caption, spec.icon);
      // The shelf is captured by pointer, which holds because its model owns the entries.
      if (spec.action) entry->SetAction([this, action = spec.action] { action(this); });
      if (spec.action == Ruler) FollowRulerMode(entry);
    }
    entry->SetLength(spec.lengthMm);
    // A successful append hands the entry to the model; a refused one still belongs to this loop
    // and is deleted here.
    if (!GetModel()->Append(entry)) delete entry;
  }
  Reload();
}

ToolbarItem* ToolbarShelf::ItemAt(int32_t index) const {
  // The cast gives null for another kind of block and passes a null block through.
  return dynamic_cast<ToolbarItem*>(GetModel()->BlockAt(index));
}

}  // namespace Vantir::UI
