// The range editor: its two fields, their checks and texts, and the dash between them.
#include "panels/range_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/host/edit_view.h"
#include "ui/forms/dialog_frame.h"
#include "ui/forms/number_text.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

constexpr Color kDashColor{200, 200, 200, 200};
constexpr float kDashWidthMm = 0.2f;
constexpr float kDashInsetMm = 1.5f;

// The largest count a limit is kept in (the rounding of the count saturates here).
constexpr double kLargestCount = 2147483647.0;

// The decimal places a count of `stepsPerUnit` steps keeps: the most places p with 10^p no larger
// than the steps, so that rounding a count back to p places gives the number it came from.
int32_t PlacesKept(double stepsPerUnit) {
  int32_t places = 0;
  for (double scale = 10; scale <= stepsPerUnit && places < 9; scale *= 10) ++places;
  return places;
}

// The decimal places of a number text that passes the number rule, exponent included ("1.50" has
// one, "125e-2" two, "1.5e1" none); saturates for long exponents.
int32_t DecimalPlaces(std::string_view text) {
  int64_t exponent = 0;  // of the last mantissa digit
  int32_t trailingZeros = 0;
  bool anyDigit = false, afterPoint = false;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (afterPoint) --exponent;
      if (c == '0') {
        ++trailingZeros;
      } else {
        trailingZeros = 0;
        anyDigit = true;
      }
    }
  }
  if (!anyDigit) return 0;  // zero
  int64_t written = 0;
  bool negative = false;
  if (i < text.size()) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) written = std::min<int64_t>(written * 10 + (text[i] - '0'), 1'000'000);
  }
  const int64_t places = -(exponent + trailingZeros + (negative ? -written : written));
  return static_cast<int32_t>(std::clamp<int64_t>(places, 0, 1'000'000));
}

// The count a limit is kept in, rounded half away from zero (not clamped).
double CountOf(double value, double stepsPerUnit) {
  const double steps = value * stepsPerUnit;
  return steps < 0 ? std::ceil(steps - 0.5) : std::floor(steps + 0.5);
}

// The shortest text that reads back as exactly `value`.
std::string ShortestText(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// `value` at `places` decimal places, without trailing zeros ("12.50" is "12.5", "-0.00" is "0").
std::string RoundedText(double value, int32_t places) {
  if (!std::isfinite(value)) return "0";
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

}  // namespace

bool IsRefusedRangeText(const std::string& text, double stepsPerUnit) {
  if (text.empty()) return false;
  if (!IsNumberText(text)) return true;
  const double value = LeadingNumber(text);
  if (!std::isfinite(value)) return true;
  if (!(stepsPerUnit > 0)) return false;
  // The count the limit is kept in must hold it, and give it back at the places it keeps.
  const int32_t places = PlacesKept(stepsPerUnit);
  if (DecimalPlaces(text) > places) return true;
  const double count = CountOf(value, stepsPerUnit);
  if (std::fabs(count) > kLargestCount) return true;
  const double scale = std::pow(10.0, places);
  return std::round(count / stepsPerUnit * scale) != std::round(value * scale);
}

RangeGroup::RangeGroup(int32_t id) : uiGroup(id) { layoutMode = kHorizontalSlices; }

RangeGroup::~RangeGroup() = default;

bool RangeGroup::Build() {
  if (minEdit_ || !GetPack()) return false;
  minEdit_ = MakeField(&minInvalid_);
  auto* dash = new uiView;
  dash->onDraw = [this](uiView* v, Canvas* canvas) { DrawDash(v, canvas); };
  maxEdit_ = MakeField(&maxInvalid_);
  const bool attached = AddChild(minEdit_) && AddChild(dash) && AddChild(maxEdit_);
  // The texts are set once attached so that the check runs on them like on typed text.
  minEdit_->SetText("0");
  maxEdit_->SetText("0");
  return attached;
}

uiEditView* RangeGroup::MakeField(bool* invalid) {
  auto* field = new uiEditView;
  StyleDialogField(field);
  field->enabled = false;
  // Both fields follow one rule: a half-typed number ("-", "5e", "1e+") is marked until it is
  // complete, whichever field it is in.
  field->onTextChanged = [this, invalid](uiEditView* v) { Check(v, invalid); };
  field->onDraw = [invalid](uiView* v, Canvas* canvas) {
    DrawDialogField(canvas, static_cast<uiEditView*>(v), *invalid);
  };
  return field;
}

void RangeGroup::Check(const uiEditView* field, bool* invalid) const {
  *invalid = IsRefusedRangeText(field->Text(), stepsPerUnit_);
}

void RangeGroup::SetStepsPerUnit(double stepsPerUnit) {
  stepsPerUnit_ = stepsPerUnit > 0 ? stepsPerUnit : 0;
  if (minEdit_) Check(minEdit_, &minInvalid_);
  if (maxEdit_) Check(maxEdit_, &maxInvalid_);
}

void RangeGroup::SetEnabled(bool enabled) {
  if (minEdit_) minEdit_->enabled = enabled;
  if (maxEdit_) maxEdit_->enabled = enabled;
}

void RangeGroup::SetValues(double minimum, double maximum) {
  auto text = [this](double value) {
    return stepsPerUnit_ > 0 ? RoundedText(value, PlacesKept(stepsPerUnit_)) : ShortestText(value);
  };
  if (minEdit_) minEdit_->SetText(text(minimum));
  if (maxEdit_) maxEdit_->SetText(text(maximum));
}

void RangeGroup::GetValues(double& minimum, double& maximum) const {
  minimum = minEdit_ ? LeadingNumber(minEdit_->Text()) : 0;
  maximum = maxEdit_ ? LeadingNumber(maxEdit_->Text()) : 0;
}

void RangeGroup::DrawDash(const uiView* dash, Canvas* canvas) const {
  const RectF f = dash->Frame();
  const uiWindow* window = dash->GetWindow();
  const float mmPerPixel = window ? window->GetUnitScale() : kDefaultUnitScale;
  const float inset = kDashInsetMm / GetPixelSizeMm();
  const float y = (f.top + f.bottom) / 2;
  canvas->SetStrokeColor(kDashColor);
  canvas->SetStrokeWidth(kDashWidthMm / mmPerPixel);
  canvas->DrawLine(f.left + inset, y, f.right - inset, y);
}

}  // namespace Vantir::UI
