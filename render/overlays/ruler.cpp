// The ruler path and its drawing.
#include "render/overlays/ruler.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "chartdata/viewport.h"
#include "foundation/lat_lon_text.h"
#include "foundation/distance_text.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// Keeps one shared path of clicked chart points and draws it over the chart. The free functions
// below change the path through RulerPath, whose methods lock for themselves, and then ask the
// main chart to repaint. Each point is stored in map metres and in degrees: Draw projects the
// metres afresh for the viewport it is given, so the path stays on the chart through pans and
// zooms, while the degrees feed the leg lengths and labels. Running totals are updated as points
// come and go. The mode flag is separate from the path, and neither adding nor drawing consults
// it.
constexpr uint8_t kPointFillAlpha = 160;
constexpr uint8_t kLabelFillAlpha = 200;
constexpr float kRulerLabelPoints = 10.0f;
// Justification of every ruler label: left of the anchor, centred vertically.
constexpr int32_t kJustifyMiddle = 2;

std::atomic<bool>& RulerMode() {
  static std::atomic<bool> mode{false};
  return mode;
}

// Runs after the path method has released its mutex, because Draw takes the same non-recursive
// mutex.
void InvalidateMainChart() { MainChart().Invalidate(false); }

// Draws a label over a box filled with the canvas's current fill colour.
void DrawBoxedLabel(Canvas& canvas, ChartTextDrawer& text, float x, float y, const std::string& label,
                    int8_t xOffset, int8_t yOffset) {
  // Measuring and drawing get the same arguments, so the box fits the text. The box comes first or
  // it would cover the label.
  const RectF box = text.MeasureText(x, y, label, kJustifyStart, kJustifyMiddle, xOffset, yOffset);
  canvas.DrawRect(box, Canvas::DrawMode::kFill);
  text.DrawText(x, y, label, kJustifyStart, kJustifyMiddle, xOffset, yOffset);
}

}  // namespace

std::string RulerLengthText(double metres) {
  char buffer[64];
  // The test looks at the unrounded length, so 999.96 still prints as "1000.0m", while 1852 prints
  // as "1.00nm".
  if (metres < 1000.0) {
    std::snprintf(buffer, sizeof buffer, "%.1fm", metres);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.2fnm", metres / kMetresPerNauticalMile);
  }
  return buffer;
}

std::string RulerBearingText(double bearing, double metres) {
  char buffer[64];
  // The leg's length picks the format, not the bearing: 45.678 gives "45.7°" for a 500 m leg and
  // "45.68°" for a 5000 m one.
  std::snprintf(buffer, sizeof buffer, metres < 1000.0 ? "%.1f°" : "%.2f°", bearing);
  return buffer;
}

bool RulerPath::Leg(const Point& a, const Point& b, double* bearing, double* metres) const {
  return ChartEllipsoid().RhumbLineInverse(a.lat, a.lon, b.lat, b.lon, bearing, metres);
}

void RulerPath::AddScreenPoint(const Chart& view, int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (points_.size() >= kMaxPoints) return;
  Point p;
  view.ViewportRef().ScreenToMap(x, y, &p.x, &p.y);
  // Written as a negated range test so that a NaN coordinate, which fails every comparison, is
  // rejected too.
  if (!(p.x >= -Viewport::kWorldHalf && p.x <= Viewport::kWorldHalf && p.y >= -Viewport::kWorldHalf &&
        p.y <= Viewport::kWorldHalf)) {
    return;
  }
  ChartProjection().Inverse(p.x, p.y, &p.lon, &p.lat);
  if (!points_.empty()) {
    double bearing = 0, metres = 0;
    if (Leg(points_.back(), p, &bearing, &metres)) {
      lastLegBearing_ = bearing;
      lastLegMetres_ = metres;
      totalMetres_ += metres;
    }
  }
  points_.push_back(p);
}

void RulerPath::RemoveLast() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (points_.empty()) return;
  points_.pop_back();
  // With no leg left the sums are set to exact zero, which also drops any rounding residue of
  // earlier subtractions.
  if (points_.size() < 2) {
    totalMetres_ = lastLegMetres_ = lastLegBearing_ = 0;
    return;
  }
  // The stored last leg still describes the removed one, so it must be subtracted before it is
  // recomputed. With legs of 1000 m and 500 m the total goes from 1500 to 1000 and the last leg
  // becomes 1000.
  totalMetres_ -= lastLegMetres_;
  double bearing = 0, metres = 0;
  if (!Leg(points_[points_.size() - 2], points_.back(), &bearing, &metres)) bearing = metres = 0;
  lastLegBearing_ = bearing;
  lastLegMetres_ = metres;
}

void RulerPath::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Swapping with an empty vector frees the storage, which clear() would keep.
  std::vector<Point>().swap(points_);
  totalMetres_ = lastLegMetres_ = lastLegBearing_ = 0;
}

size_t RulerPath::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return points_.size();
}

// Each reader locks on its own, so values from two calls may belong to different states of the
// path.
double RulerPath::TotalMetres() {
  std::lock_guard<std::mutex> lock(mutex_);
  return totalMetres_;
}

double RulerPath::LastLegMetres() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastLegMetres_;
}

double RulerPath::LastLegBearing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastLegBearing_;
}

void RulerPath::Draw(Canvas& canvas, const Viewport& viewport) {
  // Held to the end, so the code below must read the fields directly: calling TotalMetres() here
  // would deadlock.
  std::lock_guard<std::mutex> lock(mutex_);
  if (points_.empty()) return;
  SymbolRenderer painter;
  if (!painter.SyncSettings()) return;
  const Palette& palette = *painter.CurrentPalette();
  std::vector<PointI> screen(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) viewport.MapToScreen(points_[i].x, points_[i].y, &screen[i].x, &screen[i].y);
  const RectI rect{viewport.screenX, viewport.screenY, viewport.screenX + viewport.screenWidth,
                   viewport.screenY + viewport.screenHeight};
  painter.BindCanvas(&canvas);
  painter.SetClipRect(rect);

  const float px = GetPixelSizeMm();
  // Sizes are millimetres turned into pixels, with a floor of one pixel for the line unit. At 0.25
  // mm per pixel 0.2 mm gives 0.8, raised to 1, so strokes are 2 pixels wide and the circle radius
  // is 2.4.
  const float h = std::max(1.0f, 0.2f / px);
  const float bigH = 0.6f / px;
  const Color red = palette.ColourByToken("CHRED");
  if (screen.size() >= 2) {
    canvas.SetStrokeWidth(2 * h);
    canvas.SetStrokeColor(palette.ColourByToken("CHBLK"));
    painter.DrawClippedPolyline(screen.data(), static_cast<int32_t>(screen.size()));
  }
  canvas.SetStrokeWidth(2 * h);
  canvas.SetStrokeColor(red);

  ChartTextDrawer text;
  text.SetPixelSizeMm(px);
  text.BindCanvas(&canvas);
  text.SetFont("", std::max(1.0f, kRulerLabelPoints * DisplaySettings::Instance().GetFontScale()), false, false);
  text.SetColor(red);

  const Color white = palette.ColourByToken("CHWHT");
  for (size_t i = 0; i < screen.size(); ++i) {
    const PointI p = screen[i];
    // A point outside the viewport gets no circle or coordinates, and the leg starting there gets
    // no label.
    if (!rect.Contains(p)) continue;
    canvas.SetFillColor(Color::WithAlpha(white, kPointFillAlpha));
    canvas.DrawEllipse(RectF{p.x - bigH, p.y - bigH, p.x + bigH, p.y + bigH}, Canvas::DrawMode::kFillAndStroke);
    canvas.SetFillColor(Color::WithAlpha(white, kLabelFillAlpha));
    // For text 12 high at y 100 with a radius of 2.4, latitude spans 91.6 to 103.6 and longitude
    // 106 to 118, so they do not overlap.
    DrawBoxedLabel(canvas, text, p.x, p.y - bigH, LatitudeToDegMin(points_[i].lat), 1, 0);
    DrawBoxedLabel(canvas, text, p.x, p.y, LongitudeToDegMin(points_[i].lon), 1, 1);
    if (i + 1 < screen.size()) {
      double bearing = 0, metres = 0;
      // Only the last leg's values are stored, so the others are computed again on each draw.
      if (Leg(points_[i], points_[i + 1], &bearing, &metres)) {
        const PointI m{(p.x + screen[i + 1].x) / 2, (p.y + screen[i + 1].y) / 2};
        DrawBoxedLabel(canvas, text, m.x, m.y - bigH, RulerLengthText(metres), 1, 0);
        DrawBoxedLabel(canvas, text, m.x, m.y, RulerBearingText(bearing, metres), 1, 1);
      }
    }
  }
  const PointI q = screen.back();
  canvas.SetFillColor(Color::WithAlpha(white, kLabelFillAlpha));
  // The offset of -1 lifts the total one text height, clear of the latitude label. A single point
  // shows "0.0m".
  DrawBoxedLabel(canvas, text, q.x, q.y - 2 * bigH, RulerLengthText(totalMetres_), 1, -1);
  text.UnbindCanvas();
  painter.UnbindCanvas();
}

RulerPath& GetRulerPath() {
  static RulerPath path;
  return path;
}

void AddRulerPoint(int32_t x, int32_t y) {
  GetRulerPath().AddScreenPoint(MainChart(), x, y);
  InvalidateMainChart();
}

void RemoveLastRulerPoint() {
  GetRulerPath().RemoveLast();
  InvalidateMainChart();
}

void ClearRulerPoints() {
  GetRulerPath().Clear();
  InvalidateMainChart();
}

void SetRulerMode(bool on) {
  if (on) {
    RulerMode().store(true);
    return;
  }
  // The flag drops before the path is cleared. Turning the mode on leaves existing points alone.
  RulerMode().store(false);
  ClearRulerPoints();
}

bool IsRulerMode() { return RulerMode().load(); }

void DrawRuler(Canvas& canvas, const Viewport& viewport) { GetRulerPath().Draw(canvas, viewport); }

}  // namespace Vantir
