// The colour chooser of the forms that give something a colour (the monitoring-rule form, the ship
// filter panel): a strip of twelve fixed swatches. The owner picks the orientation and whether the
// list snaps to its swatches (`paging`), shows a colour with SelectColor and reads the chosen one
// with SelectedColor: in a snapping list that is the swatch the list stands on, otherwise the one
// SelectColor or SetSelectedIndex set.
//
// UI thread only. The list owns its model; the model owns the swatch packs it keeps for reuse, the
// list borrows each while it shows it.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/value_types.h"
#include "ui/lists/ui_list.h"
#include "ui/lists/recycled_packs.h"

namespace Vantir::UI {

class ColorList;

class ColorListModel : public uiListModel {
 public:
  static constexpr int32_t kColorCount = 12;
  // The swatches, in list order, all opaque.
  static const std::array<Color, kColorCount>& Colors();

  explicit ColorListModel(ColorList* list) : list_(list) {}
  ~ColorListModel() override;

  int32_t Count() override { return kColorCount; }
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t index, uiPack* pack) override;
  // 15 mm along the list (the width of a horizontal list, the height of a vertical one).
  void ItemSize(int32_t index, float& width, float& height) override;

  // Selects the first swatch equal to `color` in all four bytes and scrolls it to the list's start,
  // without animation; selects nothing when no swatch is equal.
  void SelectColor(const Color& color);
  // Snapping list: the swatch the list stands on. Otherwise the selected swatch, or transparent
  // black when none is selected.
  Color SelectedColor() const;
  void SetSelectedIndex(int32_t index) { selected_ = index; }
  int32_t SelectedIndex() const { return selected_; }

 private:
  void DrawRow(int32_t index, uiView* row, Canvas* canvas) const;
  void ClickRow(int32_t index) const;

  ColorList* list_;
  int32_t selected_ = -1;
  RecycledPacks rowPacks_;
};

class ColorList : public uiList {
 public:
  explicit ColorList(int32_t id = INT_MAX) : ColorList(Color{0, 0, 0, 0}, id) {}
  // `color` is kept for callers that pass one and otherwise unused.
  explicit ColorList(const Color& color, int32_t id = INT_MAX);
  ~ColorList() override;

  // Called with the swatch index after a click on a swatch.
  std::function<void(int32_t index)> onItemClick;

  ColorListModel& Model() { return *model_; }
  const ColorListModel& Model() const { return *model_; }
  const Color& InitialColor() const { return initialColor_; }

 private:
  std::unique_ptr<ColorListModel> model_;
  Color initialColor_;
};

}  // namespace Vantir::UI
