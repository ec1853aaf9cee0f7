// Drawing the geometry being edited.
#include "marks/edited_object_layer.h"

#include <cmath>
#include <cstdio>

#include "app/main_dialog.h"
#include "chartdata/viewport.h"
#include "foundation/distance_text.h"
#include "marks/mark_edit_state.h"
#include "marks/user_mark_store.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/overlays/main_window_pointer.h"

namespace OP {

using namespace Vantir;

namespace {

// Paints the shape under edit on top of the chart from the editing state and the current pointer
// position. Each paint stores the pointer's world position, builds a preview of the vertices with
// the pointer's point included where one would be added, converts that to screen pixels, and then
// draws outline, handles and leg label in that order, so the label lies on top. A circle is drawn
// by a separate path that reads the stored radius from the mark. The preview and screen buffers
// are members refilled at each paint and share one indexing, which the handle and leg code rely
// on.
constexpr float kHandleMm = 1.5f;     // handle half-size and crosshair half-length
constexpr float kCentreDotMm = 0.5f;  // half-size of a circle's centre dot
constexpr float kLegFontMm = 3.0f;
constexpr float kLegGapMm = 2.0f;     // leg label to the right of its anchor
constexpr float kRadiusLabelPoints = 12.0f;
constexpr Color kEditedObjectInk{0, 0, 0, 255};
constexpr Color kOrange{255, 128, 0, 255};
constexpr uint8_t kHandleFillAlpha = 128;

// The limits themselves count as inside. A NaN coordinate fails the comparison and so counts as
// outside.
bool InWorld(double x, double y) {
  return std::fabs(x) <= Viewport::kWorldHalf && std::fabs(y) <= Viewport::kWorldHalf;
}

// Rhumb-line bearing and distance between two world points (metres); false off the ellipsoid.
bool RhumbLeg(const PointD& from, const PointD& to, double* bearing, double* metres) {
  double lon1, lat1, lon2, lat2;
  ChartProjection().Inverse(from.x, from.y, &lon1, &lat1);
  ChartProjection().Inverse(to.x, to.y, &lon2, &lat2);
  // The projection hands back longitude first while the ellipsoid takes latitude first, so the
  // argument order changes between these calls.
  return ChartEllipsoid().RhumbLineInverse(lat1, lon1, lat2, lon2, bearing, metres);
}

PointI ToScreen(const Viewport& viewport, const PointD& p) {
  PointI s;
  viewport.MapToScreen(p.x, p.y, &s.x, &s.y);
  return s;
}

void DrawCrosshair(Canvas& canvas, const PointF& at, float h) {
  canvas.DrawLine(at.x - h, at.y, at.x + h, at.y);
  canvas.DrawLine(at.x, at.y - h, at.x, at.y + h);
}

void DrawHandle(Canvas& canvas, const PointI& at, float h, Color colour) {
  // The fill is half transparent so that the chart stays visible under the handle; the outline
  // keeps the full colour.
  canvas.SetFillColor(Color::WithAlpha(colour, kHandleFillAlpha));
  canvas.SetStrokeColor(colour);
  canvas.DrawRect(RectF{at.x - h, at.y - h, at.x + h, at.y + h}, Canvas::DrawMode::kFillAndStroke);
}

// Gives null when there is no presentation library, so callers must check before asking for a
// colour.
const Palette* CurrentPalette() {
  const PresentationLibrary* library = ProcessPresentationLibrary();
  return library ? library->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId()) : nullptr;
}

}  // namespace

void CObjLyr::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  PointF pointer;
  const CCorvaneDlg* dialog = GetMainDialog();
  // Nothing is drawn unless editing is on, the main dialog exists and a pointer position is
  // available, since the preview is built around the pointer.
  if (!MarkEditState::Instance().editing || !dialog || !MainWindowPointer(&pointer)) return;
  DrawEdit(canvas, viewport, pointer, dialog->draggedVertex);
}

// An empty string means the leg could not be computed, and the caller then draws no label. A
// bearing of 45.04 is written as "45.0° " before the distance.
std::string CObjLyr::LegLabel(const PointD& from, const PointD& to, bool withTotal, double total) {
  double bearing = 0, metres = 0;
  if (!RhumbLeg(from, to, &bearing, &metres)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.1f° ", bearing);
  std::string label = text + FormatDistance(metres);
  if (withTotal) label += "\r\n总长: " + FormatDistance(total);
  return label;
}

void CObjLyr::DrawEdit(Canvas& canvas, const Viewport& viewport, const PointF& pointer, int32_t draggedVertex) {
  MarkEditState& state = MarkEditState::Instance();
  if (!state.editing) return;
  double x, y;
  viewport.ScreenToMap(pointer.x, pointer.y, &x, &y);
  if (!InWorld(x, y)) return;
  state.cursorMap = PointD{x, y};
  // A result of 0 or more is the index in preview_ of the point that stands for the pointer; a
  // negative one means preview_ holds no such extra point. The steps below choose leg and handle
  // colours by it.
  const int32_t position = state.PreviewAddPoint(state.cursorMap, &preview_);
  if (preview_.empty()) return;
  // This comes before the palette check because the circle uses fixed colours, so it still appears
  // when no palette is available.
  if (state.kind == kMarkCircle) DrawCircleEdit(canvas, viewport, pointer);

  const Palette* palette = CurrentPalette();
  if (!palette) return;
  const float px = GetPixelSizeMm();
  canvas.SetStrokeWidth(1);
  if (state.addMode == MarkEditState::kAddAppend) {
    canvas.SetStrokeColor(palette->ColourByToken("CHBLK"));
    DrawCrosshair(canvas, pointer, kHandleMm / px);
  }
  std::string label;
  PointI anchor;
  // The label is worked out here but drawn last, after the outline and handles that could
  // otherwise cover it.
  const bool leg = LegOfPreview(position, viewport, &label, &anchor);

  screenPoints_.clear();
  for (size_t i = 0; i < preview_.size(); ++i) {
    if (state.addMode == MarkEditState::kAddMoving && static_cast<int32_t>(i) == draggedVertex) {
      // While a vertex is dragged, only the preview copy follows the pointer. The stored vertex
      // changes on release, so the editing state still holds the old position during the drag.
      preview_[i] = state.cursorMap;
    }
    screenPoints_.push_back(ToScreen(viewport, preview_[i]));
  }
  DrawOutline(canvas, *palette);
  DrawHandles(canvas, viewport, *palette, position, draggedVertex);
  if (leg && !label.empty()) {
    canvas.SetFont("Consolas", kLegFontMm / px);
    canvas.SetTextColor(palette->ColourByToken("CHBLK"));
    canvas.DrawText(anchor.x + kLegGapMm / px, static_cast<float>(anchor.y), label);
  }
}

// Picks the leg that ends at the pointer. Appending, it is the last one: with 4 preview points,
// from 2 to 3. Inserting at position 1, it runs from point 2 back to point 1, so the label is
// anchored at the pointer in both cases. A circle, fewer than two points or another mode has no
// leg.
bool CObjLyr::LegOfPreview(int32_t position, const Viewport& viewport, std::string* label, PointI* anchor) const {
  const MarkEditState& state = MarkEditState::Instance();
  const int32_t n = static_cast<int32_t>(preview_.size());
  if ((state.kind != kMarkLine && state.kind != kMarkArea) || n < 2 || position < 0) return false;
  int32_t from, to;
  if (state.addMode == MarkEditState::kAddAppend) {
    from = n - 2;
    to = n - 1;
  } else if (state.addMode == MarkEditState::kAddInsert && position + 1 < n) {
    from = position + 1;
    to = position;
  } else {
    return false;
  }
  double total = 0;
  // The sum covers the whole preview, including the legs to the pointer, so a line's total shows
  // the length it would have after the click. A leg that cannot be computed adds nothing.
  for (int32_t i = 1; i < n; ++i) {
    double bearing, metres;
    if (RhumbLeg(preview_[i - 1], preview_[i], &bearing, &metres)) total += metres;
  }
  *anchor = ToScreen(viewport, preview_[to]);
  *label = LegLabel(preview_[from], preview_[to], state.kind == kMarkLine, total);
  return true;
}

void CObjLyr::DrawOutline(Canvas& canvas, const Palette& palette) {
  const MarkEditState& state = MarkEditState::Instance();
  const size_t n = screenPoints_.size();
  if (n < 2 || (state.kind != kMarkLine && state.kind != kMarkArea)) return;
  canvas.SetStrokeWidth(1);
  canvas.SetStrokeColor(palette.ColourByToken("CHBLK"));
  canvas.MoveTo(screenPoints_[0].x, screenPoints_[0].y);
  for (size_t i = 1; i < n; ++i) canvas.LineTo(screenPoints_[i].x, screenPoints_[i].y);
  // Two points of an area are just one segment; the ring is closed from the third point on.
  if (state.kind == kMarkArea && n > 2) canvas.ClosePath();
  canvas.EndPath(Canvas::DrawMode::kStroke);
}

void CObjLyr::DrawHandles(Canvas& canvas, const Viewport& viewport, const Palette& palette, int32_t position,
                          int32_t draggedVertex) {
  const MarkEditState& state = MarkEditState::Instance();
  const float h = kHandleMm / GetPixelSizeMm();
  const RectI screen = viewport.GetScreenRect();
  const Color black = palette.ColourByToken("CHBLK");
  const Color red = palette.ColourByToken("CHRED");
  for (int32_t m = 0; m < static_cast<int32_t>(screenPoints_.size()); ++m) {
    const PointI& s = screenPoints_[static_cast<size_t>(m)];
    // Handles whose centre lies outside the screen are skipped, while the outline above still uses
    // their points.
    if (s.x < screen.left || s.x > screen.right || s.y < screen.top || s.y > screen.bottom) continue;
    if (position >= 0) {
      if (m == position) continue;  // the pointer itself
      // Preview indexes after the pointer's point are one higher than the stored vertex indexes,
      // and selection is kept by stored index. With position 2, preview points 0, 1 and 3 are
      // vertices 0, 1 and 2.
      const int32_t vertex = m > position ? m - 1 : m;
      DrawHandle(canvas, s, h, state.IsVertexSelected(vertex) ? red : black);
    } else if (m == draggedVertex) {
      // A pressed vertex shows as a red handle until the pointer really drags it, then becomes a
      // crosshair so the exact spot stays visible.
      if (state.addMode == MarkEditState::kAddMoving) {
        canvas.SetStrokeColor(black);
        DrawCrosshair(canvas, PointF{float(s.x), float(s.y)}, h);
      } else {
        DrawHandle(canvas, s, h, red);
      }
    } else {
      DrawHandle(canvas, s, h, m == state.highlightedVertex ? red : black);
    }
  }
}

void CObjLyr::DrawCircleEdit(Canvas& canvas, const Viewport& viewport, const PointF& pointer) {
  MarkEditState& state = MarkEditState::Instance();
  const UserMark* mark = UserMarkStore::Instance().FindById(state.editedMarkId);
  if (!mark) return;
  const float px = GetPixelSizeMm();
  canvas.SetStrokeWidth(1);
  canvas.SetStrokeColor(kEditedObjectInk);
  if (state.addMode == MarkEditState::kAddAppend) DrawCrosshair(canvas, pointer, kHandleMm / px);
  if (state.vertices.empty()) return;
  double x, y;
  viewport.ScreenToMap(pointer.x, pointer.y, &x, &y);
  state.cursorMap = PointD{x, y};
  double cx, cy;
  viewport.MapToScreenD(state.vertices[0].x, state.vertices[0].y, &cx, &cy);
  // The centre is cut to whole pixels once, so that the dot, the radius line and the circle share
  // the same point.
  const PointI centre{static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
  const float dot = kCentreDotMm / px;
  canvas.SetFillColor(kEditedObjectInk);
  canvas.DrawEllipse(RectF{centre.x - dot, centre.y - dot, centre.x + dot, centre.y + dot}, Canvas::DrawMode::kFill);

  float r;
  // The stored radius is in centimetres and 0 means none is set yet: 50000 gives a circle of 500
  // metres. With 0 the radius is the pixel distance to the pointer, drawn with its line and label.
  if (mark->radius != 0) {
    r = static_cast<float>(viewport.MetresToPixels(mark->radius / 100.0));
  } else {
    r = std::hypot(pointer.x - centre.x, pointer.y - centre.y);
    canvas.DrawLine(static_cast<float>(centre.x), static_cast<float>(centre.y), pointer.x, pointer.y);
    DrawRadiusLabel(canvas, viewport, pointer, centre);
  }
  RectF box;
  box.Set(static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.x),
          static_cast<float>(centre.y));
  // The box starts with no size at the centre and is pushed out by r on each side, which makes the
  // ellipse fitted in it a circle.
  box.Grow(-r, -r, r, r);
  canvas.SetStrokeColor(kEditedObjectInk);
  canvas.DrawEllipse(box, Canvas::DrawMode::kStroke);
}

void CObjLyr::DrawRadiusLabel(Canvas& canvas, const Viewport& viewport, const PointF& pointer, const PointI& centre) {
  PointD from, to;
  viewport.ScreenToMap(pointer.x, pointer.y, &from.x, &from.y);
  viewport.ScreenToMap(centre.x, centre.y, &to.x, &to.y);
  double bearing = 0, metres = 0;
  if (!RhumbLeg(from, to, &bearing, &metres)) return;
  char degrees[32];
  std::snprintf(degrees, sizeof degrees, "%.1f°", bearing);
  const std::string text = "距离" + FormatDistance(metres) + "\r\n方位角" + degrees;

  ChartTextDrawer drawer;
  drawer.ApplyUnitScale();
  drawer.BindCanvas(&canvas);
  drawer.SetFont("", std::max(1.0f, DisplaySettings::Instance().GetFontScale() * kRadiusLabelPoints), false, false);
  // The text is measured with the same position and alignment as it is drawn with below, so the
  // orange box fits behind it.
  const RectF box = drawer.MeasureText(pointer.x, pointer.y, text, kJustifyStart, kJustifyCentre, 1, 0);
  canvas.SetFillColor(kOrange);
  canvas.DrawRect(box, Canvas::DrawMode::kFill);
  drawer.SetColor(kEditedObjectInk);
  drawer.DrawText(pointer.x, pointer.y, text, kJustifyStart, kJustifyCentre, 1, 0);
  drawer.UnbindCanvas();
}

}  // namespace OP
