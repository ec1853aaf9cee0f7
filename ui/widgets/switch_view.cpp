// The switch's drawing: the pill in the state's colour, a grey veil under the pointer, the knob.
#include "ui/widgets/switch_view.h"

#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

// Paints the switch from its public state and the window's pointer state, in layers from the pill
// up to the knob, and changes neither.
constexpr float kKnobInsetMm = 0.3f;
constexpr Color kPointerVeil{160, 160, 160, 128};

}  // namespace

uiSwitch::uiSwitch(int32_t id) : uiView(id) {
  SetXSize(SizeAnchor(LayoutLength::Mm(kWidthMm)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kHeightMm)));
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<const uiSwitch*>(v)->Draw(canvas); };
}

uiSwitch::~uiSwitch() = default;

void uiSwitch::Draw(Canvas* canvas) const {
  const RectF f = Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  const float r = f.Height() / 2;
  canvas->SetFillColor(on ? onColor : offColor);
  canvas->DrawRoundRect(f, r, r, Canvas::DrawMode::kFill);
  const int32_t pointer = GetPointerState();
  // The veil is half transparent, so the state's colour shows through. It goes on before the knob,
  // which keeps its own colour.
  if (pointer == uiWindow::kHover || pointer == uiWindow::kPressed) {
    canvas->SetFillColor(kPointerVeil);
    canvas->DrawRoundRect(f, r, r, Canvas::DrawMode::kFill);
  }
  // The radius is in pixels, so the inset in millimetres is divided by the millimetres per pixel.
  // A switch 5 mm high gets a knob radius of 2.5 - 0.3 = 2.2 mm.
  const float knob = r - kKnobInsetMm / ViewUnitScale(this);
  // The knob's centre is the centre of the pill's round end, which leaves the same gap all round.
  const float cx = on ? f.right - r : f.left + r;
  const float cy = f.top + r;
  canvas->SetFillColor(knobColor);
  canvas->DrawEllipse(RectF{cx - knob, cy - knob, cx + knob, cy + knob}, Canvas::DrawMode::kFill);
}

}  // namespace Vantir
