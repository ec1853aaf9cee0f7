// The rows of the ship filter panel: UI::BkGroupItem, the header of a ship-type group with its
// "反选" / "全选" button, and UI::BkShipSettingItem, one ship type with its colour chooser, its name
// and its on/off switch. A row changes only its own ShipItem and tells its owner through the
// callbacks; the owner writes the style table and saves.
//
// UI thread only. Each row is a form owned by the pack it is shown in (the panel's list).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/value_types.h"
#include "net/service_config.h"
#include "ui/core/ui_form.h"

namespace Vantir {

class uiSwitch;
class uiTextView;

namespace UI {

class ColorList;

// The "type" property that tells the rows of the filter list apart.
inline constexpr int32_t kGroupRowType = 18;
inline constexpr int32_t kTypeRowType = 19;
inline constexpr float kGroupRowSlotMm = 8;
inline constexpr float kTypeRowSlotMm = 10;
inline constexpr float kTypeRowGapMm = 0.2f;

class BkGroupItem : public uiForm {
 public:
  explicit BkGroupItem(std::string groupName);
  ~BkGroupItem() override;

  // Called by a click on the group button with the mode before the click; the mode then flips.
  std::function<void(BkGroupItem* header, bool mode)> onGroupButton;

  const std::string& GroupName() const { return name_; }
  // False: the button reads "反选" (invert the group); true: "全选" (show the whole group).
  bool Mode() const { return mode_; }
  uiTextView* Button() const { return button_; }

 private:
  void DrawRow(uiView* row, Canvas* canvas) const;

  std::string name_;
  bool mode_ = false;
  uiTextView* button_ = nullptr;
};

class BkShipSettingItem : public uiForm {
 public:
  explicit BkShipSettingItem(const ShipItem& item);
  ~BkShipSettingItem() override;

  std::function<void(ShipItem item)> onVisibilityChanged;
  std::function<void(ShipItem item)> onColorChanged;

  const ShipItem& GetItem() const { return item_; }
  // Replaces the item and shows its visibility on the switch; no callback is called.
  void SetItem(const ShipItem& item);

  ColorList* Chooser() const { return chooser_; }
  uiSwitch* Switch() const { return switch_; }
  bool ChooserInitialised() const { return chooserInitialised_; }
  // The type's colour is none of the chooser's and is shown over it until the first step.
  bool OwnColourShown() const { return ownColourShown_; }

 private:
  void InitChooser();
  void StepColor();
  void ToggleVisible();

  ShipItem item_;
  ColorList* chooser_ = nullptr;
  uiSwitch* switch_ = nullptr;
  bool chooserInitialised_ = false;
  bool ownColourShown_ = false;
  Color ownColour_;
};

}  // namespace UI
}  // namespace Vantir
