// Drawing the user marks into a frame.
#include "marks/user_mark_layer.h"

#include "chartdata/viewport.h"
#include "foundation/planar_geometry.h"
#include "app/engine_tick.h"
#include "marks/user_mark_store.h"
#include "marks/warning_marks.h"
#include "render/canvas/canvas.h"
#include "presentation/mark_styles.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/painter/mark_instruction_painters.h"
#include "render/thread/render_thread.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir {
namespace {

constexpr float kThinningMm = 0.5f;  // vertices closer than this on screen are dropped
constexpr int32_t kCircleSegments = 72;
constexpr Color kWarningColour{255, 0, 0, 220};
constexpr float kWarningStrokeMm = 0.8f;
constexpr float kWarningRingMm = 3;  // radius of the ring around a point mark

// All four edges count as inside; the rectangle must have left <= right and top <= bottom, or
// nothing matches.
bool Inside(const RectI& r, const PointI& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

void UserMarkLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  DrawMarks(canvas, viewport);
}

// DrawMark and DrawCircle dereference the style lookup without a check, so a mark must pass here
// first. ChangedSinceLastFrame applies the same filter, which keeps its list in step with the one
// DrawMarks builds.
bool UserMarkLayer::Drawable(const UserMark* mark) {
  if (!mark || mark->vertices.empty()) return false;
  const MarkStyleCatalog* catalog = MarkStylesForKind(mark->kind);
  const MarkStyle* style = catalog ? catalog->Find(mark->style) : nullptr;
  return style && !style->instructions.empty();
}

// Repeats the warning test of DrawMarks over the same marks in the same order, so the two lists
// can be compared entry by entry. Just near or not near is kept: a change from the selected ship
// to the own ship alone asks for no redraw. With no marks in the store, the empty probe is
// compared with the last list.
bool UserMarkLayer::ChangedSinceLastFrame() {
  if (!warningsValid_) return true;
  UserMarkStore& store = UserMarkStore::Instance();
  probe_.clear();
  if (store.IsLoaded() && store.Count() != 0) {
    ShipFix selected, own;
    CurrentShipFixes(&selected, &own);
    for (int32_t i = 0; i < store.Count(); ++i) {
      const UserMark* mark = store.At(i);
      if (!Drawable(mark)) continue;
      probe_.push_back(MarkWarningState(*mark, selected, own, GetMercator(), GetEllipsoid()) != kNotNear);
    }
  }
  return probe_ != warnings_;
}

void UserMarkLayer::DrawMarks(Canvas& canvas, const Viewport& viewport) {
  warnings_.clear();
  // Stays false until the walk has covered every mark. If SyncSettings fails or the walk is
  // interrupted, ChangedSinceLastFrame therefore reports a change and the frame is drawn again.
  warningsValid_ = false;
  UserMarkStore& store = UserMarkStore::Instance();
  if (!store.IsLoaded() || store.Count() == 0) {
    // A frame without marks is complete too; without this the layer would ask for a redraw each
    // time.
    warningsValid_ = true;
    return;
  }
  SymbolRenderer& painter = GetSymbolRenderer();
  if (!painter.SyncSettings()) return;

  const RectI screen{viewport.screenX, viewport.screenY, viewport.screenX + viewport.screenWidth,
                     viewport.screenY + viewport.screenHeight};
  painter.SetClipRect(screen);
  ViewTransform transform;
  // The thinning distance is converted to whole pixels: 0.5 mm on a screen with 0.25 mm pixels
  // gives 2.
  transform.Setup(viewport, RoundToInt32(kThinningMm / GetPixelSizeMm()));
  const RectI world = transform.ScreenRectToWorld(screen);

  // The positions are fetched once, so that every mark of the frame is judged against the same
  // fixes and the ship locks are not taken per mark.
  ShipFix selected, own;
  CurrentShipFixes(&selected, &own);
  const Mercator& projection = GetMercator();
  const Ellipsoid& ellipsoid = GetEllipsoid();

  ChartTextDrawer& text = GetChartTextDrawer();
  painter.BindCanvas(&canvas);
  text.BindCanvas(&canvas);
  bool whole = true;
  for (int32_t i = 0; i < store.Count(); ++i) {
    const UserMark* mark = store.At(i);
    if (!Drawable(mark)) continue;
    DrawMark(painter, *mark, transform, viewport, world);
    const bool warning = MarkWarningState(*mark, selected, own, projection, ellipsoid) != kNotNear;
    // Recorded for near and distant marks alike, since the comparison with the next probe goes by
    // position in the list.
    warnings_.push_back(warning);
    if (warning) DrawWarning(canvas, *mark, transform, projected_);
    // Tested after the mark and its outline are finished. It breaks rather than returns, because
    // the canvas must still be unbound from both painters below.
    if (RenderThread::IsInterrupted()) {
      whole = false;
      break;
    }
  }
  warningsValid_ = whole;
  text.UnbindCanvas();
  painter.UnbindCanvas();
}

void UserMarkLayer::DrawMark(SymbolRenderer& painter, const UserMark& mark, const ViewTransform& transform,
                             const Viewport& viewport, const RectI& world) {
  const InstructionList& instructions = MarkStylesForKind(mark.kind)->Find(mark.style)->instructions;
  const int32_t n = static_cast<int32_t>(mark.vertices.size());
  // Reset for each mark, so that one which projects nothing, such as a circle of radius 0, does
  // not leave DrawWarning tracing the points of the mark before it.
  projected_ = 0;
  switch (mark.kind) {
    case kMarkPoint:
      for (const PointI& v : mark.vertices) {
        if (!Inside(world, v)) continue;
        PointI s;
        transform.WorldToScreenI(v.x, v.y, &s.x, &s.y);
        DrawSymbolInstructions(painter, s.x, s.y, instructions);
      }
      break;
    case kMarkLine: {
      screenPoints_.resize(static_cast<size_t>(n));
      const int32_t count = transform.ProjectPoints(mark.vertices.data(), n, screenPoints_.data());
      // Fewer than two projected points make no line, so nothing is drawn.
      if (count > 1) DrawLineInstructions(painter, screenPoints_.data(), count, instructions);
      projected_ = count;
      break;
    }
    case kMarkArea: {
      // One slot more than the vertices leaves room for the point that closes the ring: 4 vertices
      // may become 5 points.
      screenPoints_.resize(static_cast<size_t>(n) + 1);
      const int32_t projected = transform.ProjectPoints(mark.vertices.data(), n, screenPoints_.data());
      const int32_t count = CloseProjectedRing(screenPoints_.data(), projected);
      if (count > 1) DrawInstructionList(painter, screenPoints_.data(), count, instructions);
      projected_ = count;
      break;
    }
    case kMarkCircle: DrawCircle(painter, mark, viewport); break;
    default: break;
  }
}

void UserMarkLayer::DrawCircle(SymbolRenderer& painter, const UserMark& mark, const Viewport& viewport) {
  if (mark.radius == 0) return;
  const PointI centre = mark.vertices[0];
  arc_.clear();
  // The fraction of a centimetre is dropped from the radius, so 1234.7 is drawn as 1234. The arc
  // arrives as a flat list of x, y pairs, which is why the screen buffer is half its length.
  ArcPoints(centre.x, centre.y, static_cast<double>(static_cast<int64_t>(mark.radius)), 0, 360, kCircleSegments,
            arc_);
  screenPoints_.resize(arc_.size() / 2);
  for (size_t i = 0; i + 1 < arc_.size(); i += 2) {
    PointI& s = screenPoints_[i / 2];
    // The arc is in centimetres and the viewport maps metres: 12345 becomes 123.45.
    viewport.MapToScreen(arc_[i] / 100.0, arc_[i + 1] / 100.0, &s.x, &s.y);
  }
  // Circles have no thinning or closing step here; the arc from 0 to 360 degrees is passed on as
  // an open run of points.
  DrawLineInstructions(painter, screenPoints_.data(), static_cast<int32_t>(screenPoints_.size()),
                       LineMarkStyles().Find(mark.style)->instructions);
  projected_ = static_cast<int32_t>(screenPoints_.size());
}

// Must directly follow DrawMark for the same mark, because lines, areas and circles are traced
// from the shared screenPoints_ that the next mark overwrites.
void UserMarkLayer::DrawWarning(Canvas& canvas, const UserMark& mark, const ViewTransform& transform,
                                int32_t projected) {
  // Pixels per millimetre: 0.25 mm pixels give 4, so the ring radius is 12 pixels and the stroke
  // 3.2 wide.
  const float mm = 1 / GetPixelSizeMm();
  canvas.SetStrokeColor(kWarningColour);
  canvas.SetStrokeWidth(kWarningStrokeMm * mm);
  // Point marks leave projected at 0, so their vertices are transformed again here and each gets
  // its own ring.
  if (mark.kind == kMarkPoint) {
    const float r = kWarningRingMm * mm;
    for (const PointI& v : mark.vertices) {
      PointI s;
      transform.WorldToScreenI(v.x, v.y, &s.x, &s.y);
      canvas.DrawEllipse(RectF{s.x - r, s.y - r, s.x + r, s.y + r}, Canvas::DrawMode::kStroke);
    }
    return;
  }
  if (projected < 2) return;
  canvas.MoveTo(static_cast<float>(screenPoints_[0].x), static_cast<float>(screenPoints_[0].y));
  for (int32_t i = 1; i < projected; ++i) {
    canvas.LineTo(static_cast<float>(screenPoints_[static_cast<size_t>(i)].x),
                  static_cast<float>(screenPoints_[static_cast<size_t>(i)].y));
  }
  canvas.EndPath(Canvas::DrawMode::kStroke);
}

}  // namespace Vantir
