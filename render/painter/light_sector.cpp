// Direction lines and light sectors of the S-52 passes, drawn with the process-wide painter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/planar_geometry.h"
#include "presentation/instruction.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/geometry/clipped_segment.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// The point `mm` millimetres from (x, y) in the direction of a bearing (degrees clockwise from
// north, from seaward) on a chart turned by `rotation` degrees.
PointI LegEnd(const SymbolRenderer& r, double rotation, int32_t x, int32_t y, double bearing, double mm) {
  // Screen y grows downwards, so angles run clockwise from the right. Bearing 0 on an unrotated
  // chart gives 90 degrees, straight down: a light seen due north from seaward has the observer to
  // its south.
  const double phi = (bearing + 90.0 - rotation) * kPainterPi / 180.0;
  // Millimetres on the display, not distance on the chart: 25 mm at scale 1 and 0.25 mm per pixel
  // is 100 pixels at any zoom.
  const double len = mm * r.SymbolScale() / r.PixelSizeMm();
  return PointI{RoundToPixel(x + std::round(len * std::cos(phi))), RoundToPixel(y + std::round(len * std::sin(phi)))};
}

}  // namespace

void DrawDirectionLine(double rotation, int32_t x, int32_t y, const InstDIR& instruction) {
  SymbolRenderer& r = GetSymbolRenderer();
  Canvas* canvas = r.BoundCanvas();
  if (canvas == nullptr || r.CurrentPalette() == nullptr) return;
  PointI line[2] = {PointI{x, y}, LegEnd(r, rotation, x, y, instruction.orientation, 25.0)};
  canvas->SetStrokeWidth(std::max(0.5f, r.SymbolScale() * 0.25f / r.PixelSizeMm()));
  canvas->SetStrokeColor(r.CurrentPalette()->ColourByToken("CHBLK"));
  r.DrawDashedPolyline(line, 2, r.DashLength(), r.DashGap());
}

void DrawLightSector(double rotation, int32_t x, int32_t y, const InstSEC& instruction) {
  SymbolRenderer& r = GetSymbolRenderer();
  Canvas* canvas = r.BoundCanvas();
  const PresentationLibrary* library = r.Library();
  const Palette* palette = r.CurrentPalette();
  if (canvas == nullptr || library == nullptr || palette == nullptr) return;
  const int32_t black = library->colourTables.TokenIndex("CHBLK");
  // The black index is needed both for the leg colour and for choosing the arc style below, so
  // without it nothing is drawn.
  if (black < 0) return;
  const Color chblk = palette->ColourAt(black);
  const float unit = r.SymbolScale() * 0.25f / r.PixelSizeMm();
  // At scale 1 and 0.25 mm per pixel these are 1, 2 and 4 pixels; on coarse displays none falls
  // below half a pixel.
  const float w1 = std::max(0.5f, unit), w2 = std::max(0.5f, 2 * unit), w4 = std::max(0.5f, 4 * unit);

  canvas->SetStrokeWidth(w1);
  canvas->SetStrokeColor(chblk);
  for (double bearing : {double(instruction.sectorStart), double(instruction.sectorEnd)}) {
    PointI leg[2] = {PointI{x, y}, LegEnd(r, rotation, x, y, bearing, 25.0)};
    r.DrawDashedPolyline(leg, 2, r.DashLength(), r.DashGap());
  }

  // Brings the sweep into 0 to 360 for sectors crossing north: from 350 to 10 the remainder is
  // -340, which becomes 20.
  double sweep = std::fmod(double(instruction.sectorEnd) - instruction.sectorStart, 360.0);
  if (sweep < 0) sweep += 360.0;
  // Bearings a whole turn apart make an all-round sector, not an empty one.
  if (sweep == 0 && instruction.sectorEnd != instruction.sectorStart) sweep = 360.0;
  const double radius = double(instruction.arcRadius) * r.SymbolScale() / r.PixelSizeMm();
  // The same turn as in LegEnd, so the arc's ends lie on the two legs.
  const double a0 = double(instruction.sectorStart) + 90.0 - rotation;
  // A sector in the black colour gets one thin dashed arc. Other colours get the solid two-pass
  // arc below.
  if (instruction.colour == black) {
    std::vector<int32_t> xy;
    ArcPoints(x, y, radius, a0, sweep, 30, xy);
    std::vector<PointI> arc(xy.size() / 2);
    // ArcPoints delivers a flat list of x and y values, paired here for the polyline call.
    for (size_t k = 0; k < arc.size(); ++k) arc[k] = PointI{xy[2 * k], xy[2 * k + 1]};
    canvas->SetStrokeWidth(w1);
    canvas->SetStrokeColor(chblk);
    r.DrawDashedPolyline(arc.data(), static_cast<int32_t>(arc.size()), r.DashLength(), r.DashGap());
    return;
  }
  const double s = a0 * kPainterPi / 180.0, e = (a0 + sweep) * kPainterPi / 180.0;
  const PointF from{float(x + radius * std::cos(s)), float(y + radius * std::sin(s))};
  const PointF to{float(x + radius * std::cos(e)), float(y + radius * std::sin(e))};
  const Color outline = palette->ColourByToken("OUTLW");
  const Color fill = palette->ColourAt(instruction.colour);
  // The wide outline goes first and the narrower colour over it, leaving an edge on both sides:
  // widths of 4 and 2 pixels leave 1 each.
  for (int pass = 0; pass < 2; ++pass) {
    canvas->SetStrokeWidth(pass == 0 ? w4 : w2);
    canvas->SetStrokeColor(pass == 0 ? outline : fill);
    canvas->MoveTo(from.x, from.y);
    // A full turn ends where it starts, and an arc between equal points does not define a circle.
    // Two half circles are drawn through the point opposite the start: with the centre at x 100
    // and a start at 130, that point is at 70.
    if (sweep >= 360.0) {
      const PointF half{float(2.0 * x - from.x), float(2.0 * y - from.y)};
      canvas->ArcTo(half, float(radius), float(radius), Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
      canvas->ArcTo(from, float(radius), float(radius), Canvas::ArcSize::kSmall, Canvas::ArcSweep::kClockwise);
    } else {
      // Two arcs of this radius run clockwise or counter-clockwise between the ends, so a sweep of
      // 200 must ask for the large one.
      canvas->ArcTo(to, float(radius), float(radius), sweep > 180.0 ? Canvas::ArcSize::kLarge : Canvas::ArcSize::kSmall,
                    Canvas::ArcSweep::kClockwise);
    }
    canvas->EndPath(Canvas::DrawMode::kStroke);
  }
}

}  // namespace Vantir
