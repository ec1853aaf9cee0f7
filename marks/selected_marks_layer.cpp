// Framing the selected user marks.
#include "marks/selected_marks_layer.h"

#include <algorithm>

#include "chartdata/viewport.h"
#include "marks/mark_edit_state.h"
#include "marks/user_mark_store.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/geometry/view_transform.h"

namespace Vantir {
namespace {

// Draws a box around each selected mark that lies in view. The ids come from a callback registered
// by SetSelectedMarksSource and are fetched anew on each draw, so the layer keeps no selection of
// its own. DrawSelection tests each mark's extent in world coordinates first, and only then
// converts it to a screen box and widens that by the margin.
constexpr float kFrameMarginMm = 3.0f;

// A static inside a function is built on first use, so a source can be registered at any point,
// even during static initialisation.
std::function<std::set<int32_t>()>& SelectionSource() {
  static std::function<std::set<int32_t>()> source;
  return source;
}

bool Intersects(const RectI& a, const RectI& b) {
  // Touching edges count as overlap, so a mark whose bounds have no width or height can still
  // pass.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The screen box of a mark: its vertices, or for a circle the square around its centre.
RectF ScreenBox(const UserMark& mark, const ViewTransform& transform, const Viewport& viewport) {
  // The mark must have at least one vertex; DrawSelection skips those without.
  double x, y;
  transform.WorldToScreen(mark.vertices[0].x, mark.vertices[0].y, &x, &y);
  RectF box{float(x), float(y), float(x), float(y)};
  if (mark.kind == kMarkCircle) {
    // The division turns the stored radius into metres: 5000 gives 50 m, which the viewport
    // converts to pixels.
    const float r = static_cast<float>(viewport.MetresToPixels(mark.radius / 100.0));
    box.Grow(-r, -r, r, r);
    return box;
  }
  // The box starts as the first vertex alone and grows to take in the others, since the mark's
  // world bounds are not used for drawing.
  for (const PointI& v : mark.vertices) {
    transform.WorldToScreen(v.x, v.y, &x, &y);
    box.left = std::min(box.left, float(x));
    box.right = std::max(box.right, float(x));
    box.top = std::min(box.top, float(y));
    box.bottom = std::max(box.bottom, float(y));
  }
  return box;
}

}  // namespace

// There is one source at a time; a new one replaces the last.
void SetSelectedMarksSource(std::function<std::set<int32_t>()> source) { SelectionSource() = std::move(source); }

std::set<int32_t> SelectedMarkIds() {
  const auto& source = SelectionSource();
  return source ? source() : std::set<int32_t>{};
}

}  // namespace Vantir

namespace OP {

using namespace Vantir;

void SelectObjectLyr::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  DrawSelection(canvas, viewport);
}

void SelectObjectLyr::DrawSelection(Canvas& canvas, const Viewport& viewport) {
  if (MarkEditState::Instance().editing) return;
  const std::set<int32_t> selected = SelectedMarkIds();
  if (selected.empty()) return;
  const PresentationLibrary* library = ProcessPresentationLibrary();
  const Palette* palette =
      library ? library->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId()) : nullptr;
  // Without a library or a palette there is no colour to draw with, so no frames appear.
  if (!palette) return;

  ViewTransform transform;
  transform.Setup(viewport, 0);
  // The transform must be set up before this call, as the visible area is derived from it.
  const RectI world = transform.ScreenRectToWorld(viewport.GetScreenRect());
  canvas.SetStrokeWidth(1);
  canvas.SetStrokeColor(palette->ColourByToken("CHBLK"));
  // With pixels of 0.25 mm the margin is 12 pixels, the same at any chart scale.
  const float margin = kFrameMarginMm / GetPixelSizeMm();
  const UserMarkStore& store = UserMarkStore::Instance();
  for (int32_t i = 0; i < store.Count(); ++i) {
    const UserMark* mark = store.At(i);
    if (!mark || !selected.count(mark->id) || mark->vertices.empty()) continue;
    // A circle reaches its radius beyond its one vertex.
    RectI extent = mark->bounds;
    if (mark->kind == kMarkCircle) {
      const double r = mark->radius;
      const PointI c = mark->vertices[0];
      // A centre at (1000, 2000) with radius 500 gives the extent 500 to 1500 by 1500 to 2500.
      extent = RectI{RoundToInt32(c.x - r), RoundToInt32(c.y - r), RoundToInt32(c.x + r), RoundToInt32(c.y + r)};
    }
    if (!Intersects(extent, world)) continue;
    RectF box = ScreenBox(*mark, transform, viewport);
    box.Grow(-margin, -margin, margin, margin);
    canvas.DrawRect(box, Canvas::DrawMode::kStroke);
  }
}

}  // namespace OP
