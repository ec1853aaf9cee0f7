// UI::LabelView: one line of a ship search result: an optional field prefix ("mmsi：", "imo：",
// "呼号：") and the value, with the first occurrence of the searched text in red. Kind 0 (a name)
// is drawn in the palette's white, kinds 1 to 3 (MMSI, IMO number, call sign) with their prefix in
// its light grey, and nothing for kinds 1 to 3 while the text is empty. UI thread only; owned by
// its pack.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir::UI {

class LabelView : public uiView {
 public:
  enum Kind : int32_t { kName = 0, kMmsi = 1, kImo = 2, kCallSign = 3 };

  LabelView(int32_t kind, const std::string& text, int32_t id = INT_MAX);
  ~LabelView() override;

  // The searched text (UTF-8); empty or not found: nothing is highlighted.
  void SetHighlight(const std::string& text) { highlight_ = text; }

  float marginMm = 1.5f;  // left and right inset of the text
  Color highlightColor{255, 0, 0, 255};

 private:
  void Draw(Canvas* canvas);

  int32_t kind_;
  std::string text_;
  std::string highlight_;
  Color textColor_;  // set by the drawing from the palette
};

}  // namespace Vantir::UI
