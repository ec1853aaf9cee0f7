// Drawing of the settings rows: the row area under the gap, its fills, mark bar and chevron, then
// the label and the value (normal row) or the label beside the switch (switch row).
#include "ui/forms/settings_rows.h"

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/ui_glyphs.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Width of the mark bar. LabelLeft adds the same length, so the label moves right by as much as
// the bar takes.
constexpr float kMarkBarMm = 1;
constexpr float kInsetMm = 2;
constexpr float kChevronSpaceMm = 2;
constexpr Color kChevronColor{200, 200, 200, 255};
// Font sizes are fractions of the row area's height, without the gap: a 40 pixel area gives a 20
// pixel label and a 16 pixel value.
constexpr float kSettingsLabelScale = 0.5f;
constexpr float kValueScale = 0.4f;
constexpr const char* kRowFont = "Consolas";

void SwallowDoubleClick(uiView* view) {
  view->onDoubleClick = [](uiView*, float, float) {};
}

// One line of text in `rect`, vertically centred and aligned as asked, neither wrapped nor
// shortened; `clipped` cuts it at the rectangle.
void DrawRowText(Canvas* canvas, const std::string& text, const RectF& rect, Color colour, float fontPx,
                 Canvas::TextAlign align, bool clipped) {
  if (clipped) {
    // The clip has to be undone by the matching Restore below, or it would also cut whatever is
    // drawn next on this canvas.
    canvas->Save();
    canvas->PushClipRect(rect);
  }
  canvas->SetFont(kRowFont, fontPx);
  canvas->SetTextColor(colour);
  canvas->DrawAlignedText(text, rect, {.align = align, .vAlign = Canvas::TextVAlign::kCentre});
  if (clipped) canvas->Restore();
}

void FillRect(Canvas* canvas, const RectF& r, Color colour) {
  canvas->SetFillColor(colour);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
}

}  // namespace

StRowBase::StRowBase() {
  uiGroup* root = Pack().Root();
  // DrawRow is pure virtual here, so the constructor must not call it directly. The lambda defers
  // the call to drawing time, when the derived row exists.
  root->onDraw = [this](uiView*, Canvas* canvas) { DrawRow(canvas); };
  SwallowDoubleClick(root);
}

StRowBase::~StRowBase() = default;

float StRowBase::Height() const {
  // With RowHeight 40 and Gap 6 the block is 46 pixels high; DrawRowArea takes the 6 off the top
  // again and leaves 40 for the row.
  const float row = RowHeight > 0 ? RowHeight : MmToPixels(kDefaultRowHeightMm);
  return row + Gap;
}

// The order of painting matters: the hover or pressed fill covers the background, and the mark bar
// and chevron come last so that no fill hides them. On false, rowArea is left unwritten, so
// callers must return without using it.
bool StRowBase::DrawRowArea(Canvas* canvas, RectF* rowArea) {
  const uiGroup* root = Pack().Root();
  RectF r = root->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return false;
  r.top += Gap;
  if (IsColorSet(BackColor)) FillRect(canvas, r, BackColor);
  const int32_t pointer = root->GetPointerState();
  if (pointer == uiWindow::kHover && IsColorSet(HoverColor)) FillRect(canvas, r, HoverColor);
  if (pointer == uiWindow::kPressed && IsColorSet(PressedColor)) FillRect(canvas, r, PressedColor);
  if (IsColorSet(MarkColor)) FillRect(canvas, RectF{r.left, r.top, r.left + MmToPixels(kMarkBarMm), r.bottom}, MarkColor);
  if (ShowChevron) DrawForwardChevron(canvas, kChevronColor, r.right - MmToPixels(kInsetMm), (r.top + r.bottom) / 2);
  *rowArea = r;
  return true;
}

float StRowBase::LabelLeft(const RectF& rowArea) const {
  // At 4 pixels per millimetre and a left edge of 0, the label starts at 8, or at 12 when there is
  // a mark bar.
  return rowArea.left + MmToPixels(kInsetMm) + (IsColorSet(MarkColor) ? MmToPixels(kMarkBarMm) : 0);
}

float StRowBase::ContentRight(const RectF& rowArea) const {
  // At 4 pixels per millimetre and a right edge of 400, content ends at 392, or at 384 to leave
  // room for the chevron.
  return rowArea.right - MmToPixels(kInsetMm) - (ShowChevron ? MmToPixels(kChevronSpaceMm) : 0);
}

StNormalItem::StNormalItem() = default;
StNormalItem::~StNormalItem() = default;

void StNormalItem::DrawRow(Canvas* canvas) {
  RectF r;
  if (!DrawRowArea(canvas, &r)) return;
  // Label and value each get one half and are clipped to it, so a long text is cut at the middle
  // and never runs into the other.
  const float middle = (r.left + r.right) / 2;
  if (!LabelText.empty()) {
    DrawRowText(canvas, LabelText, RectF{LabelLeft(r), r.top, middle, r.bottom}, LabelColor,
                kSettingsLabelScale * r.Height(), Canvas::TextAlign::kLeading, true);
  }
  if (!ValueText.empty()) {
    DrawRowText(canvas, ValueText, RectF{middle, r.top, ContentRight(r), r.bottom}, ValueColor,
                kValueScale * r.Height(), Canvas::TextAlign::kTrailing, true);
  }
}

StSwitchItem::StSwitchItem() {
  Switch = new uiSwitch(kSwitchId);
  // The switch keeps its own size (its second anchors); only its right edge and centre are pinned.
  Switch->SetXAnchor1(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kInsetMm)));
  Switch->SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  Pack().AddView(Switch);
  SwallowDoubleClick(Switch);
}

StSwitchItem::~StSwitchItem() = default;

void StSwitchItem::DrawRow(Canvas* canvas) {
  RectF r;
  if (!DrawRowArea(canvas, &r)) return;
  if (LabelText.empty()) return;
  // Without a chevron, ContentRight is where the switch's right edge is pinned, so taking off the
  // switch's width ends the label's rectangle at the switch's left edge.
  const float right = ContentRight(r) - Switch->Frame().Width();
  DrawRowText(canvas, LabelText, RectF{LabelLeft(r), r.top, right, r.bottom}, LabelColor, kSettingsLabelScale * r.Height(),
              Canvas::TextAlign::kLeading, false);
}

}  // namespace Vantir::UI
