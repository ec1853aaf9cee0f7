// The ship list: the scrolling list of ship references (TargetShip) that the followed-ships panel
// and the rule-matched ships form show. Each 10 mm row shows its number, the ship's name (the
// target store's name when the row has none) and its MMSI; a click selects rows as a desktop list
// does (plain, Ctrl, Shift, Ctrl+Shift, read from the live keyboard) and then reports the clicked
// ship through OnShipClicked. An empty list shows "没有船舶".
//
// The selection is held by MMSI, so it survives a replacement of the rows. Owners fill
// Model().Ships, read or clear Model().SelectedMmsis and call Reload after any change of the rows;
// the model never reloads the list itself.
//
// Ownership: the list owns its model; the model owns the row packs it keeps for reuse, the list
// borrows each pack while it shows it. UI thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "foundation/value_types.h"
#include "services/polled_tables.h"
#include "ui/lists/ui_list.h"

namespace Vantir {
class uiPack;
}

namespace Vantir::UI {

class uiShipList;

class ShipListModel : public uiListModel {
 public:
  explicit ShipListModel(uiShipList* owner);
  ~ShipListModel() override;

  uiShipList* Owner;                 // the list this model serves; not owned
  std::set<int32_t> SelectedMmsis;   // the selected ships
  int32_t AnchorRow = -1;            // fixed end of Shift ranges; -1 none; not adjusted when Ships change
  std::vector<TargetShip> Ships;     // the rows, in display order
  std::vector<uiPack*> RecycledPacks;  // row packs handed back by the list, owned

  int32_t Count() override { return static_cast<int32_t>(Ships.size()); }
  uiPack* PackAt(int32_t row, float width) override;
  void Recycle(int32_t row, uiPack* pack) override;
  // Every row is 10 mm high at the display pixel size; the width stays the list's.
  void ItemSize(int32_t row, float& width, float& height) override;

  // Whether the row's MMSI is selected; false outside the rows.
  bool IsSelected(int32_t row) const;
  // Selects or unselects the row's MMSI; nothing outside the rows.
  void SetSelected(int32_t row, bool selected);

 private:
  // The selection change of a click on `row` with the keys held now, then the report to the
  // owner's OnShipClicked. Nothing for a row outside the rows.
  void ClickRow(int32_t row);
  bool InRange(int32_t row) const { return row >= 0 && static_cast<size_t>(row) < Ships.size(); }
  void DrawRow(int32_t row, uiView* view, Canvas* canvas) const;
};

class uiShipList : public uiList {
 public:
  explicit uiShipList(int32_t id = INT_MAX);
  ~uiShipList() override;

  // Points below the last row hit nothing, so clicks, drags and wheel turns there reach the views
  // beneath the list.
  uiView* ViewAt(float x, float y, const uiViewPredicate& predicate) override;

  ShipListModel& Model() { return *model_; }

  std::function<void(const TargetShip&)> OnShipClicked;  // after every click on a row
  Color TextColor{255, 255, 255, 255};
  Color RowColor{75, 73, 59, 232};
  Color HotRowColor{15, 134, 154, 232};
  Color SelectedRowColor{51, 133, 255, 232};
  Color LineColor{200, 200, 200, 128};

 private:
  void DrawEmptyList(Canvas* canvas) const;

  std::unique_ptr<ShipListModel> model_;
};

}  // namespace Vantir::UI
