// uiExTextView: a form label (UI::TextView) that also shows a percentage as a green bar growing
// from its left edge behind the text; the region statistics query shows its progress with it.
// The owner writes `percent` directly and repaints; the draw clamps it to 0..100 (and keeps the
// clamped value). A label with a background colour covers the bar. UI thread only.
#pragma once

#include <climits>
#include <cstdint>

#include "ui/widgets/form_text_view.h"

namespace Vantir {

class uiExTextView : public UI::TextView {
 public:
  explicit uiExTextView(int32_t id = INT_MAX);
  ~uiExTextView() override;

  int32_t percent = 0;
};

}  // namespace Vantir
