// The rows of the plot list: the user marks of the store grouped by their type, free plots
// ("自由标绘", type 0) and warning plots ("预警标绘"), each group under a header row, in ascending
// type order and, within a group, in the store's order. Rebuild numbers the marks of each group
// (groupOrdinal) and empties the selection. The selection is a set of mark ids; header rows are
// never selected.
//
// UI thread only. The model owns its header records and the row packs it keeps for reuse; the
// mark rows point into the store and are valid until the store changes, after which the owner
// rebuilds the rows.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ui/lists/recycled_packs.h"
#include "ui/lists/ui_list.h"

namespace Vantir {
class UserMark;
namespace UI {

class UserMarkList;

class UserMarkListModel : public uiListModel {
 public:
  explicit UserMarkListModel(UserMarkList* list) : list_(list) {}
  ~UserMarkListModel() override;

  int32_t Count() override { return static_cast<int32_t>(rows_.size()); }
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // 10 mm for a header row, 15 mm for a mark row.
  void ItemSize(int32_t index, float& width, float& height) override;

  // Regroups the store's marks (see above); the caller reloads the list.
  void Rebuild();
  // The mark or header of a row; null outside the rows.
  const UserMark* RowAt(int32_t row) const;
  bool IsSelected(int32_t row) const;
  // Only mark rows change.
  void SetSelected(int32_t row, bool on);
  // The selected mark ids; the shell's chart pick replaces them directly.
  std::set<int32_t>& SelectedIds() { return selected_; }
  int32_t Anchor() const { return anchor_; }

 private:
  void DrawRow(int32_t row, uiView* view, Canvas* canvas) const;
  void DrawHeader(const UserMark& header, const RectF& r, Canvas* canvas) const;
  void DrawMark(const UserMark& mark, bool selected, int32_t pointer, const RectF& r, Canvas* canvas) const;
  void ClickRow(int32_t row);

  UserMarkList* list_;
  std::set<int32_t> selected_;
  int32_t anchor_ = -1;
  std::vector<const UserMark*> rows_;
  std::vector<std::unique_ptr<UserMark>> headers_;
  RecycledPacks recycledPacks_;
};

class UserMarkList : public uiList {
 public:
  explicit UserMarkList(int32_t id = INT_MAX);
  ~UserMarkList() override;

  // Called after a row click with the row's mark id (a header's negative id).
  std::function<void(int32_t markId)> onRow;

  UserMarkListModel& Model() { return *model_; }
  // Regroups the rows from the store; the caller reloads.
  void Rebuild();

  Color textColor{255, 255, 255, 255};
  Color selectedRowColor{51, 133, 255, 232};
  Color lineColor{200, 200, 200, 128};

 private:
  std::unique_ptr<UserMarkListModel> model_;
};

}  // namespace UI
}  // namespace Vantir
