// Glyphs of the window chrome.
#include "ui/widgets/ui_glyphs.h"

#include <algorithm>

#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir {

namespace {

// Draws each glyph as a few strokes computed from a centre point or a rectangle. The public
// functions return early on a null canvas, convert millimetres to pixels at each call, and bracket
// their drawing between BeginGlyph and Restore.
constexpr float kStrokeMm = 0.38f;
constexpr float kHalfGlyphMm = 1.2f;
constexpr float kChevronHalfWidthMm = 0.6f;
constexpr float kChevronRise = 2.2f;  // half height of a chevron in half widths
constexpr float kMaximizeBandMm = 0.6f;

// Sets the glyph stroke on a saved canvas state; the caller restores it.
void BeginGlyph(Canvas* canvas, Color color) {
  // Save must come before the setters so that the caller's single Restore undoes them all. Flat
  // caps end a stroke exactly at its endpoints, which keeps the glyphs at their computed size.
  canvas->Save();
  canvas->SetStrokeWidth(MmToPixels(kStrokeMm));
  canvas->SetLineCap(Canvas::kCapFlat);
  canvas->SetStrokeColor(color);
}

// `direction` is 1 or -1 and mirrors the shape about x: with 1 the tip lies at x - c and both ends
// at x + c, so it points left. The half height is 2.2 * 0.6 = 1.32 mm. The canvas must not be
// null.
void DrawChevron(Canvas* canvas, Color color, float x, float y, float direction) {
  const float c = MmToPixels(kChevronHalfWidthMm);
  BeginGlyph(canvas, color);
  canvas->MoveTo(x + direction * c, y - kChevronRise * c);
  canvas->LineTo(x - direction * c, y);
  canvas->LineTo(x + direction * c, y + kChevronRise * c);
  canvas->EndPath(Canvas::DrawMode::kStroke);
  canvas->Restore();
}

}  // namespace

void DrawCrossGlyph(Canvas* canvas, const RectF& rect) {
  const float arm = rect.Width() / 5;
  // A 50 by 30 rectangle has arm 10 and half size (30 - 20) / 2 = 5; at 50 by 18 nothing is drawn,
  // as 20 > 18. The width test only catches a negative width.
  if (!canvas || 2 * arm > rect.Width() || 2 * arm > rect.Height()) return;
  const float half = (std::min(rect.Width(), rect.Height()) - 2 * arm) / 2;
  const float cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  BeginGlyph(canvas, UiPalette::white);
  canvas->DrawLine(cx - half, cy - half, cx + half, cy + half);
  canvas->DrawLine(cx - half, cy + half, cx + half, cy - half);
  canvas->Restore();
}

void DrawBackChevron(Canvas* canvas, float x, float y) {
  if (canvas) DrawChevron(canvas, UiPalette::white, x, y, 1);
}

void DrawForwardChevron(Canvas* canvas, Color color, float x, float y) {
  if (canvas) DrawChevron(canvas, color, x, y, -1);
}

void DrawCloseGlyph(Canvas* canvas, Color color, float x, float y) {
  if (!canvas) return;
  const float h = MmToPixels(kHalfGlyphMm);
  BeginGlyph(canvas, color);
  canvas->DrawLine(x - h, y - h, x + h, y + h);
  canvas->DrawLine(x - h, y + h, x + h, y - h);
  canvas->Restore();
}

void DrawMinimizeGlyph(Canvas* canvas, Color color, float x, float y) {
  if (!canvas) return;
  const float h = MmToPixels(kHalfGlyphMm);
  BeginGlyph(canvas, color);
  canvas->DrawLine(x - h, y, x + h, y);
  canvas->Restore();
}

void DrawMaximizeGlyph(Canvas* canvas, const RectF& rect, Color color, bool fullScreen) {
  if (!canvas) return;
  const float inset = MmToPixels(kHalfGlyphMm);
  // A 10 by 6 mm rectangle gives a 7.6 by 3.6 mm outline; both sides must exceed 2.4 mm for an
  // area to remain.
  const RectF inner{rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
  BeginGlyph(canvas, color);
  canvas->DrawRect(inner, Canvas::DrawMode::kStroke);
  if (fullScreen) {
    // Set after BeginGlyph's Save, so the Restore below also brings back the caller's fill colour.
    canvas->SetFillColor(color);
    canvas->DrawRect(RectF{inner.left, inner.top, inner.right, inner.top + MmToPixels(kMaximizeBandMm)},
                     Canvas::DrawMode::kFill);
  }
  canvas->Restore();
}

}  // namespace Vantir
