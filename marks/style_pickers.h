// The style pickers of the add-plot form: uiPointStyleList shows the point styles as a grid of
// five cells per row (symbols and name), uiSymbolList one row per line, area or point style with a
// preview of the line, the area or the symbols. Previews are drawn with the S-52 painter in the
// current palette. A click chooses an entry: the picker remembers and highlights it and calls its
// selection handler; a red frame (SetErrorFrame) tells the operator that a choice is missing.
//
// The pickers read the process-wide catalogues at every draw and never change them. UI thread
// only; each model owns its painter and the packs it keeps; each list owns its model.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/value_types.h"
#include "render/painter/symbol_renderer.h"
#include "ui/lists/recycled_packs.h"
#include "ui/lists/ui_list.h"

namespace Vantir {

class MarkStyleCatalog;
struct MarkStyle;

// The box of the point symbols of a style, merged; false when no symbol can be placed.
bool MergedSymbolBox(SymbolRenderer& painter, const MarkStyle& style, RectS* box);

// What both pickers share: the selection handler, the error frame and the white ground under
// the entries with the frame over them.
class uiStylePicker : public uiList {
 public:
  explicit uiStylePicker(int32_t id);
  ~uiStylePicker() override;

  // Called with the index of the entry the operator clicked.
  std::function<void(int32_t index)> onSelected;

  void SetErrorFrame(bool on);
  bool HasErrorFrame() const { return errorFrame_; }
  // Hides the list (collapsed or not), clears the error frame and the selection.
  void HideAndClear(bool collapse);
  // A click chose the entry: no error frame, the entry selected, the handler told.
  void Choose(int32_t index);

 protected:
  virtual void SetSelectedIndex(int32_t index) = 0;

 private:
  bool errorFrame_ = false;
};

// ---- point-style grid ----
class uiPointStyleList;

class uiPointStyleListModel : public uiListModel {
 public:
  explicit uiPointStyleListModel(uiPointStyleList* list) : list_(list) {}
  ~uiPointStyleListModel() override;

  // The whole grid is one item.
  int32_t Count() override { return 1; }
  // A new grid pack; null without a presentation library or palette, or for an index other than 0.
  uiPack* PackAt(int32_t index, float width) override;
  // The grid is built anew each time: the pack is deleted.
  void Recycle(int32_t index, uiPack* pack) override;
  // Rows x (width / 5 + 2 mm).
  void ItemSize(int32_t index, float& width, float& height) override;

  int32_t selectedIndex = -1;

 private:
  friend class uiPointStyleView;

  uiPointStyleList* list_;
  SymbolRenderer painter_;
};

// One cell of the grid (view id index + 1 in the grid pack).
class uiPointStyleView : public uiView {
 public:
  uiPointStyleView(int32_t index, uiPointStyleListModel* model);
  ~uiPointStyleView() override;

 private:
  void DrawCell(Canvas* canvas);
  void DrawLabel(Canvas* canvas, const std::string& name, const RectF& cell, float textHeight) const;

  int32_t index_;
  uiPointStyleListModel* model_;
};

class uiPointStyleList : public uiStylePicker {
 public:
  explicit uiPointStyleList(int32_t id = INT_MAX);
  ~uiPointStyleList() override;

  uiPointStyleListModel& Model() { return *model_; }

 private:
  void SetSelectedIndex(int32_t index) override { model_->selectedIndex = index; }

  std::unique_ptr<uiPointStyleListModel> model_;
};

// ---- line, area and point previews ----
class uiSymbolList;

class uiSymbolModel : public uiListModel {
 public:
  uiSymbolModel(uiSymbolList* list, int32_t kind) : list_(list), kind_(kind) {}
  ~uiSymbolModel() override;

  // The entries of the catalogue of the kind (1 points, 2 lines, 3 areas); 0 for another kind.
  int32_t Count() override;
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // Points: the merged symbol box + 2 mm, at least 8 mm; lines 10 mm; areas 20 mm.
  void ItemSize(int32_t index, float& width, float& height) override;

  int32_t Kind() const { return kind_; }
  int32_t selectedIndex = -1;

 private:
  const MarkStyleCatalog* Catalog() const;
  void DrawRowBackground(int32_t index, uiView* row, Canvas* canvas) const;
  void DrawPreview(int32_t index, uiView* view, Canvas* canvas);

  uiSymbolList* list_;
  int32_t kind_;
  SymbolRenderer painter_;
  RecycledPacks recycledPacks_;
};

class uiSymbolList : public uiStylePicker {
 public:
  // `kind`: 1 point, 2 line or 3 area styles.
  explicit uiSymbolList(int32_t kind, int32_t id = INT_MAX);
  ~uiSymbolList() override;

  uiSymbolModel& Model() { return *model_; }

 private:
  void SetSelectedIndex(int32_t index) override { model_->selectedIndex = index; }

  std::unique_ptr<uiSymbolModel> model_;
};

}  // namespace Vantir
