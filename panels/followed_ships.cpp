// The followed-ships panel: layout, picking and locating a ship, deleting and clearing.
#include "panels/followed_ships.h"

#include <utility>

#include "app/app_facade.h"
#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "panels/followed_ships_store.h"
#include "panels/ship_list.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/forms/confirm_form.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/side_panel.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_info_block.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

constexpr float kDefaultHeightMm = 80;
constexpr float kFollowedShipsButtonHeightMm = 8;
constexpr float kFollowedShipsButtonTextScale = 0.4f;
constexpr int32_t kDeleteButtonId = 1;
constexpr int32_t kClearButtonId = 2;
constexpr Color kFollowedShipsPanelFill{128, 128, 128, 208};
constexpr Color kFollowedShipsButtonText{255, 255, 255, 232};
constexpr Color kButtonBack{80, 73, 119, 232};
constexpr Color kConfirmMask{0, 0, 0, 80};

constexpr const char* kFollowedShipsTitle = "船舶关注";
constexpr const char* kDeleteText = "删除";
constexpr const char* kClearText = "清除";
constexpr const char* kDeleteTitle = "删除船舶";
constexpr const char* kDeleteQuestion = "确定要删除选中的船舶吗";
constexpr const char* kClearTitle = "清空船舶";
constexpr const char* kClearQuestion = "确定要清空船舶列表吗？";

void FillPanel(uiView* view, Canvas* canvas) {
  const RectF& f = view->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  canvas->SetFillColor(kFollowedShipsPanelFill);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
}

// from and to are fractions of the panel's width: 0 to 0.5 and 0.5 to 1 put two buttons side by
// side. The bottom edge is tied to the panel's bottom, so the buttons stay there at any shelf
// height.
TextView* MakeButton(int32_t id, const char* text, float from, float to) {
  auto* b = new TextView(id);
  b->Text = text;
  b->TextScale = kFollowedShipsButtonTextScale;
  b->TextColor = kFollowedShipsButtonText;
  b->BackColor = kButtonBack;
  b->HoverColor = ChromeColor::buttonHover;
  b->PressedColor = ChromeColor::buttonPressed;
  b->onDoubleClick = [](uiView*, float, float) {};
  b->SetXAnchor1(PointAnchor(0, LayoutRef(0, from)));
  b->SetXAnchor2(PointAnchor(1, LayoutRef(0, to)));
  b->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  b->SetYSize(SizeAnchor(LayoutLength::Mm(kFollowedShipsButtonHeightMm)));
  return b;
}

}  // namespace

BkWatchList::BkWatchList() { Build(); }

BkWatchList::~BkWatchList() = default;

float BkWatchList::Height() const {
  if (const uiShelf* shelf = GetShelf()) return shelf->Frame().Height();
  // Converts millimetres to pixels: at 0.25 mm per pixel, 80 mm give 320.
  return kDefaultHeightMm / GetPixelSizeMm();
}

void BkWatchList::Build() {
  Pack().Root()->onDraw = FillPanel;

  auto* title = AddClosableTitle(Pack(), kFollowedShipsTitle, [this] { Close(); });
  // The title bar's tick is the panel's timer for the locate retries. It keeps running when no
  // ship is being sought, and LocateTick then has nothing to do.
  title->tickInterval = kLocateIntervalMs;
  title->onTick = [this](uiView*) { LocateTick(); };

  TextView* remove = MakeButton(kDeleteButtonId, kDeleteText, 0, 0.5f);
  remove->onClick = [this](uiView*, float, float) { ConfirmDelete(); };
  Pack().AddView(remove);
  TextView* clear = MakeButton(kClearButtonId, kClearText, 0.5f, 1);
  clear->onClick = [this](uiView*, float, float) { ConfirmClear(); };
  Pack().AddView(clear);

  shipList_ = new uiShipList(kWatchListShipListId);
  shipList_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  shipList_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // The list fills the space between the title's bottom and the delete button's top, both found by
  // view id, so changing either id moves the list's edges.
  shipList_->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  shipList_->SetYAnchor2(PointAnchor(1, LayoutRef(kDeleteButtonId, 0)));
  Pack().AddView(shipList_);
  shipList_->Model().Ships = FollowedShips();
  shipList_->OnShipClicked = [this](const TargetShip& ship) { OnShipPicked(ship); };
}

// The focus has to be set first, since CenterOnFocusedShip takes no ship and works on the focused
// one.
void BkWatchList::OnShipPicked(const TargetShip& ship) {
  FocusShip(ship.Mmsi);
  if (CenterOnFocusedShip()) return;
  // A new locate starts its own count of attempts.
  locateAttempts_ = 0;
  locator_.Start();
}

void BkWatchList::LocateTick() {
  if (locator_.Tick(Pack().Root()) != ShipLocator::Step::kFound) return;
  if (CCorvaneDlg* dialog = GetMainDialog()) OpenShipInfo(*dialog);
}

void BkWatchList::ConfirmDelete() { AskConfirmation(kDeleteTitle, kDeleteQuestion, &BkWatchList::DeleteSelected); }

void BkWatchList::ConfirmClear() { AskConfirmation(kClearTitle, kClearQuestion, &BkWatchList::ClearAll); }

// Both buttons share this form and differ in texts and in the member function run on OK. Outside a
// shelf or without a window the request is dropped without a question.
void BkWatchList::AskConfirmation(const char* title, const char* message, void (BkWatchList::*action)()) {
  uiWindow* window = Pack().Window();
  if (!GetShelf() || !window) return;
  auto* form = new ConfirmForm(false);
  form->SetTitle(title);
  form->SetMessage(message);
  // The panel may be gone by the time the operator answers.
  form->OnOk = [this, alive = std::weak_ptr<int>(liveness_), action] {
    if (alive.lock()) (this->*action)();
  };
  // A form the window did not take still belongs to this function.
  if (!window->PushForm(form, kConfirmMask, false)) delete form;
}

// Works on the selection at the moment of the answer, not of the question. With ships 1, 2 and 3
// and only 2 selected, 1 and 3 stay. The selection is cleared after the erase, which reads it.
void BkWatchList::DeleteSelected() {
  ShipListModel& model = shipList_->Model();
  std::erase_if(model.Ships, [&model](const TargetShip& s) { return model.SelectedMmsis.count(s.Mmsi) > 0; });
  model.SelectedMmsis.clear();
  StoreModelShips();
}

void BkWatchList::ClearAll() {
  ShipListModel& model = shipList_->Model();
  model.Ships.clear();
  // The selection is kept by MMSI, apart from the ships, so a leftover entry would show a ship as
  // selected when it is followed again.
  model.SelectedMmsis.clear();
  StoreModelShips();
}

// Replaces the whole shared list with the model's copy. A ship added to FollowedShips elsewhere
// must therefore reach the model through RefreshWatchListIn first, or the next deletion drops it.
// The shared list is updated before SaveShipFocus, which is handed no list.
void BkWatchList::StoreModelShips() {
  shipList_->Reload();
  FollowedShips() = shipList_->Model().Ships;
  SaveShipFocus();
}

void BkWatchList::Close() { ReshowInfoBlockLater(this, liveness_); }

// When the shelf shows another kind of block, the cast gives null and nothing happens; a panel
// built later copies FollowedShips itself.
void RefreshWatchListIn(uiWindow* window) {
  auto* panel = dynamic_cast<BkWatchList*>(ShelfBlockOfType(FindSideShelf(window), kWatchListBlockType));
  if (!panel || !panel->ShipList()) return;
  panel->ShipList()->Model().Ships = FollowedShips();
  panel->ShipList()->Reload();
}

}  // namespace Vantir::UI
