// The settings panel: its block, title bar and page navigation.
#include "dialogs/settings_page.h"

#include "dialogs/settings_pages.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/trans_shelf.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/form_title.h"
#include "ui/lists/ui_info_block.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Shows settings pages one at a time under a title bar. PageRoot builds a page by its type, swaps
// it for the one shown and remembers the way back in two stacks that grow and shrink together.
// PushPage and PopPage both bring the stacks and PageTitle up to date first and then call Show,
// which derives the title bar from them. Settings wires this up: the back button calls PopPage,
// the close button hands over to the shelf.
constexpr Color kPanelFill{128, 128, 128, 208};
constexpr float kUnshelvedHeightMm = 100;
constexpr const char* kSettingsTitle = "设置";

}  // namespace

PageRoot::PageRoot() : uiGroup(kPageRootId) {}

PageRoot::~PageRoot() = default;

// The caller owns the new page until a group takes it, and has to handle null for an unknown type.
uiView* CreateSettingsPage(int32_t type) {
  switch (type) {
    case kSettingsMainPage:
      return BuildMainPage();
    case kSettingsShipPage:
      return BuildShipDisplayPage();
    default:
      return nullptr;
  }
}

void PageRoot::PushPage(int32_t type, const std::string& title) {
  uiPack* pack = GetPack();
  if (!pack) return;
  uiView* page = CreateSettingsPage(type);
  if (!page) return;
  // The page is already built here but has no owner yet, so refusing it means deleting it.
  if (ChildCount() >= 2) {
    delete page;
    return;
  }
  // The first push finds no child and stacks nothing. Pushing page 2 over the main page leaves
  // PageStack {1} and TitleStack {"设置"}. The id is read before RemoveView because the page is gone
  // afterwards.
  if (ChildCount() == 1) {
    uiView* shown = ChildAt(0);
    PageStack.push_back(shown->Id());
    pack->RemoveView(shown->Id(), true);
    TitleStack.push_back(PageTitle);
  }
  PageTitle = title;
  Show(page);
}

void PageRoot::PopPage() {
  uiPack* pack = GetPack();
  if (!pack || PageStack.empty() || ChildCount() != 1) return;
  const int32_t type = PageStack.back();
  PageStack.pop_back();
  std::string title = TitleStack.empty() ? std::string() : TitleStack.back();
  if (!TitleStack.empty()) TitleStack.pop_back();
  uiView* page = CreateSettingsPage(type);
  if (!page) return;
  pack->RemoveView(ChildAt(0)->Id(), true);
  PageTitle = std::move(title);
  Show(page);
}

void PageRoot::Show(uiView* page) {
  uiPack* pack = GetPack();
  // The title bar may be absent: the first push from the Settings constructor comes before it is
  // added, and the constructor sets the text itself.
  if (auto* title = dynamic_cast<FormTitle*>(pack->FindView(kFormTitleId))) {
    title->ShowBack = !PageStack.empty();
    title->Text = PageTitle;
    title->CreateButtons();
  }
  const int32_t self = Id();
  page->SetXAnchor1(PointAnchor(0, LayoutRef(self, 0)));
  page->SetXAnchor2(PointAnchor(1, LayoutRef(self, 1)));
  page->SetYAnchor1(PointAnchor(0, LayoutRef(self, 0)));
  page->SetYAnchor2(PointAnchor(1, LayoutRef(self, 1)));
  // A page the group does not accept still belongs to this function.
  if (!AddChild(page)) {
    delete page;
    return;
  }
  pack->Layout();
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

Settings::Settings() {
  uiPack& pack = Pack();
  PageRoot = new UI::PageRoot;
  PageRoot->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  PageRoot->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  PageRoot->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  PageRoot->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // PushPage does nothing outside a pack, so the page root has to be added before the first page
  // is pushed.
  pack.AddView(PageRoot);
  PageRoot->PushPage(kSettingsMainPage, kSettingsTitle);

  pack.Root()->onDraw = [](uiView* v, Canvas* canvas) {
    const RectF f = v->Frame();
    if (f.Width() <= 0 || f.Height() <= 0) return;
    canvas->SetFillColor(kPanelFill);
    canvas->DrawRect(f, Canvas::DrawMode::kFill);
  };

  auto* title = new FormTitle;
  title->Text = kSettingsTitle;
  title->ShowClose = true;
  pack.AddView(title);
  title->OnClose = [this] {
    // Puts the remembered panel back, which deletes this one: nothing of it is touched afterwards.
    if (uiShelf* shelf = GetShelf()) ReshowInfoBlock(shelf);
  };
  title->CreateButtons();
  UI::PageRoot* pages = PageRoot;
  title->OnBack = [pages] { pages->PopPage(); };
}

Settings::~Settings() = default;

int32_t Settings::TypeId() const { return kSettingsBlock; }

// The result is in pixels: without a shelf, 100 mm at 0.25 mm per pixel gives 400. A negative
// panel height counts as 0, and a shelf of another kind gives its own frame height.
float Settings::Height() const {
  uiShelf* shelf = GetShelf();
  if (!shelf) return kUnshelvedHeightMm / GetPixelSizeMm();
  if (auto* side = dynamic_cast<TransShelf*>(shelf)) return side->PanelHeight() < 0 ? 0 : float(side->PanelHeight());
  return shelf->Frame().Height();
}

}  // namespace Vantir::UI
