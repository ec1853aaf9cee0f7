// The rows of the settings page: side-shelf blocks stacked by a shelf list. StNormalItem shows a
// label on the left and a value on the right, with an optional forward chevron marking a row that
// opens a dialog or a sub-page; StSwitchItem shows a label and an on/off switch at its right end.
// Each row paints an optional empty band (Gap) above its row area, then the row area: background,
// hover or pressed fill, a mark bar along the left edge, the chevron and the texts.
//
// The owner sets the public members after construction, sets the click handler of the block's
// root view (the row defines no click behaviour of its own; the switch row's switch gets the
// owner's click handler too) and appends the row to a shelf model, which owns it from then on.
// Double clicks on a row and on its switch are swallowed. Drawing lengths are millimetres at the
// display pixel size (GetPixelSizeMm). UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value_types.h"
#include "ui/widgets/switch_view.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

// What both rows share: the row area and its fills, the mark bar and the chevron.
class StRowBase : public uiBlock {
 public:
  ~StRowBase() override;

  static constexpr float kDefaultRowHeightMm = 8;

  int32_t TypeId() const override { return 0; }
  // RowHeight (kDefaultRowHeightMm when 0 or less) plus Gap.
  float Height() const override;

  float RowHeight = 0;  // pixels; 0 or less means 8 mm
  float Gap = 0;        // pixels of empty band above the row area, never painted
  Color BackColor;      // all zero: no fill
  Color HoverColor;
  Color PressedColor;
  Color MarkColor;  // a 1 mm bar along the left edge; all zero: no bar
  std::string LabelText;  // UTF-8
  Color LabelColor{255, 255, 255, 255};
  bool ShowChevron = false;

 protected:
  StRowBase();
  // Paints the fills, the mark bar and the chevron and returns the row area; false (nothing
  // drawn) when the root view's frame is empty.
  bool DrawRowArea(Canvas* canvas, RectF* rowArea);
  // Where the label starts: 2 mm inside the row area, 1 mm more past a mark bar.
  float LabelLeft(const RectF& rowArea) const;
  // Right end of the row's content: 2 mm inside the row area, 2 mm more before a chevron.
  float ContentRight(const RectF& rowArea) const;

 private:
  virtual void DrawRow(Canvas* canvas) = 0;
};

class StNormalItem : public StRowBase {
 public:
  StNormalItem();
  ~StNormalItem() override;

  std::string ValueText;  // UTF-8
  Color ValueColor{200, 200, 200, 255};

 private:
  void DrawRow(Canvas* canvas) override;
};

class StSwitchItem : public StRowBase {
 public:
  static constexpr int32_t kSwitchId = 15;

  StSwitchItem();
  ~StSwitchItem() override;

  // The row's switch (view id 15), owned by the row's pack.
  uiSwitch* Switch = nullptr;

 private:
  void DrawRow(Canvas* canvas) override;
};

}  // namespace Vantir::UI
