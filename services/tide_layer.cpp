// The tidal-current layer.
#include "services/tide_layer.h"

#include <cmath>
#include <vector>

#include "chartdata/viewport.h"
#include "render/canvas/canvas.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/painter/symbol_renderer.h"
#include "services/engine_geodesy.h"
#include "services/polled_tables.h"

namespace Vantir::OP {

namespace {

// Draws tidal-current samples as arrows, with the grid's time as a title, while the shown flag is
// set. Draw records the flag and grid, and ChangedSinceLastFrame compares them with the present
// ones to tell whether a new frame is needed.
constexpr double kPi = 3.14159265358979323846;
// Measured from the shaft's forward direction, so each side of the head leans 180 - 144 = 36
// degrees off the shaft behind the tip.
constexpr double kHeadSpreadDegrees = 144;

PointD ToScreen(const Viewport& viewport, double lon, double lat) {
  double x = 0, y = 0;
  EngineMercator().Forward(lon, lat, &x, &y);
  int32_t sx = 0, sy = 0;
  viewport.MapToScreen(x, y, &sx, &sy);
  return PointD{double(sx), double(sy)};
}

void DrawTitle(ChartTextDrawer& text, const Viewport& viewport, const std::string& title) {
  const RectI screen = viewport.GetScreenRect();
  // Centred on the view, its top 1 mm below the view's top.
  const float x = float(screen.left + screen.right) / 2;
  const float y = float(screen.top) + 1.0f / GetPixelSizeMm();
  text.DrawText(x, y, title, kJustifyCentre, kJustifyStart, 0, 0);
}

// One arrow: the shaft from the grid point along the current, then a head at its end turned along
// the shaft as it shows on the screen (so the map's rotation is in it).
void DrawArrow(Canvas& canvas, SymbolRenderer& painter, const Viewport& viewport, const CurrentSample& s) {
  const Ellipsoid& ellipsoid = EngineEllipsoid();
  double endLat = 0, endLon = 0;
  // The shaft is a distance on the ground, so its screen length follows the zoom; a cv of 1.5 or
  // -1.5 gives 15 metres.
  if (!std::isfinite(s.cv) || !std::isfinite(s.cd) ||
      !ellipsoid.RhumbLineDirect(s.lat, s.lon, s.cd, std::fabs(s.cv) * 10, &endLat, &endLon))
    return;
  const PointD start = ToScreen(viewport, s.lon, s.lat);
  const PointD end = ToScreen(viewport, endLon, endLat);
  const float pixelMm = GetPixelSizeMm();
  canvas.SetStrokeColor(kTideArrowColour);
  canvas.SetStrokeWidth(0.4f / pixelMm);
  canvas.DrawLine(float(start.x), float(start.y), float(end.x), float(end.y));
  const double dx = end.x - start.x, dy = end.y - start.y;
  // ToScreen gives whole pixels, so a short shaft can end where it starts; atan2 of two zeros
  // would turn its head east.
  if (dx == 0 && dy == 0) return;  // no direction to show
  const double m = std::atan2(-dy, dx) * 180 / kPi;  // degrees, counter-clockwise from screen east
  const double g = 1.5 / pixelMm;
  // Screen y grows downwards, hence the minus before the sine. For a shaft 10 pixels right and 10
  // up, m is 45; with g = 6 the sides end about 6 left, 1 down and 1 left, 6 down of the tip.
  auto headPoint = [&](double angle) {
    const double a = angle * kPi / 180;
    return PointI{RoundToInt32(end.x + g * std::cos(a)), RoundToInt32(end.y - g * std::sin(a))};
  };
  const PointI head[3] = {headPoint(m + kHeadSpreadDegrees), PointI{RoundToInt32(end.x), RoundToInt32(end.y)},
                          headPoint(m - kHeadSpreadDegrees)};
  painter.DrawPolyline(head, 3, LinePattern::kSolid, 0.4f / pixelMm, kTideArrowColour);
}

}  // namespace

std::atomic<bool>& TideLayerShown() {
  static std::atomic<bool> shown{false};
  return shown;
}

void TideLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  drawn_ = true;
  // Recorded before drawing, which reads both again: a change in between is then reported by the
  // next check instead of being missed.
  drawnShown_ = TideLayerShown().load();
  drawnGrid_ = drawnShown_ ? TidalCurrents() : nullptr;
  DrawCurrents(canvas, viewport);
}

bool TideLayer::ChangedSinceLastFrame() {
  const bool shown = TideLayerShown().load();
  // Grids are compared by pointer, so a new grid object counts as a change even with equal
  // contents, unless the layer is hidden.
  return !drawn_ || shown != drawnShown_ || (shown && TidalCurrents() != drawnGrid_);
}

void TideLayer::DrawCurrents(Canvas& canvas, const Viewport& viewport) {
  if (!TideLayerShown().load()) return;
  // This local pointer keeps the grid alive through the loop, even if a newer one replaces it
  // meanwhile.
  const std::shared_ptr<const TidalCurrentGrid> grid = TidalCurrents();
  if (grid->time.empty()) return;
  ChartTextDrawer text;
  text.ApplyUnitScale();
  text.BindCanvas(&canvas);
  text.SetFont("", kTideTitleMm / ChartTextDrawer::kPointMm, false, false);
  text.SetColor(Color{0, 0, 0, 255});
  SymbolRenderer painter;
  painter.SyncSettings();
  painter.BindCanvas(&canvas);
  painter.SetClipRect(viewport.GetScreenRect());
  DrawTitle(text, viewport, grid->time);
  for (const CurrentSample& s : grid->samples) DrawArrow(canvas, painter, viewport, s);
  text.UnbindCanvas();
  painter.UnbindCanvas();
}

}  // namespace Vantir::OP
