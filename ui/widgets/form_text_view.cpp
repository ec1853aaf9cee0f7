// Drawing of the form label: background, pointer fill, text, border.
#include "ui/widgets/form_text_view.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

// Paints a label from its public members in a fixed back-to-front order: background, pointer fill,
// text, border. The constructor installs this drawing as the view's onDraw handler, and both kinds
// of fill go through one helper that picks the plain or rounded shape. Apart from the corner
// radii, which are worked out once at construction, the look is read afresh at each draw.
TextView::TextView(int32_t id) : uiView(id) {
  CornerRadiusX = CornerRadiusY = 1.0f / GetPixelSizeMm();
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<TextView*>(v)->DrawLabel(canvas); };
}

TextView::~TextView() = default;

void TextView::FillShape(Canvas* canvas, const RectF& r, Color colour) const {
  canvas->SetFillColor(colour);
  if (Rounded) {
    canvas->DrawRoundRect(r, CornerRadiusX, CornerRadiusY, Canvas::DrawMode::kFill);
  } else {
    canvas->DrawRect(r, Canvas::DrawMode::kFill);
  }
}

void TextView::DrawLabel(Canvas* canvas) const {
  const RectF r = Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (IsColorSet(BackColor)) FillShape(canvas, r, BackColor);
  const int32_t pointer = GetPointerState();
  // This is painted over the background, not instead of it, so a translucent hover colour tints
  // the background and an opaque one hides it.
  if (pointer == uiWindow::kHover && IsColorSet(HoverColor)) FillShape(canvas, r, HoverColor);
  if (pointer == uiWindow::kPressed && IsColorSet(PressedColor)) FillShape(canvas, r, PressedColor);
  if (!Text.empty()) {
    RectF textRect = r;
    // Only the copy moves, so the fills and the border stay on the frame.
    textRect.Offset(TextOffset.x, TextOffset.y);
    canvas->SetTextColor(TextColor);
    // A label 40 pixels high with the default scale of 0.5 gets a 20 pixel font.
    canvas->SetFont(FontName, r.Height() * TextScale, {.italic = Italic, .bold = Bold});
    canvas->DrawAlignedText(Text, textRect,
                            {.align = static_cast<Canvas::TextAlign>(HAlign),
                             .vAlign = static_cast<Canvas::TextVAlign>(VAlign)});
  }
  if (IsColorSet(BorderColor)) {
    canvas->SetStrokeWidth(BorderWidth);
    canvas->SetStrokeColor(BorderColor);
    if (Rounded) {
      canvas->DrawRoundRect(r, CornerRadiusX, CornerRadiusY, Canvas::DrawMode::kStroke);
    } else {
      canvas->DrawRect(r, Canvas::DrawMode::kStroke);
    }
  }
}

}  // namespace Vantir::UI
