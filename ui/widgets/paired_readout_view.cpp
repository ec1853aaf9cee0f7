// Drawing of the paired readout: background, separator, then each half's title, value, unit and
// sign arrow.
#include "ui/widgets/paired_readout_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

// Paints two readouts next to each other from fields that are read again at each draw. Draw splits
// the frame at its horizontal centre and hands each half to DrawReadout, which sizes its boxes as
// shares of the view's height. When a readout has its arrow on, SignedValueText turns the value
// text into the form to show and a number, and the sign of that number picks the arrow. The steps
// share the canvas font, so measuring the value depends on its place in the order.
constexpr Color kReadoutBackground{75, 73, 59, 200};
constexpr float kTitleShare = 0.38f;     // of the height: the title box, and where units start
constexpr float kValueTopShare = 0.2f;   // of the height: the top of the value box
constexpr float kUnitFontShare = 0.3f;   // of the value box height
constexpr float kSeparatorInsetMm = 1;
constexpr float kReadoutUnitGapMm = 1;
constexpr float kArrowSizeMm = 8;
constexpr float kArrowEdgeMm = 1.5f;
constexpr float kArrowLengthMm = 3.2f;  // the arrow's reach from base to tip at its size
constexpr double kZero = 1e-6;

Canvas::TextVAlign UnitVAlign(int32_t placement) {
  switch (placement) {
    case ParallelView::kUnitTop:
      return Canvas::TextVAlign::kTop;
    case ParallelView::kUnitBottom:
      return Canvas::TextVAlign::kBottom;
    // Covers kUnitCentre and also any number outside the enum, since the placement is a plain
    // integer.
    default:
      return Canvas::TextVAlign::kCentre;
  }
}

}  // namespace

ParallelView::ParallelView(int32_t kind, int32_t id) : uiView(id), kind_(kind) {
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<const ParallelView*>(v)->Draw(canvas); };
}

ParallelView::~ParallelView() = default;

// Parses with strtod and allows only spaces or tabs after the number: "12.34 " gives "12.3" and
// "-0.26" gives "-0.3", while "12 kn" and "--.--" come back unchanged. Infinities and NaN are
// refused as well. For a refused text `number` is not written, which DrawReadout relies on; it may
// also be null.
std::string ParallelView::SignedValueText(const std::string& value, double* number) {
  const char* begin = value.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == begin || *end != '\0' || !std::isfinite(v)) return value;
  if (number) *number = v;
  // Formatting a tiny negative such as -0.0000001 would print "-0.0", so this range gets a fixed
  // text. The number is set to exactly 0 so that the caller's test for 0 drops the arrow.
  if (std::fabs(v) <= kZero) {
    if (number) *number = 0;
    return "0.0";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

void ParallelView::Draw(Canvas* canvas) const {
  const RectF f = Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  if (background) {
    canvas->SetFillColor(kReadoutBackground);
    canvas->DrawRect(f, Canvas::DrawMode::kFill);
  }
  const float cx = (f.left + f.right) / 2;
  if (separator) {
    canvas->SetStrokeColor(UiPalette::lightGray);
    canvas->SetStrokeWidth(1);
    canvas->DrawLine(cx, f.top + MmToPixels(kSeparatorInsetMm), cx, f.bottom - MmToPixels(kSeparatorInsetMm));
  }
  DrawReadout(canvas, left, RectF{f.left, f.top, cx, f.bottom});
  DrawReadout(canvas, right, RectF{cx, f.top, f.right, f.bottom});
}

void ParallelView::DrawReadout(Canvas* canvas, const Readout& readout, const RectF& half) const {
  const float h = Frame().Height();
  const Canvas::LabelStyle centred{.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre};
  const RectF titleBox{half.left, half.top, half.right, half.top + kTitleShare * h};
  canvas->SetFont("Consolas", titleFontFactor * titleBox.Height());
  canvas->SetTextColor(UiPalette::lightGray);
  canvas->DrawAlignedText(readout.title, titleBox, centred);

  // The title and value boxes overlap on purpose of the shares: at a height of 100 the title takes
  // 0 to 38 and the value 20 to 100. The value is centred at 60 in a font of 0.4 * 80 = 32 pixels,
  // which keeps it below the title.
  const RectF valueBox{half.left, half.top + kValueTopShare * h, half.right, half.bottom};
  double number = 0;
  bool isNumber = false;
  std::string value = readout.value;
  if (readout.arrow) {
    // NAN stands for "no number": SignedValueText writes only finite values, so finding NAN
    // afterwards means the text was refused.
    number = NAN;
    value = SignedValueText(readout.value, &number);
    isNumber = !std::isnan(number);
  }
  canvas->SetFont("Consolas", valueFontFactor * valueBox.Height(), {.bold = true});
  canvas->SetTextColor(UiPalette::white);
  canvas->DrawAlignedText(value, valueBox, centred);
  // Must run while the value's bold font is still set; after the unit's SetFont the width would be
  // that of smaller text.
  const RectF measured = canvas->MeasureText(0, 0, value);

  if (!readout.unit.empty()) {
    const PointF c = valueBox.Center();
    // The value is centred, so its right end lies half its width from the centre: centre 100 and
    // width 60 start the unit at 130 plus the 1 mm gap. The bottom is the value's lower edge, so
    // kUnitBottom lines up with it.
    const RectF unitBox{c.x + measured.Width() / 2 + MmToPixels(kReadoutUnitGapMm), half.top + kTitleShare * h, Frame().right,
                        c.y + measured.Height() / 2};
    canvas->SetFont("Consolas", kUnitFontShare * valueBox.Height(), {.bold = true});
    canvas->SetTextColor(UiPalette::lightGray);
    canvas->DrawAlignedText(readout.unit, unitBox, {.vAlign = UnitVAlign(readout.unitPlacement)});
  }
  // NAN != 0 is true, so without isNumber a refused text would reach DrawArrow and get the left
  // arrow.
  if (readout.arrow && isNumber && number != 0) DrawArrow(canvas, number, half);
}

// Each readout's arrows stay in its own half: a right arrow with its tip 1.5 mm inside the half's
// right edge, a left arrow with its tip 1.5 mm inside the half's left edge.
void ParallelView::DrawArrow(Canvas* canvas, double value, const RectF& half) const {
  const float top = half.top + kTitleShare * Frame().Height();
  // 1.5 + 3.2 = 4.7 mm from the half's edge to the arrow's base leaves the tip 1.5 mm inside. The
  // left arrow mirrors this.
  const float inset = MmToPixels(kArrowEdgeMm + kArrowLengthMm);
  if (value > 0) {
    DrawDirectionArrow(canvas, half.right - inset, top, MmToPixels(kArrowSizeMm), static_cast<int32_t>(ArrowDirection::kRight));
  } else {
    DrawDirectionArrow(canvas, half.left + inset, top, MmToPixels(kArrowSizeMm), static_cast<int32_t>(ArrowDirection::kLeft));
  }
}

}  // namespace Vantir::UI
