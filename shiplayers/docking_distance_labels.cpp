// Docking-distance lines and labels.
#include "shiplayers/docking_distance_labels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ais/motion_text.h"
#include "chartdata/viewport.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/painter/chart_text_drawer.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

namespace {

// Draws each docking distance as a line with a filled box of text at its far end. Items are taken
// in order and share one list of occupied boxes that lasts a single call, so an earlier label
// keeps its place and a later one moves up or down around it. Steps and margins are multiples of
// the line width, so they scale with it.
constexpr float kLabelPoints = 10;
constexpr double kStepLineWidths = 3;  // a collision moves a label by three line widths
constexpr double kLabelMarginLineWidths = 1.5;
// Justification codes of the chart text drawer.
constexpr int32_t kEndsAtPoint = 2, kStartsAtPoint = 3;  // horizontal
constexpr int32_t kAbovePoint = 1, kBelowPoint = 3;  // vertical

struct DockingColours {
  Color corner, ahead, text;
};

DockingColours ColoursOf(const Palette& palette) {
  return DockingColours{palette.ColourByToken("DNGHL"), palette.ColourByToken(palette.id == 0 ? "CHMGD" : "CHMGF"),
                        palette.ColourByToken("CHWHT")};
}

// Strict comparisons let boxes that only share an edge count as apart.
bool Overlaps(const RectD& a, const RectD& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// Shifts the text vertically only. The box is rounded to whole pixels, so the overlap test uses
// the edges that are later filled.
LabelPlace PlaceAt(const RectF& measured, double dy, double margin) {
  const RectD text{measured.left, measured.top + dy, measured.right, measured.bottom + dy};
  const RectD box{std::round(text.left - margin), std::round(text.top - margin), std::round(text.right + margin),
                  std::round(text.bottom + margin)};
  return LabelPlace{text, box};
}

}  // namespace

// The search is bounded: a box far out of range (a shore point thousands of kilometres away) may not
// move at all by a step of a few pixels in single precision.
LabelPlace PlaceDistanceLabel(const RectF& measured, double lw, std::vector<RectD>& occupied) {
  const double step = kStepLineWidths * lw, margin = kLabelMarginLineWidths * lw;
  for (int32_t i = 0; i <= 2 * kMaxLabelSteps; ++i) {
    // Turns i = 0, 1, 2, 3, 4 into k = 0, 1, -1, 2, -2, trying the nearest places first and down
    // before up; with lw = 1 the shifts are 0, 3, -3, 6 and -6 pixels.
    const int32_t k = i % 2 == 1 ? (i + 1) / 2 : -(i / 2);
    const LabelPlace place = PlaceAt(measured, k * step, margin);
    if (std::none_of(occupied.begin(), occupied.end(), [&](const RectD& r) { return Overlaps(place.box, r); })) {
      occupied.push_back(place.box);
      return place;
    }
  }
  // With every tried place taken, the label overlaps others at its unmoved place rather than being
  // lost.
  const LabelPlace place = PlaceAt(measured, 0, margin);
  occupied.push_back(place.box);
  return place;
}

namespace {

void FillBox(SymbolRenderer& painter, const RectD& box, Color colour) {
  const int32_t l = RoundToInt32(box.left), t = RoundToInt32(box.top), r = RoundToInt32(box.right),
                b = RoundToInt32(box.bottom);
  const PointI ring[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  painter.FillPolygon(ring, 5, colour);
}

}  // namespace

void DrawDockingDistances(const std::vector<DistanceItem>& items, const Viewport& viewport, SymbolRenderer& painter,
                          ChartTextDrawer& text) {
  const Palette* palette = painter.CurrentPalette();
  if (palette == nullptr) return;
  const DockingColours colours = ColoursOf(*palette);
  text.halo = false;
  text.SetFont("", std::max(1.0f, kLabelPoints * DisplaySettings::Instance().GetFontScale()), false, false);
  text.SetColor(colours.text);
  // 0.2 mm in pixels but at least one: 0.1 mm pixels give 2, 0.25 mm pixels give 0.8, raised to 1.
  const double lw = std::max(1.0, 0.2 / painter.PixelSizeMm());
  std::vector<RectD> occupied;
  for (const DistanceItem& item : items) {
    PointI line[2];
    viewport.MapToScreen(item.from.x, item.from.y, &line[0].x, &line[0].y);
    viewport.MapToScreen(item.to.x, item.to.y, &line[1].x, &line[1].y);
    const Color colour = item.kind == DistanceItem::kFromCorner ? colours.corner : colours.ahead;
    painter.DrawPolylineEx(line, 2, float(lw), colour, Canvas::kCapFlat, Canvas::kJoinRound);

    // The label stands off the line's shore end, away from the ship.
    const std::string label = FormatDistance(item.distance);
    // A line running left gets text that ends at its end point, so the text extends further left,
    // off the line.
    const int32_t h = line[1].x < line[0].x ? kEndsAtPoint : kStartsAtPoint;
    const int32_t v = line[1].y < line[0].y ? kAbovePoint : kBelowPoint;
    const RectF measured = text.MeasureText(float(line[1].x), float(line[1].y), label, h, v, 0, 0);
    if (measured.Width() <= 0 && measured.Height() <= 0) continue;  // no canvas, or nothing to say
    const LabelPlace place = PlaceDistanceLabel(measured, lw, occupied);
    FillBox(painter, place.box, colour);
    // The measured rectangle already includes the justification, so the text is drawn from its top
    // left corner; passing h and v again would shift it twice.
    text.DrawText(float(place.text.left), float(place.text.top), label, kStartsAtPoint, kBelowPoint, 0, 0);
  }
}

}  // namespace Vantir
