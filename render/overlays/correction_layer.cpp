// Drawing the chart corrections into a frame.
#include "render/overlays/correction_layer.h"

#include <algorithm>

#include "chartdata/correction_list.h"
#include "chartdata/viewport.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/mark_styles.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/painter/mark_instruction_painters.h"
#include "render/thread/render_thread.h"
#include "render/painter/symbol_renderer.h"
#include "render/geometry/view_transform.h"

namespace Vantir {
namespace {

// Draws the listed corrections that meet the frame and its scale, each by its primitive: 1 as
// symbols with an optional label, 2 as a line, 3 as a closed area. DrawCorrections prepares the
// shared painter and text drawer, a transform of its own and the world box used for culling, then
// walks the list by index; DrawCorrection resolves the style and projects one entry. Draw also
// records the list generation, which ChangedSinceLastFrame compares with the current one.
constexpr float kThinningMm = 0.5f;

bool Inside(const RectI& r, const PointI& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Touching counts, so a box of zero width or height lying on the frame edge is still kept.
bool MeetsOrTouches(const RectI& a, const RectI& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Color TokenColour(const SymbolRenderer& painter, const char* token) {
  const Palette* palette = painter.CurrentPalette();
  return palette ? palette->ColourByToken(token) : Color{};
}

// The style of a correction's primitive, or null when it has none (or an empty one for a point
// without label).
const MarkStyle* CorrectionStyle(const ChartCorrection& c) {
  const MarkStyleCatalog* catalog = c.primitive >= 1 && c.primitive <= 3 ? MarkStylesForKind(c.primitive) : nullptr;
  const MarkStyle* style = catalog ? catalog->Find(c.styleName) : nullptr;
  if (!style) return nullptr;
  if (style->instructions.empty() && !(c.primitive == 1 && c.label)) return nullptr;
  return style;
}

}  // namespace

bool CorrectionScaleVisible(uint32_t limit, double denominator) {
  // With a limit of 50000, 50001 still shows and 50001.5 does not. The slack keeps small rounding
  // errors in the computed denominator from hiding a correction right at its limit.
  return limit == 0 || denominator <= limit || denominator - limit <= 1.0;
}

void DrawCorrectionPoint(SymbolRenderer& painter, ChartTextDrawer& text, int32_t x, int32_t y,
                         const InstructionList& instructions, const CorrectionLabel* label) {
  DrawSymbolInstructions(painter, x, y, instructions);
  if (!label) return;
  const float size = std::max(1.0f, DisplaySettings::Instance().GetFontScale() * label->size);
  text.SetFont("", size, label->italic, label->bold);
  text.halo = true;
  text.textColor = TokenColour(painter, "CHBLK");
  text.haloColor = TokenColour(painter, "DEPMD");
  text.DrawText(static_cast<float>(x), static_cast<float>(y), label->text, label->hJustify, label->vJustify,
                label->xOffset, label->yOffset);
  // The text drawer is shared, so the halo must not leak into later text. Font and colours stay as
  // set here.
  text.halo = false;
}

void CORLyr::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  drawn_ = true;
  // Read before drawing, so a list that changes during the frame leaves a different generation and
  // ChangedSinceLastFrame reports it.
  drawnGeneration_ = CorrectionList::Instance().Generation();
  DrawCorrections(canvas, viewport);
}

bool CORLyr::ChangedSinceLastFrame() {
  return !drawn_ || CorrectionList::Instance().Generation() != drawnGeneration_;
}

void CORLyr::DrawCorrections(Canvas& canvas, const Viewport& viewport) {
  SymbolRenderer& painter = GetSymbolRenderer();
  if (!painter.SyncSettings()) return;
  const RectI screen{viewport.screenX, viewport.screenY, viewport.screenX + viewport.screenWidth,
                     viewport.screenY + viewport.screenHeight};
  painter.SetClipRect(screen);
  const float pixelMm = GetPixelSizeMm();
  ViewTransform transform;
  // At 0.25 mm per pixel this is 2 pixels. On pixels coarse enough to round it to 0, Setup keeps
  // the default distance of 1 cm.
  transform.Setup(viewport, RoundToInt32(kThinningMm / pixelMm));
  const RectI world = transform.ScreenRectToWorld(screen);
  // Screen pixels per metre of display over pixels per world metre: 0.25 mm pixels give 4000, and
  // at scale 0.1 that means 1:40000.
  const double denominator = (1000.0f / pixelMm) / viewport.scale;

  ChartTextDrawer& text = GetChartTextDrawer();
  painter.BindCanvas(&canvas);
  text.BindCanvas(&canvas);
  CorrectionList& list = CorrectionList::Instance();
  for (size_t i = 0;; ++i) {
    // Taken anew for each correction, so other threads can reach the list in between. `c` may be
    // used only while this lock is held, which is why the drawing happens inside it.
    std::lock_guard<std::mutex> lock(list.Mutex());
    const ChartCorrection* c = list.At(i);
    if (!c) break;
    if (c->points.empty() || !MeetsOrTouches(c->bounds, world)) continue;
    if (!CorrectionScaleVisible(c->scaleLimit, denominator)) continue;
    DrawCorrection(painter, text, *c, transform, world);
    // Leaves by break, not return, so that both canvases are still unbound below.
    if (RenderThread::IsInterrupted()) break;
  }
  text.UnbindCanvas();
  painter.UnbindCanvas();
}

void CORLyr::DrawCorrection(SymbolRenderer& painter, ChartTextDrawer& text, const ChartCorrection& c,
                            const ViewTransform& transform, const RectI& world) {
  const MarkStyle* style = CorrectionStyle(c);
  if (!style) return;
  const int32_t n = static_cast<int32_t>(c.points.size());
  if (c.primitive == 1) {
    for (const PointI& p : c.points) {
      // The bounds test passed the correction as a whole; single points of it may still lie
      // outside the frame.
      if (!Inside(world, p)) continue;
      PointI s;
      transform.WorldToScreenI(p.x, p.y, &s.x, &s.y);
      DrawCorrectionPoint(painter, text, s.x, s.y, style->instructions, c.label.get());
    }
  } else if (c.primitive == 2) {
    screenPoints_.resize(static_cast<size_t>(n));
    const int32_t count = transform.ProjectPoints(c.points.data(), n, screenPoints_.data());
    // A line needs two projected points; a correction with a single point draws nothing.
    if (count > 1) DrawLineInstructions(painter, screenPoints_.data(), count, style->instructions);
  } else {
    // One slot more than ProjectPoints can fill, as room for CloseProjectedRing to close the ring.
    screenPoints_.resize(static_cast<size_t>(n) + 1);
    const int32_t projected = transform.ProjectPoints(c.points.data(), n, screenPoints_.data());
    const int32_t count = CloseProjectedRing(screenPoints_.data(), projected);
    if (count > 1) DrawInstructionList(painter, screenPoints_.data(), count, style->instructions);
  }
}

}  // namespace Vantir
