// The followed-ships side panel (block type 12, "船舶关注"): the ships the operator follows in a
// ship list, with "删除" (the selected ships, after confirmation) and "清除" (all of them, after
// confirmation) below it. A click on a ship focuses it and centres the chart on it; when the ship
// cannot be centred yet (no position known), the title bar's tick retries once a second, telling
// "定位查找中" at the first failure and giving up with "定位失败" after three more. Ships are added
// by the ship information form, which refreshes this panel through RefreshWatchListIn.
//
// The panel works on a copy of FollowedShips in its list model and writes the copy back, and
// stores it, after each change. UI thread only; the side shelf owns the panel, the panel's pack
// its views.
#pragma once

#include <cstdint>
#include <memory>

#include "panels/ship_locator.h"
#include "services/polled_tables.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {
class uiWindow;
}

namespace Vantir::UI {

class uiShipList;

inline constexpr int32_t kWatchListBlockType = 12;
inline constexpr int32_t kWatchListShipListId = 315;

class BkWatchList : public uiBlock {
 public:
  BkWatchList();
  ~BkWatchList() override;

  int32_t TypeId() const override { return kWatchListBlockType; }
  // The shelf's height; 80 mm outside a shelf.
  float Height() const override;

  uiShipList* ShipList() const { return shipList_; }

  // The ship list's click report: focus the ship and centre on it, or start the locate retries.
  void OnShipPicked(const TargetShip& ship);
  // The two buttons: a confirmation form (only while the panel is in a shelf with a window).
  void ConfirmDelete();
  void ConfirmClear();
  // Run on confirmation: the selected ships, or all of them, leave the list, which is stored.
  void DeleteSelected();
  void ClearAll();
  // The title bar's tick (every 1000 ms): one locate attempt while one is pending.
  void LocateTick();

 private:
  void Build();
  void AskConfirmation(const char* title, const char* message, void (BkWatchList::*action)());
  void Close();
  // The list shows its model again and FollowedShips takes the model's ships, which are stored.
  void StoreModelShips();

  uiShipList* shipList_ = nullptr;
  int32_t locateAttempts_ = 0;
  ShipLocator locator_{locateAttempts_, false};
  // Expires with the panel: what was posted or handed to a dialog checks it first.
  std::shared_ptr<int> liveness_ = std::make_shared<int>(0);
};

// When the side shelf (view 201) of the window holds the followed-ships panel, its list shows
// FollowedShips again (the selection is kept, it follows the MMSIs).
void RefreshWatchListIn(uiWindow* window);

}  // namespace Vantir::UI
