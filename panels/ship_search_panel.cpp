// The ship search panel: layout, the refresh on the position service's answer, the de-duplicated
// result cards, picks with the history, and the locate attempts.
#include "panels/ship_search_panel.h"

#include <algorithm>

#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "panels/search_edit.h"
#include "panels/search_item_view.h"
#include "panels/shelf_panel.h"
#include "render/canvas/canvas.h"
#include "services/search_task.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_title.h"
#include "ui/lists/ui_view_list.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Turns a typed search into result cards and a picked card into a ship located on the chart. The
// box's tick polls for the position service's answer and starts the queries; their replies come
// back one by one through AddResults, which swaps the old rows for new cards. repliesDue_ and
// rowsOutgoing_ carry the state between replies, and spares_ holds the removed cards so that
// ResultCard can use them again. Picks of both kinds start the locator, which the title's tick
// then drives until it reports the ship found.
constexpr float kShipSearchPanelFallbackHeightMm = 80;
constexpr Color kShipSearchPanelPanelBack{128, 128, 128, 208};
constexpr const char* kNoName = "---";

// Shared by every ship search panel, as a pick in one continues the count of another.
int32_t& SearchLocateAttempts() {
  static int32_t attempts = 0;
  return attempts;
}

// Does nothing while there is no main dialog, so the default handler can be installed before one
// exists.
void OpenProgramShipInfo() {
  if (CCorvaneDlg* dialog = GetMainDialog()) OpenShipInfo(*dialog);
}

}  // namespace

AIS::AIS() : openShipInfo(OpenProgramShipInfo), locator_(SearchLocateAttempts(), false) {
  for (int kind = 0; kind < kQueryKinds; ++kind) {
    tasks_[static_cast<size_t>(kind)] = std::make_unique<OP::SearchTask>();
    tasks_[static_cast<size_t>(kind)]->SetCallback([this](std::vector<OP::SearchItem>* items) {
      // A null list goes on as an empty one, so that the reply still counts down repliesDue_.
      AddResults(items ? *items : std::vector<OP::SearchItem>{});
    });
  }
  Build();
}

// The tasks go first: a reply still on its way then finds no task and is dropped.
AIS::~AIS() {
  for (auto& task : tasks_) task.reset();
  // list_ is still alive here, as the views are destroyed only after this body; it takes the spare
  // cards over for deletion.
  DropSpares();
}

float AIS::Height() const { return PanelHeightIn(*this, kShipSearchPanelFallbackHeightMm); }

void AIS::Build() {
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    const RectF& r = v->Frame();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    canvas->SetFillColor(kShipSearchPanelPanelBack);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  };
  FormTitle* title = AddPanelTitle(*this, "搜索船舶");
  title->tickInterval = kLocateIntervalMs;
  // The title's tick serves as the locate timer, so attempts follow one another at
  // kLocateIntervalMs.
  title->onTick = [this](uiView*) { LocateTick(); };

  box_ = new SearchEdit;
  box_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  box_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // The box spans the panel's width, with its top on the title's lower edge.
  box_->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  box_->SetYSize(SizeAnchor(LayoutLength::Mm(kSearchEditHeightMm)));
  box_->onTick = [this](uiView*) { RefreshResults(); };
  box_->onHistoryPicked = [this](const OP::SearchItem& item) { OnHistoryPicked(item); };
  Pack().AddView(box_);
  box_->Build();
  typingField = box_->Edit();  // typing goes into the box as soon as the panel opens

  list_ = new uiViewList(kSearchResultListId);
  AddPanelList(*this, list_, kSearchEditId);
  // The box needs its list before ShowHistory, since the history is shown in that same list.
  box_->SetResultList(list_);
  box_->ShowHistory();
}

// A search starts only when an update was taken, there is text, the history is not showing and the
// list is in the pack. The old rows are left in place; only the bookkeeping is reset.
void AIS::RefreshResults() {
  if (!TakePositionServiceUpdate()) return;
  const std::string text = ShipSearchText();
  if (text.empty() || box_->HistoryShown()) return;
  if (!Pack().FindView(kSearchResultListId)) return;
  shownShips_.clear();
  rowsOutgoing_ = true;
  // Starts again at four even if replies of the previous refresh are outstanding, because the
  // tasks drop those. Set before the first Query, so that a reply finds the count ready.
  repliesDue_ = kQueryKinds;
  ++refreshes_;
  for (int kind = 0; kind < kQueryKinds; ++kind) tasks_[static_cast<size_t>(kind)]->Query(kind, text);
}

void AIS::AddResults(const std::vector<OP::SearchItem>& items) {
  // Counts 4, 3, 2, 1, 0 over a refresh; the clamp keeps a surplus reply from making it negative.
  repliesDue_ = std::max(0, repliesDue_ - 1);
  const bool lastReply = repliesDue_ == 0;
  // Back in the history meanwhile: the search's replies no longer belong in the list.
  if (box_->HistoryShown()) rowsOutgoing_ = false;
  // An empty reply touches the list only when it is the last one and the old rows still stand.
  // Replies of 0, 3, 0 and 2 ships: the first changes nothing, the second retires the old rows and
  // adds its cards, the third changes nothing, the fourth appends. With four empty replies the
  // fourth clears the list.
  const bool listed = !box_->HistoryShown() && (!items.empty() || (lastReply && rowsOutgoing_));
  if (listed) {
    if (rowsOutgoing_) RetireRows();
    for (const OP::SearchItem& item : items) {
      // The placeholder serves only the comparison; the card gets the item unchanged.
      const std::string name = item.name.empty() ? kNoName : item.name;
      auto [it, fresh] = shownShips_.emplace(item.mmsi, name);
      if (!fresh && it->second == name) continue;
      AppendListRow(list_, ResultCard(item), kSearchCardSlotMm, kSearchCardGapMm);
    }
    list_->Reload();
  }
  // Spares are kept until now because any later reply of the refresh may still claim one.
  if (lastReply) DropSpares();
}

void AIS::RetireRows() {
  rowsOutgoing_ = false;
  // Spares can be left over from a refresh that was overtaken before its last reply. They must go
  // to the list first, or the assignment below would lose the only pointers to them.
  DropSpares();
  spares_ = list_->TakeItems();
}

SearchItemView* AIS::ResultCard(const OP::SearchItem& item) {
  const std::string highlight = ShipSearchText();
  // The rows taken out are plain uiView pointers, so one that is no SearchItemView is passed over.
  // The highlight is compared as well, since a card made for another text would mark the wrong
  // letters.
  const auto same = std::find_if(spares_.begin(), spares_.end(), [&](uiView* v) {
    const auto* spare = dynamic_cast<SearchItemView*>(v);
    return spare && spare->Item() == item && spare->Highlight() == highlight;
  });
  SearchItemView* card = nullptr;
  if (same != spares_.end()) {
    card = static_cast<SearchItemView*>(*same);
    // Leaves spares_ as the card returns to the list; otherwise DropSpares would have it deleted
    // while shown.
    spares_.erase(same);
  } else {
    card = new SearchItemView(item);
  }
  // Set on reused cards too, replacing whatever handler they carried.
  card->OnItemClicked = [this](OP::SearchItem picked) { OnResultPicked(picked); };
  return card;
}

void AIS::DropSpares() {
  if (spares_.empty()) return;
  list_->ReloadLater(std::move(spares_));
  // A moved-from vector has no guaranteed content; clearing it makes sure no card is handed over
  // twice.
  spares_.clear();
}

void AIS::OnResultPicked(const OP::SearchItem& item) {
  FocusShip(item.mmsi);
  // Only a pick from search results enters the history, and it is stored only when
  // AddSearchHistory reports a change.
  if (Pack().FindView(kSearchEditId) && !box_->HistoryShown()) {
    if (AddSearchHistory(GetAppConfig().searchHistory, item)) StoreSearchHistory();
  }
  locator_.Start();
  if (uiWindow* w = Pack().Window()) w->HideToast();
}

void AIS::OnHistoryPicked(const OP::SearchItem& item) {
  FocusShip(item.mmsi);
  locator_.Start();
}

void AIS::LocateTick() {
  // Calling an empty std::function throws, hence the second test; the attempt itself is made
  // either way.
  if (locator_.Tick(Pack().Root()) == ShipLocator::Step::kFound && openShipInfo) openShipInfo();
}

}  // namespace Vantir::UI
