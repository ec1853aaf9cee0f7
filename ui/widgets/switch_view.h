// uiSwitch: an on/off switch drawn as a pill with a round knob, 8 mm by 5 mm unless anchored
// otherwise. It draws its state only: the owner sets `on`, flips it in its own click handler and
// repaints. Millimetres at the window's scale (ViewUnitScale). UI thread only; owned by its pack.
#pragma once

#include <climits>
#include <cstdint>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiSwitch : public uiView {
 public:
  // The size a switch takes unless anchored otherwise.
  static constexpr float kWidthMm = 8;
  static constexpr float kHeightMm = 5;

  explicit uiSwitch(int32_t id = INT_MAX);
  ~uiSwitch() override;

  bool on = false;
  Color onColor{80, 193, 251, 255};
  Color offColor{133, 133, 133, 255};
  Color knobColor{255, 255, 255, 255};

 private:
  void Draw(Canvas* canvas) const;
};

}  // namespace Vantir
