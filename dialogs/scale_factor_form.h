// UI::ScaleFactorForm: the modal form "缩放倍数" that enlarges the whole interface: a slider from 1
// to 3 sets the display zoom of the host window (its logical size is the client size divided by
// the zoom), kept in the application configuration and stored under "ScaleFactor". Step clicks
// apply at once, a drag applies when the thumb is released; "我是大屏幕" applies 2.5. "关闭" runs
// OnClosed and closes; the close box closes without it.
//
// The zoom goes to the host window given at construction (the main window's by default); without
// one nothing is applied or stored. UI thread only. The form's pack owns its views; the window owns
// the form from its push until its pop, which deletes it.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/core/ui_form.h"

namespace Vantir {
class CVantirWnd;
class uiSliderView;
}  // namespace Vantir

namespace Vantir::UI {

class ScaleFactorForm : public uiForm {
 public:
  static constexpr int32_t kViewId = 1013;
  static constexpr int32_t kSliderId = 2;
  static constexpr int32_t kCloseId = 3;
  static constexpr int32_t kLargeScreenId = 4;
  static constexpr float kLargeScreenFactor = 2.5f;

  // Zooms the main window (none while there is no main window).
  ScaleFactorForm();
  explicit ScaleFactorForm(CVantirWnd* host);
  ~ScaleFactorForm() override;

  // Run by "关闭" before the form closes.
  std::function<void()> OnClosed;

  // Creates the title bar, the slider and the two buttons; once, right after construction.
  void Build();
  uiSliderView* Slider() const { return slider_; }

 private:
  void BuildButtons();
  void Apply(float factor);
  void Close(bool runOnClosed);

  CVantirWnd* host_;
  uiSliderView* slider_ = nullptr;
};

}  // namespace Vantir::UI
