// The slider's drawing (buttons, track, thumb, scale, tip bubble) and its click, drag and pointer
// move handlers.
#include "ui/widgets/slider_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir {
namespace {

// Turns a float value into a thumb position on a track, and pointer positions back into values. A
// draw works out the button squares, track ends and thumb square and stores them in pack pixels;
// the input handlers test against these stored results, so they follow what was last drawn.
// Drawing first adapts the millimetre sizes if the width has changed, then places the buttons,
// which fix the track ends, and after that the parts measured from those ends. Clicks step the
// value, drags and pointer moves map an x to a value, and the result goes out through the
// callables.
constexpr float kDefaultHeightMm = 16;
// Ends closer than this count as an empty range, in which drags and pointer moves leave the value
// alone.
constexpr double kRangeEpsilon = 1e-6;

RectF SquareAround(float cx, float cy, float half) { return RectF{cx - half, cy - half, cx + half, cy + half}; }

// Adding 0.0 removes only an exact -0. A fraction such as -0.4 would still print as -0, so callers
// pass numbers already made whole.
std::string WholeNumberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v + 0.0);  // + 0.0 turns -0 into 0
  return text;
}

}  // namespace

uiSliderView::uiSliderView(int32_t id) : uiGroup(id) {
  // The default sizes are drawn for this height, so a slider left at it gets a scale factor of 1.
  SetYSize(SizeAnchor(LayoutLength::Mm(kDefaultHeightMm)));
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<uiSliderView*>(v)->Draw(canvas); };
  onClick = [](uiView* v, float x, float y) { static_cast<uiSliderView*>(v)->OnClick(x, y); };
  onDrag = [](uiView* v, uint32_t phase, const uiDragData& d) { static_cast<uiSliderView*>(v)->OnDrag(phase, d); };
  onMove = [](uiView* v, float x, float) { static_cast<uiSliderView*>(v)->OnPointerMove(x); };
  onDoubleClick = [](uiView*, float, float) {};
  onLongPress = [](uiView*, float, float) {};
}

uiSliderView::~uiSliderView() = default;

void uiSliderView::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void uiSliderView::SetAdjustable(bool on) {
  adjustable_ = on;
  value_ = 0;
}

// ---- drawing ----

void uiSliderView::Draw(Canvas* canvas) {
  const RectF r = Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  // lastWidth_ starts at 0, so the first draw with a real frame always passes through here. A
  // change of height alone does not rescale the sizes.
  if (r.Width() != lastWidth_) FollowHeight(r);
  if (HasColour(background_)) {
    canvas->SetFillColor(background_);
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  }
  // The scale band is reserved below the track even while the scale is hidden. At 16 mm the centre
  // line lies 5 + 0.8 = 5.8 mm above the bottom.
  const float cy = r.bottom - MmToPixels(sizes_.scaleBand + sizes_.trackHalfHeight);
  DrawStepButtons(canvas, r, cy);
  DrawTrackAndThumb(canvas, cy);
  if (scale_) DrawScale(canvas, r, cy);
  if (valueTip_) DrawTip(canvas, cy);
}

// Sizes follow the height; the height keeps its millimetres whatever the window's scale.
void uiSliderView::FollowHeight(const RectF& r) {
  const float h = r.Height() * GetPixelSizeMm();
  SetYSize(SizeAnchor(LayoutLength::Mm(h)));
  // Scaling starts from the defaults each time; otherwise the factors of successive width changes
  // would multiply. At a height of 24 mm k is 1.5 and the thumb radius becomes 1.8 * 1.5 = 2.7 mm.
  sizes_ = Sizes{};
  // A disabled slider keeps the default sizes whatever its height.
  if (enabled) {
    const float k = h / kDefaultHeightMm;
    for (float* s : {&sizes_.buttonDiameter, &sizes_.margin, &sizes_.trackHalfHeight, &sizes_.filledHalfHeight,
                     &sizes_.tipStep, &sizes_.thumbRadius, &sizes_.buttonLineWidth, &sizes_.thumbLineWidth,
                     &sizes_.scaleBand, &sizes_.bareInset, &sizes_.tipCornerRadius}) {
      *s *= k;
    }
  }
  // Lays the window out again for the new height anchor. The draw in progress carries on with the
  // rectangle it took before this.
  if (uiPack* pack = GetPack(); pack && pack->Window()) pack->Window()->Layout();
  // Without this record every draw would set the height and lay out the whole window again.
  lastWidth_ = r.Width();
}

void uiSliderView::DrawStepButtons(Canvas* canvas, const RectF& r, float cy) {
  const float margin = MmToPixels(sizes_.margin);
  if (!stepButtons_) {
    minusRect_ = plusRect_ = RectF{};
    // By default the track starts 4.5 + 0.5 = 5 mm from the edge. The tip bubble is bareInset wide
    // on each side of the thumb, so it still fits inside the frame when the thumb is at either
    // end.
    trackLeft_ = r.left + MmToPixels(sizes_.bareInset) + margin;
    trackRight_ = r.right - (MmToPixels(sizes_.bareInset) + margin);
    return;
  }
  const float d = MmToPixels(sizes_.buttonDiameter);
  minusRect_ = RectF{r.left + margin, cy - d / 2, r.left + margin + d, cy + d / 2};
  plusRect_ = RectF{r.right - margin - d, cy - d / 2, r.right - margin, cy + d / 2};
  bool pointerKnown = false;
  PointF p;
  const int32_t state = GetPointerState();
  uiPoint pointer;
  if ((state == uiWindow::kHover || state == uiWindow::kPressed) && GetWindow()->GetPrimaryPointer(&pointer)) {
    // The pointer comes in window coordinates while the button squares are in pack pixels, so it
    // is converted before the test.
    p = ToPack(pointer.x, pointer.y);
    pointerKnown = true;
  }
  DrawStepButton(canvas, minusRect_, false, pointerKnown && minusRect_.Contains(p.x, p.y));
  DrawStepButton(canvas, plusRect_, true, pointerKnown && plusRect_.Contains(p.x, p.y));
  // Keeps the thumb one margin clear of the button when it stands at an end. By default the track
  // starts 0.5 + 5 + 1.8 + 0.5 = 7.8 mm from the edge.
  const float thumbGap = MmToPixels(sizes_.thumbRadius) + margin;
  trackLeft_ = minusRect_.right + thumbGap;
  trackRight_ = plusRect_.left - thumbGap;
}

void uiSliderView::DrawStepButton(Canvas* canvas, const RectF& square, bool plus, bool pointed) const {
  canvas->SetStrokeColor(accent_);
  canvas->SetStrokeWidth(MmToPixels(sizes_.buttonLineWidth) / 2);
  canvas->DrawEllipse(square, Canvas::DrawMode::kStroke);
  if (pointed) {
    canvas->SetFillColor(hover_);
    canvas->DrawEllipse(square, Canvas::DrawMode::kFillAndStroke);
  }
  const float margin = MmToPixels(sizes_.margin);
  const PointF c = square.Center();
  canvas->DrawLine(square.left + margin, c.y, square.right - margin, c.y);
  if (plus) canvas->DrawLine(c.x, square.top + margin, c.x, square.bottom - margin);
}

// Maps the value linearly onto the track: with ends at 100 and 500 and a range of 0 to 100, the
// value 25 gives 200. An empty range puts the thumb at the left end instead of dividing by zero.
// The fraction is not clamped, so the thumb stays on the track only while the value is within the
// range.
float uiSliderView::ThumbX() const {
  const float span = maximum_ - minimum_;
  const float fraction = span > 0 ? (value_ - minimum_) / span : 0;
  return trackLeft_ + (trackRight_ - trackLeft_) * fraction;
}

void uiSliderView::DrawTrackAndThumb(Canvas* canvas, float cy) {
  const float trackHalf = MmToPixels(sizes_.trackHalfHeight);
  canvas->SetFillColor(track_);
  canvas->DrawRect(RectF{trackLeft_, cy - trackHalf, trackRight_, cy + trackHalf}, Canvas::DrawMode::kFill);
  const float x = ThumbX();
  const float filledHalf = MmToPixels(sizes_.filledHalfHeight);
  canvas->SetFillColor(filled_);
  // Painted over the track and slightly taller than it, from the left end to the thumb's centre;
  // the thumb then covers the joint.
  canvas->DrawRect(RectF{trackLeft_, cy - filledHalf, x, cy + filledHalf}, Canvas::DrawMode::kFill);
  thumbRect_ = SquareAround(x, cy, MmToPixels(sizes_.thumbRadius));
  canvas->SetFillColor(accent_);
  canvas->SetStrokeColor(thumbOutline_);
  canvas->SetStrokeWidth(MmToPixels(sizes_.thumbLineWidth) / 2);
  canvas->DrawEllipse(thumbRect_, Canvas::DrawMode::kFillAndStroke);
}

void uiSliderView::DrawScale(Canvas* canvas, const RectF& r, float cy) const {
  canvas->SetFont(std::string(), 0.9f * MmToPixels(sizes_.scaleBand));
  canvas->SetTextColor(scaleText_);
  const float top = cy + MmToPixels(sizes_.filledHalfHeight) + MmToPixels(sizes_.margin);
  // The end labels are made whole by truncating the minimum and rounding the maximum up, so a
  // range of 0.5 to 99.2 is labelled 0 and 100.
  canvas->DrawText(trackLeft_, top, WholeNumberText(std::trunc(double(minimum_))));
  const std::string maxText = WholeNumberText(std::ceil(double(maximum_)));
  // Measured with the font set above, because the text is placed by its left edge and has to end
  // at the track's right end.
  const float maxWidth = canvas->MeasureText(0, 0, maxText).Width();
  canvas->DrawText(trackRight_ - maxWidth, top, maxText);
  // The caption's font size is the space left under the track, so without any space there is
  // nothing to draw.
  if (title_.empty() || r.bottom <= top) return;
  canvas->SetFont(std::string(), r.bottom - top);
  canvas->DrawAlignedText(title_, RectF{trackLeft_, top, trackRight_, r.bottom},
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
}

// A rounded box above the thumb whose pointer touches the thumb's top, with the value inside.
void uiSliderView::DrawTip(Canvas* canvas, float cy) const {
  const float x = ThumbX();
  const float y0 = cy - MmToPixels(sizes_.thumbRadius);
  const float step = MmToPixels(sizes_.tipStep);
  const float half = MmToPixels(sizes_.bareInset);
  const float rc = MmToPixels(sizes_.tipCornerRadius);
  // The box is three steps high and stands one step above the thumb. By default its top is 5.8 +
  // 1.8 + 6 = 13.6 mm above the slider's bottom, within the 16 mm height.
  const float bottom = y0 - step;
  const float top = y0 - 4 * step;
  const auto arc = [&](float ex, float ey) {
    canvas->ArcToCircle(PointF{ex, ey}, rc, Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
  };
  // The outline runs clockwise from the pointer's tip: along the bottom to the left, up, across
  // the top, down and back. The arcs sweep clockwise too, so reversing the path means reversing
  // them.
  canvas->MoveTo(x, y0);
  canvas->LineTo(x - step, bottom);
  canvas->LineTo(x - (half - rc), bottom);
  arc(x - half, bottom - rc);
  canvas->LineTo(x - half, top + rc);
  arc(x - half + rc, top);
  canvas->LineTo(x + half - rc, top);
  arc(x + half, top + rc);
  canvas->LineTo(x + half, bottom - rc);
  arc(x + half - rc, bottom);
  canvas->LineTo(x + step, bottom);
  canvas->ClosePath();
  canvas->SetStrokeColor(accent_);
  canvas->SetStrokeWidth(MmToPixels(sizes_.thumbLineWidth) / 2);
  canvas->EndPath(Canvas::DrawMode::kStroke);

  char number[32];
  std::snprintf(number, sizeof number, "%.1f", double(value_));
  // The text takes 70 percent of the box's height of three steps.
  canvas->SetFont(std::string(), step * 3 * 0.7f);
  canvas->SetTextColor(tipText_);
  canvas->DrawAlignedText(std::string(number) + suffix_, RectF{x - half, top, x + half, bottom},
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});
}

// ---- input ----

PointF uiSliderView::ToPack(float x, float y) const {
  // Subtracting the pack's offset turns window coordinates into the pack pixels used by the stored
  // rectangles. Without a pack the point is unchanged.
  const PointF o = GetPack() ? GetPack()->offset : PointF{};
  return PointF{x - o.x, y - o.y};
}

float uiSliderView::Rounded(float v) const { return wholeNumbers_ ? std::round(v) : v; }

void uiSliderView::OnClick(float x, float y) {
  if (!adjustable_) return;
  const PointF p = ToPack(x, y);
  if (minusRect_.Contains(p.x, p.y)) {
    value_ -= step_;
  } else if (plusRect_.Contains(p.x, p.y)) {
    value_ += step_;
  }
  // std::clamp needs its lower bound first, hence the min and max for a range given in reverse.
  // With a maximum of 100, a step of 0.5 from 99.8 ends at 100. A click beside both buttons comes
  // through here as well and is reported.
  value_ = Rounded(std::clamp(value_, std::min(minimum_, maximum_), std::max(minimum_, maximum_)));
  if (OnValueStepped) OnValueStepped(value_);
}

// Inverse of ThumbX, using the track ends of the last draw. With ends at 100 and 500 and a range
// of 0 to 360, x = 200 gives 90. Positions beyond an end take that end's value, so a drag may
// leave the track without leaving the range.
float uiSliderView::ValueAtX(float windowX) const {
  const float x = ToPack(windowX, 0).x;
  float v;
  if (x > trackRight_) {
    // Assigned directly, so the far end is exactly the maximum, free of interpolation error.
    v = maximum_;
  } else if (x < trackLeft_ || trackRight_ <= trackLeft_) {
    // The second test keeps a track of no width away from the division below.
    v = minimum_;
  } else {
    v = minimum_ + (x - trackLeft_) / (trackRight_ - trackLeft_) * (maximum_ - minimum_);
  }
  return Rounded(v);
}

void uiSliderView::OnDrag(uint32_t phase, const uiDragData& data) {
  if (!adjustable_) return;
  if (phase == kPhaseBegin) {
    dragging_ = true;
  } else if (phase == kPhaseChange) {
    if (NearlyEqualF(minimum_, maximum_, kRangeEpsilon)) return;
    value_ = ValueAtX(data.current.x);
    if (OnValueChanging) OnValueChanging(value_);
    if (uiWindow* w = GetWindow()) w->Invalidate();
  } else if (phase == kPhaseEnd) {
    dragging_ = false;
    // Reports the current value even if no change step came between begin and end.
    if (OnValueReleased) OnValueReleased(value_);
  }
}

// A move during the window's own drag of the slider is reported by the drag step; reporting it here
// too would call OnValueChanging twice for one move.
void uiSliderView::OnPointerMove(float x) {
  // dragging_ is set and cleared by OnDrag, so plain hovering does not alter the value.
  if (!adjustable_ || !dragging_ || NearlyEqualF(minimum_, maximum_, kRangeEpsilon)) return;
  if (const uiWindow* w = GetWindow(); w && w->PointerView() == this && w->PointerStateValue() == uiWindow::kDragged) {
    return;
  }
  value_ = ValueAtX(x);
  if (OnValueChanging) OnValueChanging(value_);
}

}  // namespace Vantir
