// The own-ship layer.
#include "shiplayers/own_ship_layer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "shiplayers/docking_distance_labels.h"
#include "ais/own_ship.h"
#include "shiplayers/ship_drawing.h"
#include "ais/ship_geometry.h"
#include "ais/ship_settings.h"
#include "ais/shoreline_cache.h"
#include "chartdata/viewport.h"
#include "presentation/colour_tables.h"
#include "render/canvas/canvas.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

namespace {

constexpr double kMarginMm = 10;  // lines and tracks are drawn this far beyond the screen
// The past track gets its dots only while the scale denominator is below this; at exactly 50000
// only the line is drawn.
constexpr double kTrackDotsBelowScale = 50000;
constexpr double kBeamHalfMm = 5;
constexpr double kSymbolInnerMm = 1.2, kSymbolOuterMm = 2.5, kSymbolPenMm = 0.5;
constexpr double kMarkOffsetMm = 1.5, kMarkLengthMm = 3;
constexpr uint8_t kHullFillAlpha = 128;
// Speeds and courses at or above these two limits read as 0, while a heading is used up to and
// including the third.
constexpr uint16_t kSogNotAvailable = 52577;
constexpr uint16_t kCogNotAvailable = 35991;
constexpr uint16_t kLastValidHeading = 35900;

// What one draw reads of the own ship under its lock.
struct OwnView {
  uint8_t source = 0;
  double x = 0, y = 0;  // map metres
  double lon = 0, lat = 0;  // degrees
  uint16_t sog = 0;  // mm/s, 0 when not available
  uint16_t course = 0, heading = 0;  // hundredths of a degree
  uint16_t length = 0, width = 0, left = 0, trail = 0;  // decimetres, 0 unless reported over AIS
  // Already projected while the lock is held, so drawing never goes back to the shared track.
  std::vector<PointI> track;  // screen points
};

// The drawing context of one draw.
struct Frame {
  SymbolRenderer& painter;
  Canvas& canvas;
  const Viewport& viewport;
  double p = 0.2;  // millimetres per pixel
  double lw = 1;  // basic line width, pixels
  RectI screen{};  // S
  RectI margin{};  // G: the screen grown by kMarginMm
  Color ships{}, track{};
  double Px(double mm) const { return mm / p; }
};

// Copies all that the draw needs in one go, so that the values belong together and the lock is
// released before any drawing starts. Without a valid position it returns false and leaves `view`
// untouched.
bool ReadOwnShip(const Viewport& viewport, OwnView* view) {
  OwnShip& own = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(own.mutex);
  const ShipRecord& r = own.record;
  if (!IsValidPositionE6(r.lon, r.lat)) return false;
  view->source = own.source.load();
  view->x = r.x;
  view->y = r.y;
  view->lon = r.lon / 1e6;
  view->lat = r.lat / 1e6;
  view->sog = r.sog >= kSogNotAvailable ? 0 : r.sog;
  view->course = r.cog >= kCogNotAvailable ? 0 : r.cog;
  // The heading falls back to the course when the source is not AIS or the heading is above the
  // last valid one. With the course missing too, both are 0 and the ship points north.
  view->heading = view->source == OwnShip::kSourceAis && r.hdg <= kLastValidHeading ? r.hdg : view->course;
  own.Dimensions(&view->length, &view->width, &view->left, &view->trail);
  if (r.track) {
    view->track.resize(r.track->Size());
    for (size_t i = 0; i < r.track->Size(); ++i) {
      viewport.MapToScreen((*r.track)[i].x, (*r.track)[i].y, &view->track[i].x, &view->track[i].y);
    }
  }
  return true;
}

// Screen direction of a bearing in hundredths of a degree, as an angle counter-clockwise from +x.
double ScreenAngle(uint16_t hundredths, int32_t rotation) {
  // Bearings run clockwise from north, this angle counter-clockwise from east. Unrotated, 9000
  // (east) gives 0 and 0 (north) gives pi/2; with a rotation of 9000, east gives pi/2 and so
  // points up the screen. The result is not normalised, which sine and cosine do not mind.
  return (90.0 - (hundredths / 100.0 - rotation / 100.0)) * M_PI / 180.0;
}

// The sine is subtracted because screen y grows downwards.
PointD Along(PointD from, double angle, double length) {
  return PointD{from.x + std::cos(angle) * length, from.y - std::sin(angle) * length};
}

// Half-open like the clipper: left and top edges inside, right and bottom outside.
bool Inside(const RectI& r, PointD p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void FillCircle(Canvas& canvas, PointD c, double radius, Color colour) {
  canvas.SetFillColor(colour);
  const float r = float(radius);
  canvas.DrawEllipse(RectF{float(c.x) - r, float(c.y) - r, float(c.x) + r, float(c.y) + r}, Canvas::DrawMode::kFill);
}

void Line(const Frame& f, PointI a, PointI b, double width) {
  const PointI points[2] = {a, b};
  f.painter.DrawPolylineEx(points, 2, float(width), f.ships, Canvas::kCapFlat, Canvas::kJoinRound);
}

void DrawHull(Frame& f, PolygonClipper& clipper, const HullPlacement& hull, double theta) {
  PointI outline[8];
  RectI box;
  ShipHullOutline(outline, &box, hull.lengthPx, hull.widthPx, hull.x, hull.y, theta);
  const RectI& g = f.margin;
  // A hull wholly beyond the margin is skipped before any painting; one that just touches it is
  // still drawn.
  if (box.right < g.left || box.left > g.right || box.bottom < g.top || box.top > g.bottom) return;
  const ShipBodyPaint paint{f.ships, kHullFillAlpha, float(2 * f.lw)};
  DrawShipBody(f.painter, outline, 8, box, paint, g, clipper);
}

void DrawSymbol(Frame& f, PointD at) {
  // Only the centre decides: once it leaves the screen, both rings go with it.
  if (!Inside(f.screen, at)) return;
  f.canvas.SetStrokeWidth(float(f.Px(kSymbolPenMm)));
  f.canvas.SetStrokeColor(f.ships);
  // At 0.2 mm per pixel the radii are 6 and 12.5 pixels and the pen is 2.5 pixels wide.
  for (double mm : {kSymbolInnerMm, kSymbolOuterMm}) {
    const float r = float(f.Px(mm));
    f.canvas.DrawEllipse(RectF{float(at.x) - r, float(at.y) - r, float(at.x) + r, float(at.y) + r},
                         Canvas::DrawMode::kStroke);
  }
}

void DrawPastTrack(Frame& f, const std::vector<PointI>& track, double scaleDenominator) {
  if (track.empty()) return;
  f.painter.DrawPolylineEx(track.data(), int32_t(track.size()), float(f.lw), f.track, Canvas::kCapFlat,
                           Canvas::kJoinRound);
  // The line is drawn first, so the dots lie on top of it in the ships' colour.
  if (scaleDenominator >= kTrackDotsBelowScale) return;
  const RectI& g = f.margin;
  for (const PointI& p : track) {
    if (p.x >= g.left && p.x <= g.right && p.y >= g.top && p.y <= g.bottom) FillCircle(f.canvas, PointD{double(p.x), double(p.y)}, f.lw, f.ships);
  }
}

// Across the ship through the anchor, `half` pixels to either side.
void DrawBeamLine(Frame& f, PointD anchor, double theta, double half) {
  const PointI a = PointI::FromPointD(Along(anchor, theta + M_PI / 2, half));
  // The second end is a rounded offset from the rounded first end, not a rounded point of its own,
  // so the line keeps the same pixel length and slope wherever the anchor falls within a pixel.
  const PointD across = Along(PointD{}, theta - M_PI / 2, 2 * half);
  Line(f, a, PointI{a.x + RoundToInt32(across.x), a.y + RoundToInt32(across.y)}, f.lw);
}

// From the anchor to beyond the screen, whatever part of the chart the ship is on.
void DrawHeadingLine(Frame& f, PointI anchor, double theta) {
  const RectI& g = f.margin;
  // Twice the longer side exceeds the diagonal, so a line from inside the margin leaves it in any
  // direction. For a margin of 1000 by 800 the length is 2000 against a diagonal of about 1281; an
  // anchor 3000 pixels from the centre makes it 5000.
  double length = 2.0 * double(std::max(g.Width(), g.Height()));
  // Summed in 64 bits, as two large edges could overflow 32.
  const PointI centre{int32_t((int64_t(g.left) + g.right) / 2), int32_t((int64_t(g.top) + g.bottom) / 2)};
  const double d = std::hypot(double(centre.x) - anchor.x, double(centre.y) - anchor.y);
  if (d > length) length += d;
  const PointD end = Along(PointD{}, theta, length);
  Line(f, anchor, PointI{RoundToInt32(anchor.x + end.x), RoundToInt32(anchor.y + end.y)}, f.lw);
}

// The screen point `metres` along the course from (lon, lat); none when the rhumb line fails.
std::optional<PointD> ScreenAlongCourse(const Frame& f, double lon, double lat, double course, double metres) {
  double lat2 = 0, lon2 = 0;
  // Latitude comes first here, but longitude comes first in the projection call below.
  if (!ChartEllipsoid().RhumbLineDirect(lat, lon, course, metres, &lat2, &lon2)) return std::nullopt;
  PointD map, screen;
  ChartProjection().Forward(lon2, lat2, &map.x, &map.y);
  f.viewport.MapToScreenD(map.x, map.y, &screen.x, &screen.y);
  return screen;
}

void DrawMinuteMarks(Frame& f, double lon, double lat, double course, double thetaCourse, uint16_t sog,
                     double vectorPixels, int32_t period) {
  // Millimetres on the screen per minute of travel: 300 pixels at 0.2 mm for a period of 360
  // seconds are 60 mm, so 10 mm per minute.
  const double mmPerMinute = f.p * vectorPixels / period * 60;
  // Marks at 1 mm or closer would run together. Written as a negation so that a NaN also ends
  // here.
  if (!(mmPerMinute > 1.0)) return;
  // Each mark starts 1.5 mm to the left of the course and runs 3 mm back across it, so it is
  // centred on the vector.
  const PointD out = Along(PointD{}, thetaCourse + M_PI / 2, f.Px(kMarkOffsetMm));
  const PointD across = Along(PointD{}, thetaCourse - M_PI / 2, f.Px(kMarkLengthMm));
  // The end of the vector gets no mark, as the chevron stands there: a period of 360 seconds gives
  // minutes 1 to 5.
  for (int32_t minute = 1; minute * 60 < period; ++minute) {
    // Each mark is computed along the rhumb line from the start rather than by dividing the drawn
    // line. The speed is in mm/s, so 5000 puts minute 2 at 600 metres. A point that fails loses
    // only its own mark.
    const std::optional<PointD> q = ScreenAlongCourse(f, lon, lat, course, minute * sog * 60 / 1000.0);
    if (!q) continue;
    const PointD t1{q->x + out.x, q->y + out.y};
    Line(f, PointI::FromPointD(t1), PointI::FromPointD(PointD{t1.x + across.x, t1.y + across.y}), 2 * f.lw);
  }
}

// The course vector over the set period of travel from the anchor, its chevron and minute marks.
// Skipped when its end cannot be computed.
void DrawCourseVector(Frame& f, PointD anchor, uint16_t courseHundredths, uint16_t sog, double thetaCourse) {
  const ShipSettings& settings = ShipSettings::Instance();
  const int32_t period = settings.ownVecPeriod.load();
  const double course = courseHundredths / 100.0;
  PointD map;
  double lon, lat;
  // The vector starts at the anchor, which need not be the reported position, so the geographic
  // start is worked back from the screen.
  f.viewport.ScreenToMap(anchor.x, anchor.y, &map.x, &map.y);
  ChartProjection().Inverse(map.x, map.y, &lon, &lat);
  const std::optional<PointD> end = ScreenAlongCourse(f, lon, lat, course, period * sog / 1000.0);
  // A period of zero or less draws nothing, which also keeps the division by the period in
  // DrawMinuteMarks valid.
  if (!end || period <= 0) return;
  const PointI a = PointI::FromPointD(anchor), e = PointI::FromPointD(*end);
  Line(f, a, e, 2 * f.lw);
  DrawCourseArrow(f.painter, f.viewport, end->x, end->y, course, float(f.lw), f.ships);
  if (settings.ownMarkStyle.load()) {
    const double pixels = std::hypot(double(e.x) - a.x, double(e.y) - a.y);
    DrawMinuteMarks(f, lon, lat, course, thetaCourse, sog, pixels, period);
  }
}

// The distances from the hull to the shore, while the own ship reports itself with its dimensions.
void DrawDocking(Frame& f, const OwnView& own, DockingState& docking, ShorelineCache& cache) {
  // Dimensions are 0 unless reported, and an offset larger than its dimension would put the
  // reference point outside the hull; neither gives usable corners.
  if (own.length == 0 || own.width == 0 || own.left > own.width || own.trail > own.length) return;
  if (own.source != OwnShip::kSourceAis) return;
  // The shore segments, speed, course and corners all go into `docking` before
  // ComputeDockingDistances works on it. Decimetres become metres and hundredths become degrees on
  // the way.
  CollectShoreSegments(docking, cache, own.lon, own.lat, own.x, own.y);
  docking.sog = own.sog;
  docking.cog = own.course / 100.0;
  docking.corners = ComputeHullCorners(own.lon, own.lat, own.length / 10.0, own.width / 10.0, own.left / 10.0,
                                       own.trail / 10.0, own.heading / 100.0);
  ComputeDockingDistances(docking);
  if (docking.items.empty()) return;
  ChartTextDrawer text;
  text.SetPixelSizeMm(float(f.p));
  text.BindCanvas(&f.canvas);
  DrawDockingDistances(docking.items, f.viewport, f.painter, text);
}

}  // namespace

OwnShipLayer::OwnShipLayer() : cache_(&ShorelineCache::Instance()) {}

// Sets up the frame, takes a snapshot of the own ship, then paints hull or symbol, reference dot,
// track, lines and docking distances, later ones over earlier ones. The painter is bound only
// after the last early return, so the single unbind at the end matches it.
void OwnShipLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  (void)view;
  SymbolRenderer painter;
  if (!painter.SyncSettings()) return;
  const Palette& palette = *painter.CurrentPalette();
  Frame f{painter, canvas, viewport};
  f.p = painter.PixelSizeMm();
  // 0.2 mm but at least one pixel: 2 pixels at 0.1 mm per pixel, 1 at 0.25.
  f.lw = std::max(1.0, 0.2 / f.p);
  f.screen = viewport.GetScreenRect();
  const int32_t grow = RoundToInt32(f.Px(kMarginMm));
  f.margin = f.screen.Grown(grow);
  f.ships = palette.ColourByToken("SHIPS");
  f.track = palette.ColourByToken("SYTRK");
  clipper_.SetClipWindow(f.screen);
  // Screen pixels per metre divided by the view's scale: at 0.2 mm per pixel and a scale of 0.1
  // this is 5000 / 0.1 = 50000.
  const double scaleDenominator = (1000 / f.p) / viewport.scale;

  OwnView own;
  if (!ReadOwnShip(viewport, &own)) return;
  painter.BindCanvas(&canvas);
  painter.SetClipRect(f.margin);

  PointD reference;
  viewport.MapToScreenD(own.x, own.y, &reference.x, &reference.y);
  // Heading and course can differ, so hull, beam line and heading line turn with the first angle
  // and the course vector with the second.
  const double theta = ScreenAngle(own.heading, viewport.rotation);
  const double thetaCourse = ScreenAngle(own.course, viewport.rotation);
  const HullPlacement hull = PlaceHull(own.length, own.width, own.left, own.trail, own.lat, ChartProjection(),
                                       viewport.scale, float(f.p), reference.x, reference.y, theta);
  const PointD anchor{hull.x, hull.y};
  if (hull.drawHull) {
    DrawHull(f, clipper_, hull, theta);
  } else {
    DrawSymbol(f, anchor);
  }
  // The dot marks the reported position, while the lines start from the anchor.
  if (Inside(f.screen, reference)) FillCircle(canvas, reference, 1.5 * f.lw, f.ships);

  const ShipSettings& settings = ShipSettings::Instance();
  if (settings.ownPastTrack.load()) DrawPastTrack(f, own.track, scaleDenominator);
  // Half the hull's width is added so that the line stands out 5 mm on each side: a hull 40 pixels
  // wide at 0.2 mm per pixel gives 20 + 25 = 45 pixels.
  if (settings.ownBeamLine.load()) DrawBeamLine(f, anchor, theta, f.Px(kBeamHalfMm) + (hull.drawHull ? hull.widthPx / 2 : 0));
  // An unavailable speed was read as 0, so it hides both lines just as lying still does.
  if (own.sog != 0) {
    if (settings.ownHeadLine.load()) DrawHeadingLine(f, PointI::FromPointD(anchor), theta);
    if (settings.ownVecLine.load()) DrawCourseVector(f, anchor, own.course, own.sog, thetaCourse);
  }
  // Must come before the unbind, since the distances are drawn with the same painter.
  DrawDocking(f, own, docking_, *cache_);
  painter.UnbindCanvas();
}

}  // namespace Vantir
