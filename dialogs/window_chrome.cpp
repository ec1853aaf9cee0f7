// Placement of the title bar, the main toolbar, the side shelf and the status bar in the root window.
#include "dialogs/window_chrome.h"

#include <climits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/root_parts.h"
#include "dialogs/app_title.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/toolbar_shelf.h"
#include "dialogs/trans_shelf.h"
#include "render/canvas/canvas.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Records the shelf's height for the panels that fill it, and lays them out again when it changed.
void FollowHeight(TransShelf* shelf) {
  shelf->onLayout = [shelf, layout = shelf->onLayout](uiView* v) {
    if (layout) layout(v);
    const int32_t height = static_cast<int32_t>(v->Frame().Height());
    if (height == shelf->PanelHeight()) return;
    shelf->SetPanelHeight(height);
    shelf->Reload();
  };
}

void AddFeatureList(TransShelf* shelf) {
  const PanelFactory& factory = GetToolbarServices().featureList;
  uiBlock* list = factory ? factory() : nullptr;
  if (!list) return;
  if (!shelf->GetModel()->Append(list)) {
    delete list;
    return;
  }
  list->SetDragAxes(uiView::kAxisVertical);
  shelf->Reload();
}

// The entry draws its freshly asked caption, on the alert colour when it is an alert, or nothing
// when the item is blank.
void FollowCaption(ToolbarItem* entry, int32_t item, uiWindow& root, const StatusCaptionFn& caption) {
  uiView* view = entry->View();
  view->onDraw = [entry, item, &root, caption, draw = view->onDraw](uiView* v, Canvas* canvas) {
    std::string text;
    bool alert = false;
    if (!caption || !caption(item, root, &text, &alert)) return;
    entry->SetCaption(std::move(text));
    const RectF r = v->Frame();
    if (alert && r.Width() > 0 && r.Height() > 0) {
      canvas->SetFillColor(UiPalette::red);
      canvas->DrawRect(r, Canvas::DrawMode::kFill);
    }
    if (draw) draw(v, canvas);
  };
}

// Asks for every caption once per check period and invalidates the window when any of them (or
// its blankness, or whether it is an alert) differs from the last check's.
void RedrawOnCaptionChange(ToolbarShelf* bar, uiWindow& root, StatusCaptionFn caption) {
  using Shown = std::optional<std::pair<std::string, bool>>;  // caption and alert; none when blank
  struct Asked {
    std::vector<Shown> captions = std::vector<Shown>(kStatusItemCount);
    int64_t lastMs = INT64_MIN;
  };
  auto asked = std::make_shared<Asked>();
  bar->onTick = [asked, &root, caption = std::move(caption), base = bar->onTick](uiView* v) {
    if (base) base(v);
    const int64_t now = root.NowMs();
    if (!caption || (asked->lastMs != INT64_MIN && now - asked->lastMs < kStatusCheckMs)) return;
    asked->lastMs = now;
    bool changed = false;
    for (int32_t item = 0; item < kStatusItemCount; ++item) {
      std::string text;
      bool alert = false;
      Shown fresh;
      if (caption(item, root, &text, &alert)) fresh.emplace(std::move(text), alert);
      if (fresh != asked->captions[size_t(item)]) {
        asked->captions[size_t(item)] = std::move(fresh);
        changed = true;
      }
    }
    if (changed) root.Invalidate();
  };
}

}  // namespace

AppTitle* AddAppTitle(uiWindow& root) {
  auto* title = new AppTitle();
  if (!root.AddView(title)) return nullptr;
  title->Build();
  return title;
}

ToolbarShelf* AddMainToolbar(uiWindow& root) {
  auto* toolbar = new ToolbarShelf(kMainToolbarId);
  toolbar->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  toolbar->SetXAnchor2(PointAnchor(1, LayoutRef(kTitleBarId, 0)));
  toolbar->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  toolbar->SetYAnchor2(PointAnchor(1, LayoutRef(kTitleBarId, 1)));
  if (!root.AddView(toolbar)) return nullptr;
  toolbar->Build();
  return toolbar;
}

TransShelf* AddSideShelf(uiWindow& root) {
  auto* shelf = new TransShelf(kSideShelfId);
  shelf->orientation = uiList::kVertical;
  shelf->SetXAnchor1(PointAnchor(0, LayoutRef(kTitleBarId, 0)));
  shelf->SetXAnchor2(PointAnchor(1, LayoutRef(kTitleBarId, 1)));
  shelf->SetYAnchor1(PointAnchor(0, LayoutRef(kTitleBarId, 1)));
  shelf->SetYAnchor2(PointAnchor(1, LayoutRef(kStatusBarId, 0)));
  shelf->SetBackgroundVisible(true);
  shelf->head = std::make_shared<uiHeadTail>();
  shelf->tail = std::make_shared<uiHeadTail>();
  // A panel dragged out of the shelf is closed; it goes once the drag has ended.
  shelf->onDroppedOut = [&root](uiBlock* block) { root.PostDelayed([block] { delete block; }, 0); };
  FollowHeight(shelf);
  if (!root.Root()->AddChild(shelf)) {
    delete shelf;
    return nullptr;
  }
  shelf->EnableDragReorder(&root, true);
  AddFeatureList(shelf);
  return shelf;
}

ToolbarShelf* AddStatusBar(uiWindow& root, StatusCaptionFn caption) {
  auto* bar = new ToolbarShelf(kStatusBarId);
  bar->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  bar->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  bar->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  bar->SetYSize(SizeAnchor(LayoutLength::Mm(kStatusBarMm)));
  bar->onDrawBelow = [](uiList* list, Canvas* canvas) {
    const RectF r = list->Frame();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    canvas->SetFillColor(ChromeColor::titleBar);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  };
  if (!root.AddView(bar)) return nullptr;
  for (int32_t item = 0; item < kStatusItemCount; ++item) {
    auto* entry = new ToolbarItem(kTextItem, "", kNoTextIcon);
    entry->SetAutoSize(true);
    entry->SetAction([] {});
    FollowCaption(entry, item, root, caption);
    if (!bar->GetModel()->Append(entry)) delete entry;
  }
  bar->Reload();
  RedrawOnCaptionChange(bar, root, std::move(caption));
  return bar;
}

}  // namespace Vantir::UI
