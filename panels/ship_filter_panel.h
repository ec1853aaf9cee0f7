// UI::BkShipSetting: the ship filter side panel (block type 17). It lists the ship-type groups, each
// under a header, with one row per ship type: colour chooser, name and on/off switch. Every change
// goes at once into the ship-type style table that the ship layer draws by, and the whole list is
// stored under "ShipFilter" (one blob write) and becomes the program's filter groups.
//
// UI thread only. The panel is owned by the side shelf, its rows by its list. The style table is
// shared with the render thread: every access here holds ShipTypeStylesMutex, one entry at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "net/service_config.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir {

class uiViewList;

namespace UI {

class BkGroupItem;

inline constexpr int32_t kShipFilterBlockType = 17;

class BkShipSetting : public uiBlock {
 public:
  BkShipSetting();
  ~BkShipSetting() override;

  int32_t TypeId() const override { return kShipFilterBlockType; }
  float Height() const override;

  // The group button of a header: with `mode` the group's types are all shown, without it each
  // type's visibility is inverted; then the list is saved.
  void ApplyGroupButton(BkGroupItem* header, bool mode);
  // A type row changed its visibility or colour.
  void OnItemChanged(const ShipItem& item);

  const std::vector<ShipTypeGroup>& Groups() const { return groups_; }
  uiViewList* List() const { return list_; }

 private:
  void Build();
  void FillGroups();

  uiViewList* list_ = nullptr;
  std::vector<ShipTypeGroup> groups_;

  friend bool SaveShipFilter(BkShipSetting& panel);
};

// The program's filter groups (read from AppConfig::shipFilter); empty when none are stored.
std::vector<ShipTypeGroup> ShipFilterGroups();
// Brings the panel's groups up to date from the style table and, when the configuration store
// takes the blob, stores them under "ShipFilter" and makes them the program's filter groups.
// False when nothing was stored.
bool SaveShipFilter(BkShipSetting& panel);

}  // namespace UI
}  // namespace Vantir
