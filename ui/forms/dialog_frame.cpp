// Placement, body fill and buttons shared by the small modal dialogs.
#include "ui/forms/dialog_frame.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/host/edit_view.h"
#include "ui/forms/text_sizes.h"
#include "ui/core/ui_form.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

// Gives the small dialogs their shared geometry, colours and drawing. The placing functions only
// write anchors, relative to the root (id 0) or to a sibling's id, and the making functions return
// a new view that the caller still has to anchor and add to a pack. The drawing functions run
// inside draw handlers and turn millimetres into pixels through the window's unit scale.
// PlaceDialog pins the form's own middle to the given point of the root: in a root 200 mm high, a
// 35 mm form reaches from 72.5 to 107.5 mm.
void PlaceDialog(uiForm* form, float widthMm, float heightMm) {
  form->SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  form->SetXSize(SizeAnchor(LayoutLength::Mm(widthMm)));
  form->SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.45f)));
  form->SetYSize(SizeAnchor(LayoutLength::Mm(heightMm)));
}

TextView* MakeDialogButton(int32_t id, const std::string& text) {
  auto* b = new TextView(id);
  b->Text = text;
  // The fill is the same as the dialog body's, so the opaque white border sets the button off
  // until hovering or pressing changes the fill.
  b->BackColor = kDialogFillColor;
  b->TextColor = Color{255, 255, 255, 232};
  b->BorderColor = Color{255, 255, 255, 255};
  b->HoverColor = ChromeColor::buttonHover;
  b->PressedColor = ChromeColor::buttonPressed;
  b->onLongPress = [](uiView*, float, float) {};
  return b;
}

TextView* MakeChoiceButton(int32_t id, const std::string& text) {
  auto* b = new TextView(id);
  b->Text = text;
  b->TextColor = Color{255, 255, 255, 232};
  b->BackColor = Color{80, 73, 119, 232};
  b->HoverColor = ChromeColor::buttonHover;
  b->PressedColor = ChromeColor::buttonPressed;
  return b;
}

void PlaceRightButton(uiView* button, int32_t aboveId, float gapMm) {
  // The first argument of an anchor picks the button's own edge (0 left, 1 right), the reference
  // picks the root's right edge. In a root 60 mm wide the button spans 43.5 to 54.5 mm.
  button->SetXAnchor1(PointAnchor(0, LayoutRef(0, 1), LayoutLength::Mm(-16.5f)));
  button->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-5.5f)));
  button->SetYAnchor1(PointAnchor(0, LayoutRef(aboveId, 1), LayoutLength::Mm(gapMm)));
  button->SetYSize(SizeAnchor(LayoutLength::Mm(kDialogButtonHeightMm)));
}

void PlaceBottomRightButton(uiView* button, float bottomGapMm) {
  button->SetXAnchor1(PointAnchor(0, LayoutRef(0, 1), LayoutLength::Mm(-16.5f)));
  button->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-5.5f)));
  // The button's bottom edge is pinned here, so the height extends upwards: a gap of 3 puts its
  // top 9 mm above the root's bottom.
  button->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-bottomGapMm)));
  button->SetYSize(SizeAnchor(LayoutLength::Mm(kDialogButtonHeightMm)));
}

void PlaceLeftOfButton(uiView* button, int32_t rightId) {
  // Both edges are measured from the right button's left edge. If that lies at 43.5 mm, this
  // button spans 30 to 41.5 mm.
  button->SetXAnchor1(PointAnchor(0, LayoutRef(rightId, 0), LayoutLength::Mm(-13.5f)));
  button->SetXAnchor2(PointAnchor(1, LayoutRef(rightId, 0), LayoutLength::Mm(-2)));
  button->SetYAnchor1(PointAnchor(0.5f, LayoutRef(rightId, 0.5f)));
  button->SetYSize(SizeAnchor(LayoutLength::Mm(kDialogButtonHeightMm)));
}

void StyleDialogField(uiEditView* field) {
  field->backColor = Color{80, 80, 80, 255};
  // Text colour and font size match what DrawDialogFieldText uses for a filled field; change them
  // together, or the text changes its look when editing starts.
  field->textColor = Color{255, 255, 255, 232};
  field->fontSize = kDialogFieldFontMm;
}

void DrawDialogFieldText(Canvas* canvas, const uiEditView* field, const std::string& placeholder) {
  const uiWindow* window = field->GetWindow();
  // Dividing by this turns millimetres into pixels: at 0.1 mm per pixel the 4.32 mm font becomes
  // 43.2 pixels. A field outside a window uses the default scale.
  const float mmPerPixel = window ? window->GetUnitScale() : kDefaultUnitScale;
  RectF textRect = field->Frame();
  textRect.left += 1.0f / GetPixelSizeMm();
  const bool empty = field->Text().empty();
  if (empty) {
    // A hint too long for the field is drawn smaller rather than cut: it names what to type.
    FittingTextSize(canvas, "Consolas", placeholder, textRect.Width(), kDialogFieldFontMm / mmPerPixel,
                    kSmallestTextMm / mmPerPixel);
  } else {
    canvas->SetFont("Consolas", kDialogFieldFontMm / mmPerPixel);
  }
  canvas->SetTextColor(empty ? Color{128, 128, 128, 200} : Color{255, 255, 255, 232});
  canvas->DrawAlignedText(empty ? placeholder : field->Text(), textRect,
                          {.align = Canvas::TextAlign::kLeading,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

void DrawDialogField(Canvas* canvas, const uiEditView* field, bool refused) {
  const RectF f = field->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  if (!field->IsEditing()) {
    // The tint is drawn first so that the outline and the text lie on top of it.
    if (refused) {
      canvas->SetFillColor(Color{128, 0, 0, 128});
      canvas->DrawRect(f, Canvas::DrawMode::kFill);
    }
    const uiWindow* window = field->GetWindow();
    canvas->SetStrokeWidth(0.2f / (window ? window->GetUnitScale() : kDefaultUnitScale));
    canvas->SetStrokeColor(Color{255, 255, 255, 232});
    canvas->DrawRect(f, Canvas::DrawMode::kStroke);
  }
  // The text is not empty here, so the empty placeholder passed along is never drawn.
  if (!field->Text().empty()) DrawDialogFieldText(canvas, field, std::string());
}

void FillDialogBody(uiView* view, Canvas* canvas) {
  const RectF& f = view->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  canvas->SetFillColor(kDialogFillColor);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
}

}  // namespace Vantir::UI
