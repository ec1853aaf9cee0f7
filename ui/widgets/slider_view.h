// uiSliderView: a horizontal slider over a float range: optional minus and plus step buttons at
// both ends, a track with its filled part and a round thumb, the two end values and a caption
// under the track, and a bubble with the value above the thumb. The playbacks use it as their
// position bar (the replay moves it; while adjustable the operator drags it to seek), the settings
// as the chart rotation (0 to 360) and display scale (1 to 3) selectors.
//
// Sizes are millimetres at the display pixel size (GetPixelSizeMm) and follow the view's height
// (16 mm by default) whenever its width changes. Values set from code (SetValue, SetRange,
// SetAdjustable) never call the callables; a step click calls OnValueStepped, every drag step
// OnValueChanging and the end of a drag OnValueReleased. UI thread only; owned by its pack.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiSliderView : public uiGroup {
 public:
  explicit uiSliderView(int32_t id = INT_MAX);
  ~uiSliderView() override;

  std::function<void(float)> OnValueReleased;  // the value when a drag ends
  std::function<void(float)> OnValueChanging;  // the value at every drag step
  std::function<void(float)> OnValueStepped;   // the value after every click on the slider

  // Neither clamps the value nor calls anything.
  void SetRange(float minimum, float maximum);
  void SetValue(float value) { value_ = value; }
  // Also resets the value to 0, whether adjusting is turned on or off.
  void SetAdjustable(bool on);
  void SetStepButtonsVisible(bool on) { stepButtons_ = on; }
  void SetValueTipVisible(bool on) { valueTip_ = on; }
  void SetScaleVisible(bool on) { scale_ = on; }
  void SetAccentColor(Color colour) { accent_ = colour; }
  // The amount one click on a step button adds or takes.
  void SetStep(float step) { step_ = step; }
  // Rounds every value the user sets, half away from zero.
  void SetWholeNumbers(bool on) { wholeNumbers_ = on; }
  // Drawn under the track between the end values (UTF-8).
  void SetCaption(const std::string& title) { title_ = title; }
  // Appended to the value in the tip bubble (UTF-8).
  void SetValueSuffix(const std::string& suffix) { suffix_ = suffix; }

  float GetValue() const { return value_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  bool IsAdjustable() const { return adjustable_; }
  bool IsDragging() const { return dragging_; }
  // Written by every draw, in pack pixels; the button squares are zero while the buttons are hidden.
  float TrackLeft() const { return trackLeft_; }
  float TrackRight() const { return trackRight_; }
  const RectF& ThumbRect() const { return thumbRect_; }
  const RectF& MinusRect() const { return minusRect_; }
  const RectF& PlusRect() const { return plusRect_; }

 private:
  // Geometry in millimetres, scaled with the height.
  struct Sizes {
    float buttonDiameter = 5.0f;
    float margin = 0.5f;
    float trackHalfHeight = 0.8f;
    float filledHalfHeight = 1.0f;
    float tipStep = 1.5f;
    float thumbRadius = 1.8f;
    float buttonLineWidth = 0.5f;
    float thumbLineWidth = 0.2f;
    float scaleBand = 5.0f;
    float bareInset = 4.5f;
    float tipCornerRadius = 1.0f;
  };

  void Draw(Canvas* canvas);
  void FollowHeight(const RectF& r);
  void DrawStepButtons(Canvas* canvas, const RectF& r, float cy);
  void DrawStepButton(Canvas* canvas, const RectF& square, bool plus, bool pointed) const;
  void DrawTrackAndThumb(Canvas* canvas, float cy);
  void DrawScale(Canvas* canvas, const RectF& r, float cy) const;
  void DrawTip(Canvas* canvas, float cy) const;
  float ThumbX() const;

  void OnClick(float x, float y);
  void OnDrag(uint32_t phase, const uiDragData& data);
  void OnPointerMove(float x);
  // The value at window x along the track (rounded when asked), as a drag sets it.
  float ValueAtX(float windowX) const;
  float Rounded(float v) const;
  PointF ToPack(float x, float y) const;

  float minimum_ = 0;
  float maximum_ = 100;
  float value_ = 0;
  float trackLeft_ = 0;
  float trackRight_ = 100;
  bool stepButtons_ = true;
  float step_ = 0.5f;
  std::string suffix_;
  bool dragging_ = false;
  RectF thumbRect_;
  RectF minusRect_;
  RectF plusRect_;
  bool adjustable_ = true;
  Color background_{0, 0, 0, 0};
  Color accent_{200, 200, 200, 200};
  Color hover_{0, 120, 232, 200};
  Color scaleText_{200, 200, 200, 200};
  Color tipText_{200, 200, 200, 255};
  Color thumbOutline_{128, 128, 128, 200};
  Color track_{128, 128, 128, 200};
  Color filled_{250, 225, 0, 200};
  bool valueTip_ = true;
  bool scale_ = true;
  std::string title_;
  bool wholeNumbers_ = false;
  Sizes sizes_;
  float lastWidth_ = 0;
};

}  // namespace Vantir
