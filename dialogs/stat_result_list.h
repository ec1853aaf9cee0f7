// The region statistics result list: the ships of the received statistics pages grouped by AIS
// ship-type name, each group a grey header row "name(count)" followed by one row per ship (its
// number in the group, name and time). Names and types come from the target store, else from the
// ship static-data cache; a ship of no known type is listed under "未知", a ship of no known name
// by its MMSI, so that every item the service counted is listed. Ship rows are selected as in a desktop list (plain, Ctrl,
// Shift and Ctrl+Shift clicks, the keys read live at the click); a click on a ship row reports the
// row and the MMSI to the owner through OnShipClicked.
//
// UI::uiFocusList is the list; it owns its UI::FocusListModel, which owns the row packs it keeps
// for reuse (the list borrows each while it shows it). The selection is kept by row position. The
// owner hands pages over with SetStatPages and then reloads the list. UI thread only; the rebuild
// reads the target store under its mutex and the cache file through a connection of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "services/history_records.h"
#include "ui/core/key_state.h"
#include "ui/lists/ui_list.h"
#include "ui/lists/recycled_packs.h"

namespace Vantir::UI {

class uiFocusList;

// The group of the ships whose type no source names; listed after the named types.
inline constexpr char kUnknownTypeName[] = "未知";

// One row of the list.
struct FocusRow {
  int32_t Index = 0;       // position in the list
  int32_t GroupIndex = 0;  // ship rows: number within the group, from 1
  bool IsHeader = false;
  std::string Text;        // header: "name(count)"; ship row: the ship's name (UTF-8)
  int32_t Mmsi = 0;        // ship rows
  std::string TimeText;    // ship rows: local "%Y-%m-%d %H:%M:%S"
};

class FocusListModel : public uiListModel {
 public:
  explicit FocusListModel(uiFocusList* owner) : owner_(owner) {}
  ~FocusListModel() override;

  // Replaces the rows by the groups of every page (each page grouped on its own). The selection
  // stays by position; an anchor past the new rows goes back to 0.
  void Rebuild(const std::vector<SStatResult>& pages);

  int32_t Count() override { return RowCount(); }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // Header rows are 10 mm high, ship rows 12 mm, at the display pixel size.
  void ItemSize(int32_t index, float& width, float& height) override;

  bool IsSelected(int32_t row) const;
  // Ship rows only; nothing for headers or rows outside the list.
  void SetSelected(int32_t row, bool selected);
  void ClearSelection() { selected_.clear(); }
  const std::set<int32_t>& SelectedRows() const { return selected_; }
  int32_t AnchorRow() const { return anchor_; }
  const std::vector<FocusRow>& Rows() const { return rows_; }

  // The selection change of a click on `row` with the given keys, then the owner's OnShipClicked
  // for a ship row.
  void ClickRow(int32_t row, KeyModifiers keys);

 private:
  bool InRange(int32_t row) const { return row >= 0 && row < RowCount(); }
  bool IsShipRow(int32_t row) const { return InRange(row) && !rows_[size_t(row)].IsHeader; }
  void DrawRow(int32_t index, uiView* row, Canvas* canvas) const;
  void DrawHeaderRow(const FocusRow& r, const RectF& body, Canvas* canvas) const;
  void DrawShipRow(const FocusRow& r, const RectF& body, Color fill, Canvas* canvas) const;

  uiFocusList* owner_;
  std::set<int32_t> selected_;
  int32_t anchor_ = 0;
  RecycledPacks recycledPacks_;
  std::vector<FocusRow> rows_;
};

class uiFocusList : public uiList {
 public:
  explicit uiFocusList(int32_t id = INT_MAX);
  ~uiFocusList() override;

  // Points below the last row hit nothing, so clicks there reach the views beneath the list.
  uiView* ViewAt(float x, float y, const uiViewPredicate& predicate) override;

  FocusListModel& Model() { return *model_; }

  std::function<void(int32_t row, uint32_t mmsi)> OnShipClicked;
  Color TextColor{255, 255, 255, 255};
  Color RowColor{75, 73, 59, 232};
  Color HotRowColor{15, 134, 154, 232};
  Color SelectedRowColor{51, 133, 255, 232};
  Color LineColor{200, 200, 200, 128};

 private:
  FocusListModel* model_;
};

// Rebuilds the rows of the list's model from the pages (the owner reloads the list afterwards).
void SetStatPages(uiFocusList* list, const std::vector<SStatResult>& pages);

// Orders ship-type names in the Chinese dictionary order of the GBK code page: by their GB18030
// bytes (a name that cannot be converted takes its UTF-8 bytes as its key).
bool TypeNameBefore(const std::string& a, const std::string& b);

}  // namespace Vantir::UI
