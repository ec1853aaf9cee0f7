// The grouped list of monitored areas: UI::uiGroupList shows the display list of the feature store
// (OP::JsonFeatures), a 10 mm header row per group followed by 15 mm area rows with the area's
// number in its group, its name, the count box of the ships its rule matches ("船:" and the count)
// and its last-change text; a name or text too long for its place ends in "…" (an area's name
// short of the count box). UI::GroupListModel paints the rows and keeps the multi-selection: a
// plain click selects one area, Ctrl toggles one, Shift selects the range from the anchor row
// (Ctrl+Shift adds it); header rows are never selected.
//
// The selection is kept by area id, so a refill of the store never moves it to another area; an
// area that left the store matches no row. A click inside a row's count box calls the list's count
// handler, any other click its row handler.
//
// UI thread only. The list owns its model; the model owns the row packs it keeps for reuse, the
// list borrows each while it shows it.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "foundation/value_types.h"
#include "ui/lists/recycled_packs.h"
#include "ui/lists/ui_list.h"

namespace Vantir {
struct Feature;
}

namespace Vantir::UI {

class uiGroupList;

class GroupListModel : public uiListModel {
 public:
  explicit GroupListModel(uiGroupList* list) : list_(list) {}
  ~GroupListModel() override;

  int32_t Count() override;
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // 10 mm for a header row, 15 mm for an area row, at the list window's millimetres per pixel.
  void ItemSize(int32_t index, float& width, float& height) override;

  // The row is inside the list and its area is selected.
  bool IsSelected(int32_t row) const;
  // Adds (on) or removes (off) the area of an area row; headers and rows outside change nothing.
  void SetSelected(int32_t row, bool on);
  void ClearSelection() { selected_.clear(); }
  // The ids of the selected areas, ascending.
  const std::set<int32_t>& SelectedIds() const { return selected_; }
  int32_t Anchor() const { return anchor_; }

  // The count box of an area row whose frame is `row` (pixels): 15 mm wide, its right edge 1.5 mm
  // inside the row's, from 1.5 mm below the row's top to 1.5 mm above the line under the name.
  static RectF CountBox(const RectF& row);

 private:
  void DrawRow(int32_t index, uiView* row, Canvas* canvas) const;
  void DrawHeader(const Feature& header, const RectF& r, Canvas* canvas) const;
  void DrawArea(const Feature& area, int32_t index, uiView* row, const RectF& r, Canvas* canvas) const;
  // The box of `ships` (> 0) matched by the area's rule, in the rule's colour; nothing for none.
  void DrawCountBox(int32_t areaId, int32_t ships, uiView* row, const RectF& r, float y, Canvas* canvas) const;
  void ClickRow(int32_t index, uiView* row);
  bool IsAreaRow(int32_t index) const;

  uiGroupList* list_;
  std::set<int32_t> selected_;
  int32_t anchor_ = -1;
  RecycledPacks recycledPacks_;
};

class uiGroupList : public uiList {
 public:
  explicit uiGroupList(int32_t id = INT_MAX);
  ~uiGroupList() override;

  // Called with the clicked row: a click outside the count box, and a click inside it.
  std::function<void(int32_t row)> onRowClick;
  std::function<void(int32_t row)> onCountClick;

  GroupListModel& Model() { return *model_; }

  // The colours of the rows.
  Color textColor{255, 255, 255, 255};
  Color rowColor{75, 73, 59, 232};
  Color activeRowColor{15, 134, 154, 232};
  Color selectedRowColor{51, 133, 255, 232};
  Color lineColor{200, 200, 200, 128};

 private:
  std::unique_ptr<GroupListModel> model_;
};

}  // namespace Vantir::UI
