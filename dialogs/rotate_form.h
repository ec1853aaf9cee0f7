// UI::RotateForm: the modal form "地图旋转" that turns the main chart with a slider from 0 to 360
// degrees. The chart follows the thumb while it is dragged; the angle is written to "mapRotate"
// (hundredths of a degree) when the drag ends and after each step button click, not at every move.
// "关闭" runs OnClosed and closes; the close box closes without it. The slider keeps its own value
// while the form is open: turns made elsewhere (Ctrl+R, Ctrl+L, Ctrl+/, a pinch) do not move it.
//
// UI thread only. The form's pack owns its views; the window owns the form from its push until its
// pop, which deletes it.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/core/ui_form.h"

namespace Vantir {
class uiSliderView;
}

namespace Vantir::UI {

class RotateForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1004;
  static constexpr int32_t kCloseId = 2;
  static constexpr int32_t kSliderId = 3;
  static constexpr int32_t kHintId = 4;

  RotateForm();
  ~RotateForm() override;

  // Run by "关闭" before the form closes.
  std::function<void()> OnClosed;

  uiSliderView* Slider() const { return slider_; }

 private:
  void BuildSlider();
  void BuildCloseAndHint();
  void Close(bool runOnClosed);

  uiSliderView* slider_ = nullptr;
};

// The stored rotation ("mapRotate", hundredths of a degree), brought in line with the main chart
// view's when the two differ; the store is written then.
int32_t SyncStoredRotation();
// Whole degrees of the main chart view's rotation, as the chart shows it now.
int32_t ChartRotationDegrees();
// Turns the main chart to `degrees` (whole degrees, truncated hundredths) and, with `store`,
// writes "mapRotate".
void ApplyChartRotation(float degrees, bool store);

}  // namespace Vantir::UI
