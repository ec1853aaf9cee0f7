// Drawing of the toolkit's text label: the shape's fill (pressed, hover or plain), the text, the
// border.
#include "ui/widgets/text_view.h"

#include <algorithm>

#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir {
namespace {

}  // namespace

// Draws a label in layers: the fill in the colour for the pointer state, then the text, then the
// border. The text is resolved again at each draw, so a callable source or a change of language
// shows at the next repaint. Lengths given in millimetres are divided by the view's millimetres
// per pixel.
uiTextView::uiTextView(int32_t id) : uiView(id) {
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<uiTextView*>(v)->Draw(canvas); };
}

uiTextView::~uiTextView() = default;

// Shared by fill and border so that both follow the same outline.
void uiTextView::DrawShape(Canvas* canvas, const RectF& r, int32_t mode) const {
  const auto drawMode = static_cast<Canvas::DrawMode>(mode);
  const float mmPerPx = ViewUnitScale(this);
  switch (shape) {
    case kRoundedRectangle:
      canvas->DrawRoundRect(r, cornerRadiusXMm / mmPerPx, cornerRadiusYMm / mmPerPx, drawMode);
      break;
    case kEllipse:
    // A circle is drawn as an ellipse because Draw has already cut the rectangle to a square.
    case kCircle:
      canvas->DrawEllipse(r, drawMode);
      break;
    default:
      canvas->DrawRect(r, drawMode);
      break;
  }
}

void uiTextView::Draw(Canvas* canvas) {
  const RectF frame = Frame();
  if (frame.Width() <= 0 || frame.Height() <= 0) return;
  RectF r = frame;
  if (shape == kCircle) {
    // The square takes the shorter side and stays centred: a frame of 40 by 20 gives a circle 20
    // wide, from 10 to 30.
    const float side = std::min(r.Width(), r.Height());
    const PointF c = r.Center();
    r = RectF{c.x - side / 2, c.y - side / 2, c.x + side / 2, c.y + side / 2};
  }
  const std::string shown = ResolveText(GetWindow(), text);

  Color fill = backgroundColor;
  // Pressed wins over hover. A pressed label without a pressed colour shows its plain background,
  // not the hover colour.
  if (IsPressedLook(this)) {
    if (HasColour(pressedBackgroundColor)) fill = pressedBackgroundColor;
  } else if (IsHovered(this) && HasColour(hoverBackgroundColor)) {
    fill = hoverBackgroundColor;
  }
  if (HasColour(fill)) {
    canvas->SetFillColor(fill);
    DrawShape(canvas, r, static_cast<int32_t>(Canvas::DrawMode::kFill));
  }

  const float mmPerPx = ViewUnitScale(this);
  if (!shown.empty()) {
    RectF textRect = r;
    textRect.Offset(textOffsetXMm / mmPerPx, textOffsetYMm / mmPerPx);
    // fontSize is either millimetres or a fraction of the frame's height: 0.6 in a label 6 mm high
    // gives 3.6 mm.
    const float size = fontSizeInMm ? fontSize / mmPerPx : frame.Height() * fontSize;
    canvas->SetFont(fontFamily, size, {.italic = italic, .bold = bold});
    canvas->SetTextColor(textColor);
    // The alignment fields are cast straight to the canvas enums, so their values have to stay in
    // step with them.
    canvas->DrawAlignedText(shown, textRect,
                            {.align = static_cast<Canvas::TextAlign>(hAlign),
                             .vAlign = static_cast<Canvas::TextVAlign>(vAlign),
                             .boxed = fitText,
                             .singleLine = true,
                             .ellipsis = true});
  }
  // Drawn last so that neither the fill nor the text covers it.
  if (HasColour(borderColor)) {
    canvas->SetStrokeColor(borderColor);
    canvas->SetStrokeWidth(borderWidthMm / mmPerPx);
    DrawShape(canvas, r, static_cast<int32_t>(Canvas::DrawMode::kStroke));
  }
}

}  // namespace Vantir
