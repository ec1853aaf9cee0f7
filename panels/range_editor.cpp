// The range editor: its two fields, their checks and texts, and the dash between them.
#include "panels/range_editor.h"

#include <charconv>
#include <cmath>
#include <string>

#include "render/canvas.h"
#include "render/display_units.h"
#include "ui/edit_view.h"
#include "ui/dialog_frame.h"
#include "ui/number_text.h"
#include "ui/ui_window.h"

namespace Vantir::UI {
namespace {

constexpr Color kDashColor{200, 200, 200, 200};
constexpr float kDashWidthMm = 0.2f;
constexpr float kDashInsetMm = 1.5f;

// The shortest text that reads back as exactly `value`.
std::string ShortestText(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

bool IsRefusedRangeText(const std::string& text) {
  if (text.empty()) return false;
  return !IsNumberText(text) || !std::isfinite(LeadingNumber(text));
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
  field->onTextChanged = [invalid](uiEditView* v) { *invalid = IsRefusedRangeText(v->Text()); };
  field->onDraw = [invalid](uiView* v, Canvas* canvas) {
    DrawDialogField(canvas, static_cast<uiEditView*>(v), *invalid);
  };
  return field;
}

void RangeGroup::SetEnabled(bool enabled) {
  if (minEdit_) minEdit_->enabled = enabled;
  if (maxEdit_) maxEdit_->enabled = enabled;
}

void RangeGroup::SetValues(double minimum, double maximum) {
  if (minEdit_) minEdit_->SetText(ShortestText(minimum));
  if (maxEdit_) maxEdit_->SetText(ShortestText(maximum));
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
