// Chart text drawer: S-52 text placement and halo on a canvas.
#include "render/painter/chart_text_drawer.h"

#include <cmath>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"

namespace Vantir {

// Places text around an anchor point and paints it on the bound canvas. Drawing measures the text
// first, turns the measured size into a justified box here, and then paints at that box's top left
// corner, halo copies before the text itself. Font settings may be changed before or after
// binding: they are kept in the drawer and sent to the canvas whenever one is bound. Text colour
// is sent only at drawing time.
RectF ComputeTextBox(float left, float top, float w, float h, int32_t hJustify, int32_t vJustify, int8_t xOffset,
                     int8_t yOffset) {
  // The same code means different things on each axis: 1 centres horizontally but puts the text
  // above the anchor vertically, and 2 ends it at the anchor horizontally but centres it
  // vertically. For a 40 x 12 text, code 2 on both axes gives dx -40 and dy -6.
  const float dx = hJustify == kJustifyCentre ? -w / 2 : hJustify == kJustifyEnd ? -w : 0.0f;
  const float dy = vJustify == kJustifyCentre ? -h : vJustify == kJustifyEnd ? -h / 2 : 0.0f;
  RectF box;
  box.left = left + xOffset * h * 0.5f + dx;
  box.top = top + yOffset * h + dy;
  box.right = box.left + w;
  box.bottom = box.top + h;
  return box;
}

void ChartTextDrawer::ApplyFont() {
  if (canvas_ == nullptr) return;
  canvas_->SetFont(fontName_, FontPixels(), Canvas::FontStyle{.italic = italic_, .bold = bold_});
}

void ChartTextDrawer::BindCanvas(Canvas* canvas) {
  if (canvas == nullptr) return;
  canvas_ = canvas;
  ApplyFont();
}

void ChartTextDrawer::SetPixelSizeMm(float mm) {
  // Rejects non-finite, negative and near-zero sizes, because FontPixels and the halo distance
  // divide by this value.
  if (!std::isfinite(mm) || std::fabs(mm - pixelSizeMm_) <= 1e-6f || std::fabs(mm) <= 1e-6f || mm < 0) return;
  pixelSizeMm_ = mm;
  ApplyFont();
}

void ChartTextDrawer::ApplyUnitScale() { SetPixelSizeMm(GetPixelSizeMm()); }

void ChartTextDrawer::SetFont(const std::string& name, float points, bool italic, bool bold) {
  // Skips sending an unchanged font. As an example of the size sent, 10 points at 0.2 mm per pixel
  // become 17.55 pixels.
  if (name == fontName_ && std::fabs(points - pointSize_) <= 1e-6f && italic == italic_ && bold == bold_) return;
  fontName_ = name;
  pointSize_ = points;
  italic_ = italic;
  bold_ = bold;
  ApplyFont();
}

void ChartTextDrawer::SetCanvasTextColour(Color colour) {
  // Uses the canvas without a null check, so callers must have tested it. An equal colour is not
  // set again.
  if (!(canvas_->CurrentState().textColor == colour)) canvas_->SetTextColor(colour);
}

RectF ChartTextDrawer::MeasureText(float x, float y, std::string_view text, int32_t hJustify, int32_t vJustify,
                                   int8_t xOffset, int8_t yOffset) {
  if (canvas_ == nullptr || text.empty()) return RectF{0, 0, 0, 0};
  RectF r = canvas_->MeasureText(x, y, text);
  return ComputeTextBox(r.left, r.top, r.Width(), r.Height(), hJustify, vJustify, xOffset, yOffset);
}

void ChartTextDrawer::DrawText(float x, float y, std::string_view text, int32_t hJustify, int32_t vJustify,
                               int8_t xOffset, int8_t yOffset) {
  if (canvas_ == nullptr || text.empty()) return;
  RectF box = MeasureText(x, y, text, hJustify, vJustify, xOffset, yOffset);
  if (halo) {
    SetCanvasTextColour(haloColor);
    // The halo distance is in pixels: at 0.25 mm per pixel it is 0.8.
    const float d = 0.2f / pixelSizeMm_;
    canvas_->DrawText(box.left - d, box.top, text);
    canvas_->DrawText(box.left + d, box.top, text);
    canvas_->DrawText(box.left, box.top - d, text);
    canvas_->DrawText(box.left, box.top + d, text);
  }
  SetCanvasTextColour(textColor);
  canvas_->DrawText(box.left, box.top, text);
}

RectF ChartTextDrawer::MeasureTextInBox(double x, double y, float width, std::string_view text, int32_t hJustify,
                                        int32_t vJustify, int8_t xOffset, int8_t yOffset) {
  if (canvas_ == nullptr || text.empty()) return RectF{0, 0, 0, 0};
  // These settings stay on the canvas after measuring, and DrawTextInBox relies on them for its
  // own drawing calls.
  canvas_->SetTextAlign(hJustify == kJustifyCentre ? Canvas::TextAlign::kCentre
                        : hJustify == kJustifyEnd  ? Canvas::TextAlign::kTrailing
                                                   : Canvas::TextAlign::kLeading);
  canvas_->SetTextVAlign(Canvas::TextVAlign::kTop);
  canvas_->SetSingleLine(false);
  RectF r = canvas_->MeasureTextInBox(float(x), float(y), width, 0.0f, text, Canvas::MeasureWidth::kBox);
  // The full wrapping width is used instead of the measured one, since the canvas aligns the lines
  // inside that width.
  return ComputeTextBox(float(x), r.top, width, r.Height(), hJustify, vJustify, xOffset, yOffset);
}

void ChartTextDrawer::DrawTextInBox(double x, double y, float width, std::string_view text, int32_t hJustify,
                                    int32_t vJustify, int8_t xOffset, int8_t yOffset) {
  if (canvas_ == nullptr || text.empty()) return;
  // Must run before the drawing calls even apart from the box, because it sets the alignment and
  // multi-line mode they need.
  RectF box = MeasureTextInBox(x, y, width, text, hJustify, vJustify, xOffset, yOffset);
  if (halo) {
    SetCanvasTextColour(haloColor);
    const float d = 0.2f / pixelSizeMm_;
    canvas_->DrawTextInBox(box.left - d, box.top, width, 0.0f, text);
    canvas_->DrawTextInBox(box.left + d, box.top, width, 0.0f, text);
    canvas_->DrawTextInBox(box.left, box.top - d, width, 0.0f, text);
    canvas_->DrawTextInBox(box.left, box.top + d, width, 0.0f, text);
  }
  SetCanvasTextColour(textColor);
  canvas_->DrawTextInBox(box.left, box.top, width, 0.0f, text);
}

ChartTextDrawer& GetChartTextDrawer() {
  static ChartTextDrawer drawer;
  return drawer;
}

void DrawChartTextInBox(double x, double y, float width, std::string_view text, int32_t hJustify, int32_t vJustify,
                        int8_t xOffset, int8_t yOffset) {
  GetChartTextDrawer().DrawTextInBox(x, y, width, text, hJustify, vJustify, xOffset, yOffset);
}

}  // namespace Vantir
