// Cell outlines: where chart data exists. Every chart cell and spatial layer store of the catalogue
// that reaches into the view is outlined, brown when the frame drew it and green otherwise,
// optionally labelled with its name. Drawn by the per-frame pass, under the frame layers.
#include <algorithm>
#include <vector>

#include "chartdata/cell_catalog.h"
#include "foundation/shape.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/s52/chart_drawing_state.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/s52/entry_coverage.h"
#include "render/thread/render_thread.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// Gathers the catalogue entries that meet the view plus a small margin, sorts them into drawing
// order and strokes each one. The stroke follows the entry's coverage rings, or the four corners
// of its extent when no rings were delivered or the entry is under a millimetre both ways. Either
// way of stroking can supply the anchor from which the name hangs. Painter, palette and text
// drawer come from the shared drawing state, so a canvas must be bound to the painter beforehand,
// as the per-frame pass does.
constexpr double kLabelMinMm = 30.0;  // an entry this wide or high on the screen gets its name
constexpr float kOutlineLabelPoints = 8.0f;
// Labels hang from their anchor: left and top justification.
constexpr int32_t kJustifyTop = 3;

// The leftmost vertex (then the topmost among equal x) of the points.
void UpdateAnchor(const PointI* points, int32_t count, bool* found, PointI* anchor) {
  // `found` and `anchor` carry over between calls, so several ring sets of one entry yield one
  // common anchor; no points leaves both as they were. The points (5,9), (3,7), (3,2) give (3,2).
  for (int32_t i = 0; i < count; ++i) {
    const PointI p = points[i];
    if (!*found || p.x < anchor->x || (p.x == anchor->x && p.y < anchor->y)) *anchor = p;
    *found = true;
  }
}

// Strokes each ring of the projected geometry as one polyline.
void StrokeRings(SymbolRenderer& painter, const GeometryI& rings) {
  const PointI* points = rings.Points();
  // With fewer than two parts the whole point array is one ring, and the part sizes are not read.
  if (rings.PartCount() < 2) {
    painter.DrawClippedPolyline(points, rings.PointCount());
    return;
  }
  for (int32_t part = 0; part < rings.PartCount(); ++part) {
    const int32_t n = rings.PartSizes()[part];
    painter.DrawClippedPolyline(points, n);
    // The parts lie one after another in one array: with sizes 5 and 4 the second ring starts at
    // point 5.
    points += n;
  }
}

void DrawExtentOutline(SymbolRenderer& painter, const Viewport& viewport, const CellEntry& entry, bool* found,
                       PointI* anchor) {
  const double xs[4] = {entry.x1, entry.x1, entry.x2, entry.x2};
  const double ys[4] = {entry.y1, entry.y2, entry.y2, entry.y1};
  PointI corners[5];
  // Each corner is projected by itself because a rotated view turns the extent into a tilted box,
  // which two opposite corners could not describe.
  for (int i = 0; i < 4; ++i) viewport.MapToScreen(xs[i], ys[i], &corners[i].x, &corners[i].y);
  corners[4] = corners[0];
  painter.DrawClippedPolyline(corners, 5);
  UpdateAnchor(corners, 4, found, anchor);
}

void DrawEntryName(Canvas& canvas, ChartTextDrawer& text, const Palette& palette, const Viewport& viewport,
                   const CellEntry& entry, PointI anchor) {
  // The floor keeps the font at one point or more: a font scale of 0.1 would otherwise give 0.8.
  text.SetFont("", std::max(1.0f, DisplaySettings::Instance().GetFontScale() * kOutlineLabelPoints), false, false);
  text.SetColor(palette.ColourByToken("SCLBR"));
  text.halo = false;
  canvas.Save();
  // Turns the canvas about the anchor, so the name follows the chart's rotation while its anchor
  // stays in place. Save and Restore confine the turn to this one label.
  if (viewport.rotation != 0) {
    canvas.Translate(static_cast<float>(anchor.x), static_cast<float>(anchor.y));
    canvas.Rotate(static_cast<float>(-viewport.rotation / 100.0));
    canvas.Translate(static_cast<float>(-anchor.x), static_cast<float>(-anchor.y));
  }
  text.DrawText(static_cast<float>(anchor.x), static_cast<float>(anchor.y), entry.name, kJustifyStart, kJustifyTop, 0,
                0);
  canvas.Restore();
}

}  // namespace

// `drawn` is looked up by address, so it must hold pointers to the catalogue's own entries, not to
// copies.
void Chart::DrawCellOutlines(const Viewport& viewport, const std::set<const CellEntry*>& drawn) {
  ChartDrawingState& state = DrawingState();
  SymbolRenderer* painter = state.painter;
  if (!showCellOutlines_.load() || !painter || !painter->CurrentPalette() || !painter->BoundCanvas()) return;
  Canvas& canvas = *painter->BoundCanvas();
  const Palette& palette = *painter->CurrentPalette();
  const float pixelSize = GetPixelSizeMm();
  const float symbolScale = DisplaySettings::Instance().symbolScale;
  // Room for strokes that run along the view's edge: symbol scale 1 and pixels of 0.25 mm give 12
  // pixels on each side.
  const int32_t grow = RoundToInt32(symbolScale * 3 / pixelSize);
  const RectI clip{viewport.screenX - grow, viewport.screenY - grow, viewport.screenX + viewport.screenWidth + grow,
                   viewport.screenY + viewport.screenHeight + grow};
  painter->SetClipRect(clip);
  const Color drawnColour = palette.ColourByToken("CHBRN"), otherColour = palette.ColourByToken("CHGRN");
  // Map metres that one millimetre of screen spans. With pixels of 0.25 mm and a scale of 0.01
  // pixels per metre this is 400, so a name needs an entry 12000 metres wide or high.
  const double m1 = 1.0 / pixelSize / viewport.scale;

  CellCatalog& catalog = CellCatalog::Instance();
  const CellQuadNode* root = catalog.Root();
  if (!root) return;
  RectD area = viewport.ScreenRectToMap(RectD::FromRectI(clip), false);
  area = RectD{std::max(area.left, root->x1), std::max(area.top, root->y1), std::min(area.right, root->x2),
               std::min(area.bottom, root->y2)};
  std::vector<const CellEntry*> entries;
  catalog.CollectIntersecting(root, area, &entries);
  if (entries.empty()) return;
  // Outlines are stroked in the order in which cells draw, so later ones lie on top; entries that
  // compare equal keep the order they were collected in.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CellEntry* a, const CellEntry* b) { return CellDrawsBefore(*a, *b); });

  canvas.SetStrokeWidth(std::max(0.5f, symbolScale * 0.25f / pixelSize));
  canvas.SetLineCap(Canvas::kCapFlat);
  canvas.SetLineJoin(Canvas::kJoinRound);
  for (const CellEntry* entry : entries) {
    if (RenderThread::IsInterrupted()) return;
    if (IsCellHidden(entry)) continue;
    const bool labelWanted =
        showCellNames_.load() && (entry->Width() >= kLabelMinMm * m1 || entry->Height() >= kLabelMinMm * m1);
    canvas.SetStrokeColor(drawn.count(entry) ? drawnColour : otherColour);
    bool anchored = false, outlined = false;
    PointI anchor;
    // An entry smaller than a millimetre in both directions is not worth walking its coverage; it
    // falls through to the extent outline below.
    if (entry->Width() >= m1 || entry->Height() >= m1) {
      WalkEntryCoverage(*entry, [&](GeometryI& rings) {
        StrokeRings(*painter, rings);
        outlined = true;
        if (labelWanted) UpdateAnchor(rings.Points(), rings.PointCount(), &anchored, &anchor);
        return true;
      });
    }
    // Also reached when the walk delivered no rings, so an entry without usable coverage still
    // shows up.
    if (!outlined) DrawExtentOutline(*painter, viewport, *entry, &anchored, &anchor);
    if (labelWanted && anchored && state.textDrawer) {
      DrawEntryName(canvas, *state.textDrawer, palette, viewport, *entry, anchor);
    }
  }
}

}  // namespace Vantir
