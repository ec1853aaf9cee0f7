// Placement shorthands and buttons of the mark panels.
#include "marks/panel_layout.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/forms/dialog_frame.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_view.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir {
namespace {

// Builds the views of the mark panels and ties their edges to other views in millimetres. In each
// anchor the first number is the point of the view itself, 0 for its left or top and 1 for its
// right or bottom. The Make functions only create and style a view, which the caller must still
// place and add to a pack; AddButtonRow does all of that itself. DrawPanelEdit paints a field at
// the frame the layout gave it.
constexpr float kEditFrameMm = 0.2f;

}  // namespace

// No width is set; it follows from the two edges. Offsets are signed, so a right offset of -2 ends
// the view 2 mm left of the reference point.
void SpanX(uiView* view, LayoutRef left, float leftMm, LayoutRef right, float rightMm) {
  view->SetXAnchor1(PointAnchor(0, left, LayoutLength::Mm(leftMm)));
  view->SetXAnchor2(PointAnchor(1, right, LayoutLength::Mm(rightMm)));
}

void SpanY(uiView* view, LayoutRef top, float topMm, LayoutRef bottom, float bottomMm) {
  view->SetYAnchor1(PointAnchor(0, top, LayoutLength::Mm(topMm)));
  view->SetYAnchor2(PointAnchor(1, bottom, LayoutLength::Mm(bottomMm)));
}

void TopAndHeight(uiView* view, LayoutRef top, float topMm, float heightMm) {
  view->SetYAnchor1(PointAnchor(0, top, LayoutLength::Mm(topMm)));
  view->SetYSize(SizeAnchor(LayoutLength::Mm(heightMm)));
}

void BottomAndHeight(uiView* view, LayoutRef bottom, float bottomMm, float heightMm) {
  // The first anchor holds the view's bottom here, so the height extends upwards: offset 0 and
  // height 8 take the last 8 mm above the reference.
  view->SetYAnchor1(PointAnchor(1, bottom, LayoutLength::Mm(bottomMm)));
  view->SetYSize(SizeAnchor(LayoutLength::Mm(heightMm)));
}

UI::TextView* MakePanelButton(int32_t id, const std::string& text) {
  auto* b = new UI::TextView(id);
  b->Text = text;
  b->BackColor = kPanelButtonFill;
  b->TextColor = Color{255, 255, 255, 255};
  b->HoverColor = ChromeColor::buttonHover;
  b->PressedColor = ChromeColor::buttonPressed;
  return b;
}

std::vector<UI::TextView*> AddButtonRow(uiPack& pack, const std::vector<PanelButtonSpec>& buttons,
                                        const std::function<void(uiView*)>& placeY) {
  std::vector<UI::TextView*> out;
  for (const PanelButtonSpec& b : buttons) {
    UI::TextView* view = MakePanelButton(b.id, b.text);
    // Fractions of the pack root's width: 0.3 to 0.7 covers the middle 40 percent. Neighbours that
    // share a fraction meet without a gap.
    SpanX(view, LayoutRef(0, b.from), 0, LayoutRef(0, b.to), 0);
    placeY(view);
    // The action is copied into the handler because the specs may be temporaries that are gone
    // after the call; a reference would dangle. An empty action makes a button that does nothing.
    view->onClick = [action = b.onClick](uiView*, float, float) {
      if (action) action();
    };
    pack.AddView(view);
    out.push_back(view);
  }
  return out;
}

uiEditView* MakePanelEdit(int32_t id) {
  auto* edit = new uiEditView(id);
  UI::StyleDialogField(edit);
  return edit;
}

void DrawPanelEdit(uiEditView* edit, Canvas* canvas, Color frame, const std::string& placeholder) {
  const RectF& r = edit->Frame();
  // A field without a width or height has nothing to paint.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetFillColor(edit->backColor);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  if (!edit->IsEditing()) {
    // The stroke width is in pixels: 0.2 mm with pixels of 0.1 mm gives 2.
    canvas->SetStrokeWidth(kEditFrameMm / GetPixelSizeMm());
    canvas->SetStrokeColor(frame);
    canvas->DrawRect(r, Canvas::DrawMode::kStroke);
  }
  // Drawn last, since the fill would otherwise cover the text.
  UI::DrawDialogFieldText(canvas, edit, placeholder);
}

UI::TextView* MakePanelLabel(int32_t id, const std::string& text) {
  auto* label = new UI::TextView(id);
  label->Text = text;
  label->TextColor = kPanelLabelColor;
  label->HAlign = 0;
  return label;
}

}  // namespace Vantir
