// The pilot plan panel: its refresh from the feed, the filter, picks and the call-sign lookup.
#include "panels/pilot_plan_panel.h"

#include <climits>
#include <mutex>

#include "ais/ship_static_lookup.h"
#include "app/app_facade.h"
#include "net/pilot_plan_feed.h"
#include "panels/pilot_ship_list.h"
#include "panels/search_edit.h"
#include "panels/shelf_panel.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Both shared by every pilot plan panel of the program.
int32_t& PlanLocateAttempts() {
  static int32_t attempts = 0;
  return attempts;
}
int64_t& LastRefreshSeconds() {
  static int64_t seconds = 0;
  return seconds;
}

}  // namespace

struct BkPilotPlan::LookupLink {
  std::mutex mutex;
  BkPilotPlan* panel = nullptr;
  uiWindow* window = nullptr;
};

BkPilotPlan::BkPilotPlan() : locator_(PlanLocateAttempts(), true), link_(std::make_shared<LookupLink>()) {
  link_->panel = this;
  if (!HasCallSignLookupReceiver()) {
    std::weak_ptr<LookupLink> weak = link_;
    SetCallSignLookupReceiver([weak](int32_t mmsi) {
      std::shared_ptr<LookupLink> link = weak.lock();
      if (!link) return;
      // A task worker: the answer waits in the window's delayed calls for the user-interface thread.
      std::lock_guard<std::mutex> lock(link->mutex);
      if (!link->window) return;
      link->window->PostDelayed(
          [link, mmsi] {
            BkPilotPlan* panel;
            {
              std::lock_guard<std::mutex> held(link->mutex);
              panel = link->panel;
            }
            if (panel) panel->OnLookupResult(mmsi);
          },
          0);
    });
    ownsReceiver_ = true;
  }
}

BkPilotPlan::~BkPilotPlan() {
  if (ownsReceiver_) SetCallSignLookupReceiver(nullptr);
  std::lock_guard<std::mutex> lock(link_->mutex);
  link_->panel = nullptr;
  link_->window = nullptr;
}

float BkPilotPlan::Height() const { return PanelHeightIn(*this, 0); }

void BkPilotPlan::Build() {
  if (list_) return;
  FormTitle* title = AddPanelTitle(*this, "业务船舶");
  title->tickInterval = kLocateIntervalMs;
  title->onTick = [this](uiView*) { RefreshTick(); };

  box_ = new SearchEdit("输入船名/动态/引航员查询");
  box_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  box_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  box_->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  box_->SetYSize(SizeAnchor(LayoutLength::Mm(kSearchEditHeightMm)));
  box_->onSearch = [this](const std::string& text) { OnFilterText(text); };
  Pack().AddView(box_);
  box_->Build();
  typingField = box_->Edit();  // typing goes into the box as soon as the panel opens

  list_ = new PilotShipList;
  list_->onPick = [this](PilotItem item) { OnShipPicked(item); };
  AddPanelList(*this, list_, kSearchEditId);
  // A panel opened between two periodic refreshes shows the current plans at once.
  Refresh();
}

void BkPilotPlan::RefreshTick() {
  LocateTick();
  uiWindow* window = Pack().Window();
  if (!window) return;
  // The window's clock: the program's wall clock, a test's own clock in tests. A clock that went
  // back makes a refresh due as well.
  const int64_t now = window->NowMs() / 1000;
  int64_t& last = LastRefreshSeconds();
  if (now - last <= kPilotRefreshSeconds && now >= last) return;
  Refresh();
  last = now;
}

void BkPilotPlan::Refresh() {
  if (!list_) return;
  const PilotPlanSpace snapshot = GetPilotPlanSnapshot();
  list_->Model().SetItems(snapshot.items);
  list_->Reload();
}

bool BkPilotPlan::LocateTick() {
  const ShipLocator::Step step = locator_.Tick(Pack().Root());
  return step == ShipLocator::Step::kIdle || step == ShipLocator::Step::kFound;
}

void BkPilotPlan::OnFilterText(const std::string& text) {
  if (!list_) return;
  list_->Model().SetFilter(text);
  // The operator sees the effect of each keystroke, not at the next periodic refresh.
  Refresh();
}

void BkPilotPlan::OnShipPicked(const PilotItem& item) {
  if (item.mmsi == INT_MAX) {
    {
      std::lock_guard<std::mutex> lock(link_->mutex);
      link_->window = Pack().Window();
    }
    LookupMmsiByCallSign(item.callSign);
    return;
  }
  locator_.Start();
  FocusShip(item.mmsi);
}

void BkPilotPlan::OnLookupResult(int32_t mmsi) {
  if (mmsi == INT_MAX) {
    if (uiWindow* w = Pack().Window()) ShowStandardToast(w, kLocateFailedText);
    return;
  }
  locator_.Start();
  FocusShip(mmsi);
}

}  // namespace Vantir::UI
