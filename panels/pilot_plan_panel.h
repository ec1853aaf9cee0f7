// UI::BkPilotPlan: the pilot plan side panel "业务船舶" (block type 20). It lists the plans of the
// current pilot-plan document, narrowed by a search text matched against each plan's Chinese name,
// dynamic and pilots; the list is filled when the panel is built and whenever the text changes,
// and refreshed from the feed at most every 11 s, and locates a picked ship on
// the chart: by its MMSI, or, for a plan without one, by the MMSI the ship cache holds for its call
// sign.
//
// UI thread only. The panel is owned by the side shelf. The call-sign lookup answers on a task
// worker; the answer is handed to the user-interface thread through the window's delayed calls and
// is dropped when the panel has gone in between.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/pilot_plan.h"
#include "panels/ship_locator.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

class PilotShipList;
class SearchEdit;

inline constexpr int32_t kPilotPlanBlockType = 20;
// Seconds that must have passed since the last refresh of any pilot plan panel.
inline constexpr int64_t kPilotRefreshSeconds = 10;

class BkPilotPlan : public uiBlock {
 public:
  BkPilotPlan();
  ~BkPilotPlan() override;

  int32_t TypeId() const override { return kPilotPlanBlockType; }
  float Height() const override;

  // Adds the title, the search box and the list, and fills the list.
  void Build();
  // The title bar's tick (once a second): the locate step, then the refresh when it is due.
  void RefreshTick();
  // True when no locate is pending or the ship has just been found.
  bool LocateTick();
  // Filters the list by the text at once.
  void OnFilterText(const std::string& text);
  void OnShipPicked(const PilotItem& item);
  // The call-sign lookup's answer (INT_MAX: not found), on the user-interface thread.
  void OnLookupResult(int32_t mmsi);

  PilotShipList* List() const { return list_; }
  SearchEdit* Box() const { return box_; }
  bool LocateDone() const { return locator_.Done(); }

 private:
  // What the lookup receiver (a worker) may reach: the panel while it lives, and its window.
  struct LookupLink;

  // Lists the plans of the current document that match the filter.
  void Refresh();

  PilotShipList* list_ = nullptr;
  SearchEdit* box_ = nullptr;
  ShipLocator locator_;
  std::shared_ptr<LookupLink> link_;
  bool ownsReceiver_ = false;
};

}  // namespace Vantir::UI
