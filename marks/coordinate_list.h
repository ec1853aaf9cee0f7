// The vertex list of the mark being drawn or edited: one row per vertex of the mark-editing state
// with its number, latitude and longitude. A click selects vertices (Ctrl toggles, Shift takes a
// range from the anchor row); the selection is the editing state's own selectedVertices, so that
// the chart and the coordinate editor see the same one. The list keeps only the anchor row.
//
// UI thread only. The list owns its model; the model owns the row packs it keeps for reuse.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/lists/recycled_packs.h"
#include "ui/lists/ui_list.h"

namespace Vantir::UI {

class CCoordList;

class CCoordModel : public uiListModel {
 public:
  explicit CCoordModel(CCoordList* list) : list_(list) {}
  ~CCoordModel() override;

  // One row per vertex of the mark-editing state.
  int32_t Count() override;
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  void ItemSize(int32_t index, float& width, float& height) override;

  int32_t Anchor() const { return anchor_; }
  void SetAnchor(int32_t row) { anchor_ = row; }

 private:
  void DrawRow(int32_t row, uiView* view, Canvas* canvas) const;
  void ClickRow(int32_t row);

  CCoordList* list_;
  int32_t anchor_ = -1;
  RecycledPacks recycledPacks_;
};

class CCoordList : public uiList {
 public:
  explicit CCoordList(uint32_t rowHeightMm, int32_t id = INT_MAX);
  ~CCoordList() override;

  // Called with the clicked row after the selection changed.
  std::function<void(int32_t row)> onRowClicked;

  uint32_t RowHeightMm() const { return rowHeightMm_; }
  CCoordModel& Model() { return *model_; }
  // Forgets the anchor row; the selected vertices stay (their owners empty them).
  void ClearSelection();
  // Selects or deselects a vertex in the editing state (only while editing).
  void SetVertexSelected(int32_t vertex, bool on);

 private:
  uint32_t rowHeightMm_;
  std::unique_ptr<CCoordModel> model_;
};

}  // namespace Vantir::UI
