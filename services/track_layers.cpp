// The track and playback layers.
#include "services/track_layers.h"

#include <algorithm>

#include "ais/track_point.h"
#include "chartdata/viewport.h"
#include "presentation/colour_tables.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/painter/symbol_renderer.h"
#include "services/engine_geodesy.h"

namespace Vantir::OP {

namespace {

// Draws recorded ship positions as lines and dots for two layers that share one drawing function.
// Each layer copies its points under its mutex and draws from the copy, so a thread setting a new
// track does not wait for the drawing. Every setter raises version_; Draw notes the version before
// the points are copied, and ChangedSinceLastFrame compares the two to decide whether a new frame
// is due.
constexpr Color kWhite{255, 255, 255, 255};

// The dots and line of one track, drawn with a painter of its own.
struct TrackStyle {
  float dotRadiusWidths;  // dot radius in line widths
  bool whiteDots;         // white dots outlined in the track colour, else filled in it
  int32_t join;
};

// Projects all points once into screenPoints, which keeps the indices of points, so the time gaps
// found in one select the stretches drawn from the other.
void DrawTrackPoints(Canvas& canvas, const Viewport& viewport, const std::vector<HistoryPoint>& points,
                     const TrackStyle& style) {
  if (points.empty()) return;
  const float pixelMm = GetPixelSizeMm();
  const double denominator = viewport.ScaleDenominatorAt(0, 0, EngineMercator(), pixelMm);
  SymbolRenderer painter;
  // Without a palette there is no track colour, so nothing is drawn; leaving here, before the
  // canvas is bound, needs no unbinding.
  if (!painter.SyncSettings() || !painter.CurrentPalette()) return;
  painter.BindCanvas(&canvas);
  const RectI screen = viewport.GetScreenRect();
  painter.SetClipRect(screen);
  // Half a millimetre in pixels, but at least one: a pixel of 0.25 mm gives a width of 2, a pixel
  // of 1 mm gives 1 instead of 0.5.
  const float w = std::max(1.0f, 0.5f / pixelMm);
  std::vector<PointI> screenPoints;
  screenPoints.reserve(points.size());
  for (const HistoryPoint& p : points) {
    double x = 0, y = 0, sx = 0, sy = 0;
    // Positions are stored in millionths: 121500000 becomes 121.5.
    EngineMercator().Forward(p.lon / 1e6, p.lat / 1e6, &x, &y);
    viewport.MapToScreenD(x, y, &sx, &sy);
    screenPoints.push_back(PointI{RoundToInt32(sx), RoundToInt32(sy)});
  }
  const Color colour = painter.CurrentPalette()->ColourByToken("PLRTE");
  // One line per stretch of points close enough in time to be joined; a gap in the record (the
  // ship not heard of) is left open.
  for (size_t first = 0; first < points.size();) {
    // The stretch is [first, end), and each point is compared with its direct predecessor, not
    // with the start. Five points with a gap between the third and fourth give the stretches 0 to
    // 2 and 3 to 4; a point with gaps on both sides is a stretch of its own.
    size_t end = first + 1;
    while (end < points.size() && JoinedInTrack(points[end - 1].time, points[end].time)) ++end;
    painter.DrawPolylineEx(screenPoints.data() + first, int32_t(end - first), w, colour, 1, style.join);
    first = end;
  }
  // The larger the denominator, the smaller the scale: dots appear at 49,999 but not at exactly
  // 50,000.
  if (denominator < kTrackDotScale) {
    canvas.SetStrokeColor(colour);
    canvas.SetStrokeWidth(w);
    canvas.SetFillColor(style.whiteDots ? kWhite : colour);
    const float r = style.dotRadiusWidths * w;
    for (const PointI& p : screenPoints) {
      // Judged by the dot's centre, edges included, which spares an ellipse for each point off the
      // screen.
      if (p.x < screen.left || p.x > screen.right || p.y < screen.top || p.y > screen.bottom) continue;
      canvas.DrawEllipse(RectF{p.x - r, p.y - r, p.x + r, p.y + r},
                         style.whiteDots ? Canvas::DrawMode::kFillAndStroke : Canvas::DrawMode::kFill);
    }
  }
  painter.UnbindCanvas();
}

}  // namespace

std::atomic<bool>& TrackLayerShown() {
  // Created at the first call, so it is ready even for a caller that runs during static
  // initialisation.
  static std::atomic<bool> shown{false};
  return shown;
}

void TrackLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drawn_ = true;
    drawnShown_ = TrackLayerShown().load();
    // Noted before DrawTrack copies the points. A track set in between is drawn now and once more
    // in the next frame; noting the version afterwards could mark a track as drawn that was not.
    drawnVersion_ = version_;
  }
  DrawTrack(canvas, viewport);
}

bool TrackLayer::ChangedSinceLastFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Before the first Draw there is nothing to compare with, so a frame is always due.
  return !drawn_ || TrackLayerShown().load() != drawnShown_ || version_ != drawnVersion_;
}

void TrackLayer::ClearTrack() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the points are emptied; the other fields of the last result stay.
  track_.points.clear();
  ++version_;
}

void TrackLayer::SetTrack(const QueryTrackResult& track) {
  std::lock_guard<std::mutex> lock(mutex_);
  track_ = track;
  ++version_;
}

void TrackLayer::DrawTrack(Canvas& canvas, const Viewport& viewport) {
  // Read again after Draw noted it: if the switch turns in between, the noted state differs and
  // another frame follows.
  if (!TrackLayerShown().load()) return;
  std::vector<HistoryPoint> points;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    points = track_.points;
  }
  // Dots of one line width's radius in the track colour; round joins.
  DrawTrackPoints(canvas, viewport, points, TrackStyle{1.0f, false, 0});
}

void PlaybackLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drawn_ = true;
    drawnVersion_ = version_;
  }
  DrawTrack(canvas, viewport);
}

bool PlaybackLayer::ChangedSinceLastFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !drawn_ || version_ != drawnVersion_;
}

void PlaybackLayer::SetTrack(const std::vector<HistoryPoint>& points) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Accepted while the layer is off too: the points are then held and counted, but not drawn.
  points_ = points;
  ++version_;
}

void PlaybackLayer::SetEnabled(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  enabled_ = on;
  // Switching on again therefore shows nothing until a new track is set.
  if (!on) points_.clear();
  ++version_;
}

bool PlaybackLayer::IsEnabled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

size_t PlaybackLayer::PointCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return points_.size();
}

void PlaybackLayer::DrawTrack(Canvas& canvas, const Viewport& viewport) {
  std::vector<HistoryPoint> points;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested under the same lock as the copy, so the switch and the points belong to the same
    // moment.
    if (!enabled_) return;
    points = points_;
  }
  // White dots of 1.5 line widths' radius outlined in the track colour.
  DrawTrackPoints(canvas, viewport, points, TrackStyle{1.5f, true, 0});
}

}  // namespace Vantir::OP
