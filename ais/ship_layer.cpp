// The ship layer: band choice, the per-ship walks of the symbol and hull bands, labels and the
// selection mark.
#include "ais/ship_layer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ais/course_vector.h"
#include "ais/ship_drawing.h"
#include "ais/ship_geometry.h"
#include "ais/ship_label_places.h"
#include "ais/ship_layer_frame.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/shoreline_cache.h"
#include "chartdata/viewport.h"
#include "presentation/display_settings.h"
#include "render/canvas.h"
#include "render/chart_projection.h"
#include "render/render_thread.h"

namespace Vantir {

namespace {

constexpr size_t kMaxLabels = 1000;
constexpr uint16_t kMaxSpeed = 52576;          // mm/s; above: not available
constexpr uint16_t kMaxCourse = 35990;         // 0.01 deg; above: not available
constexpr uint16_t kHeadingLineSpeed = 257;    // mm/s; a heading line only above this
constexpr int16_t kMaxRateOfTurn = 1200;

bool InsideQuery(double x, double y, const RectD& q) {
  return x >= q.left && x <= q.right && y >= q.top && y <= q.bottom;
}

bool InsideScreen(const PointI& p, const RectI& screen) {
  return p.x >= screen.left && p.x <= screen.right && p.y >= screen.top && p.y <= screen.bottom;
}

bool WhollyOutside(const RectI& box, const RectI& screen) {
  return box.left >= screen.right || box.right <= screen.left || box.top >= screen.bottom ||
         box.bottom <= screen.top;
}

bool AllZero(const RectI& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

// The values of one ship, copied under the store's mutex.
struct ShipLayer::ShipCopy {
  int32_t mmsi = 0;
  bool selected = false;
  uint8_t type = 0;
  double x = 0, y = 0;
  uint16_t hdg = 0, cog = 0;
  int64_t posTime = 0;
  // Hull band only.
  uint16_t speed = 0;  // mm/s, 0 when not available
  int16_t rateOfTurn = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  double latitude = 0;
  std::vector<PointI> track;  // screen points
  std::string label;
};

// The hull band's switches, read once per draw.
struct ShipLayer::HullFlags {
  bool headLine = true;
  bool vecLine = true;
  int32_t vecPeriod = 0;
  bool pastTrack = true;
  int32_t labelType = 0;
  bool labelsAndDots = false;  // closer than 1:100,000
};

ShipLayer::ShipLayer(ShipStore& store, std::function<bool()> interrupted)
    : store_(store), interrupted_(std::move(interrupted)) {}

ShipLayer::~ShipLayer() = default;

bool ShipLayer::Interrupted() const { return interrupted_ ? interrupted_() : RenderThread::IsInterrupted(); }

void ShipLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  // The own-ship layer's docking distances need the shoreline of the cell under the own ship.
  ShorelineCache::Instance().Refresh();
  painter_.SyncSettings();
  painter_.UpdateDashLengths();
  ShipLayerFrame frame;
  TakeShipLayerFrame(viewport, painter_.CurrentPalette(), &frame);
  if (frame.denominator > kShipDotsScale) {
    DrawShipPositions(canvas, viewport, frame);
    return;
  }
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  clipper_.SetClipWindow(frame.screen);
  const RectD query = ShipQueryRect(viewport, frame.screen, ChartProjection());
  const RectI selected = frame.denominator > kShipHullsScale ? DrawSymbols(viewport, frame, query)
                                                             : DrawHulls(canvas, viewport, frame, query);
  DrawSelectionMark(selected, frame);
  painter_.UnbindCanvas();
}

ShipLayer::CopyResult ShipLayer::CopyShip(size_t index, const RectD& query, const HullFlags* hull,
                                          const Viewport& viewport, ShipCopy* out) {
  std::lock_guard<std::mutex> lock(store_.mutex);
  const auto& ships = store_.Ships();
  if (index >= ships.size()) return CopyResult::kEnd;
  const ShipRecord& ship = *ships[index];
  if (!InsideQuery(ship.x, ship.y, query)) return CopyResult::kOutside;
  out->mmsi = int32_t(ship.mmsi);
  out->selected = out->mmsi == store_.Focused();
  out->type = ship.ship_type;
  out->x = ship.x;
  out->y = ship.y;
  out->hdg = ship.hdg;
  out->cog = ship.cog;
  out->posTime = ship.pos_time;
  if (hull == nullptr) return CopyResult::kCopied;
  out->speed = ship.sog <= kMaxSpeed ? ship.sog : 0;
  out->rateOfTurn = ship.rot >= -kMaxRateOfTurn && ship.rot <= kMaxRateOfTurn ? ship.rot : 0;
  out->length = ship.length;
  out->width = ship.width;
  out->left = ship.left;
  out->trail = ship.trail;
  out->latitude = ship.lat / 1e6;
  out->track.clear();
  if (hull->pastTrack && ship.track) {
    for (size_t i = 0; i < ship.track->Size(); ++i) {
      PointI p;
      viewport.MapToScreen((*ship.track)[i].x, (*ship.track)[i].y, &p.x, &p.y);
      out->track.push_back(p);
    }
  }
  out->label.clear();
  if (hull->labelsAndDots) {
    if (hull->labelType == 1) out->label = ship.GetName();
    if (hull->labelType == 2) out->label = ship.call_sign;
  }
  return CopyResult::kCopied;
}

RectI ShipLayer::DrawSymbols(const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query) {
  RectI selectedBox;
  ShipCopy ship;
  for (size_t i = 0;; ++i) {
    if (Interrupted()) break;
    const CopyResult copied = CopyShip(i, query, nullptr, viewport, &ship);
    if (copied == CopyResult::kEnd) break;
    if (copied == CopyResult::kOutside) continue;
    Color colour;
    if (!ShipColour(frame, ship.type, ship.mmsi, &colour)) continue;
    double sx, sy;
    viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
    const double u = ShipScreenAngle(ship.hdg, ship.cog, viewport.rotation);
    PointI outline[4];
    RectI box;
    ShipSymbolOutline(outline, &box, sx, sy, u, 1, frame.pixelSizeMm);
    const ShipBodyPaint paint{colour, ShipFadeAlpha(ship.posTime, frame.now, frame.fadePeriod), frame.lineWidth};
    DrawShipBody(painter_, outline, 4, box, paint, frame.screen, clipper_);
    if (ship.selected) selectedBox = box;
  }
  return selectedBox;
}

RectI ShipLayer::DrawHulls(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame,
                           const RectD& query) {
  const ShipSettings& settings = ShipSettings::Instance();
  HullFlags flags;
  flags.headLine = settings.headLine.load();
  flags.vecLine = settings.vecLine.load();
  flags.vecPeriod = settings.vecPeriod.load();
  flags.pastTrack = settings.pastTrack.load();
  flags.labelType = settings.labelType.load();
  flags.labelsAndDots = frame.denominator < kShipLabelsScale;
  labels_.clear();
  RectI selectedBox;
  ShipCopy ship;
  for (size_t i = 0;; ++i) {
    if (Interrupted()) break;
    const CopyResult copied = CopyShip(i, query, &flags, viewport, &ship);
    if (copied == CopyResult::kEnd) break;
    if (copied == CopyResult::kOutside) continue;
    DrawHullShip(canvas, viewport, frame, flags, ship, &selectedBox);
  }
  if (flags.labelType != 0 && !labels_.empty()) DrawLabels(canvas, frame);
  labels_.clear();
  return selectedBox;
}

void ShipLayer::DrawHullShip(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame,
                             const HullFlags& flags, const ShipCopy& ship, RectI* selectedBox) {
  Color colour;
  if (!ShipColour(frame, ship.type, ship.mmsi, &colour)) return;
  double sx, sy;
  viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
  const double u = ShipScreenAngle(ship.hdg, ship.cog, viewport.rotation);
  const HullPlacement hull = PlaceHull(ship.length, ship.width, ship.left, ship.trail, ship.latitude,
                                       ChartProjection(), viewport.scale, frame.pixelSizeMm, sx, sy, u);
  PointI outline[8];
  RectI box;
  int32_t count = 4;
  if (hull.drawHull) {
    ShipHullOutline(outline, &box, hull.lengthPx, hull.widthPx, hull.x, hull.y, u);
    count = 8;
  } else {
    ShipSymbolOutline(outline, &box, hull.x, hull.y, u, 1, frame.pixelSizeMm);
  }
  if (!WhollyOutside(box, frame.screen)) {
    const ShipBodyPaint paint{colour, ShipFadeAlpha(ship.posTime, frame.now, frame.fadePeriod), frame.lineWidth};
    DrawShipBody(painter_, outline, count, box, paint, frame.screen, clipper_);
  }
  if (ship.selected) *selectedBox = box;
  DrawMotionLines(canvas, viewport, frame, flags, ship, PointD{hull.x, hull.y}, u, hull.drawHull ? hull.lengthPx : 0,
                  colour);
  if (flags.labelsAndDots && flags.labelType != 0 && !ship.label.empty() && labels_.size() < kMaxLabels) {
    labels_.push_back(Label{PointI{RoundToInt32(hull.x), RoundToInt32(hull.y)}, ship.label});
  }
}

// Past track, heading line with its turn indicator, and course vector of one ship at its (moved)
// screen point `at`.
void ShipLayer::DrawMotionLines(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame,
                                const HullFlags& flags, const ShipCopy& ship, PointD at, double u,
                                double hullLengthPx, Color colour) {
  const float w = frame.lineWidth;
  const double p = frame.pixelSizeMm;
  if (!ship.track.empty()) {
    painter_.DrawPolylineEx(ship.track.data(), int32_t(ship.track.size()), w, frame.track, Canvas::kCapFlat,
                            Canvas::kJoinRound);
    if (flags.labelsAndDots) {
      canvas.SetFillColor(colour);
      for (const PointI& t : ship.track) {
        if (InsideScreen(t, frame.screen)) canvas.DrawEllipse(RectF{t.x - w, t.y - w, t.x + w, t.y + w}, Canvas::DrawMode::kFill);
      }
    }
  }
  if (ship.speed == 0) return;
  const PointI p0{RoundToInt32(at.x), RoundToInt32(at.y)};
  if (flags.headLine && ship.speed > kHeadingLineSpeed) {
    const double len = 10 / p + hullLengthPx;
    const PointI line[2] = {p0, {p0.x + RoundToInt32(std::cos(u) * len), p0.y + RoundToInt32(-std::sin(u) * len)}};
    painter_.DrawPolylineEx(line, 2, w, colour, Canvas::kCapFlat, Canvas::kJoinRound);
    if (ship.rateOfTurn != 0) {
      // The turn indicator points to the side the ship turns to.
      const double d = 2 / p;
      const int32_t side = ship.rateOfTurn > 0 ? 1 : -1;
      const PointI turn[2] = {line[1], {line[1].x + side * RoundToInt32(std::sin(u) * d),
                                        line[1].y + side * RoundToInt32(std::cos(u) * d)}};
      painter_.DrawPolylineEx(turn, 2, w, colour, Canvas::kCapFlat, Canvas::kJoinRound);
    }
  }
  if (!flags.vecLine) return;
  const double course = (ship.cog <= kMaxCourse ? ship.cog : 0) / 100.0;
  const double distance = double(flags.vecPeriod) * ship.speed / 1000.0;
  double ex, ey;
  if (!CourseVectorEnd(viewport, ChartProjection(), ChartEllipsoid(), at.x, at.y, course, distance, &ex, &ey)) {
    return;  // a line over a pole has no end to draw to
  }
  const PointI vector[2] = {p0, {RoundToInt32(ex), RoundToInt32(ey)}};
  canvas.SetStrokeWidth(w);
  canvas.SetStrokeColor(colour);
  painter_.DrawDashedPolyline(vector, 2, painter_.DashLength(), painter_.DashGap());
  if (ship.selected) DrawCourseArrow(painter_, viewport, ex, ey, course, w, colour);
}

void ShipLayer::DrawLabels(Canvas& canvas, const ShipLayerFrame& frame) {
  const int32_t offset = RoundToInt32(8 / frame.pixelSizeMm);
  textDrawer_.BindCanvas(&canvas);
  textDrawer_.SetPixelSizeMm(frame.pixelSizeMm);
  textDrawer_.SetFont("", std::max(1.0f, 10 * DisplaySettings::Instance().GetFontScale()), false, false);
  textDrawer_.halo = true;
  textDrawer_.SetColor(frame.labelText);
  textDrawer_.haloColor = frame.labelHalo;
  placed_.Reset(frame.screen);
  for (const Label& label : labels_) {
    if (Interrupted()) break;
    const RectF measured = textDrawer_.MeasureText(0, 0, label.text, kJustifyStart, kJustifyStart, 0, 0);
    const int32_t width = RoundToInt32(measured.right) - RoundToInt32(measured.left);
    const int32_t height = RoundToInt32(measured.bottom) - RoundToInt32(measured.top);
    LabelCandidate place;
    if (!ChooseLabelPlace(placed_, frame.screen, offset, label.at, width, height, &place)) continue;
    textDrawer_.DrawText(float(place.box.left), float(place.box.top), label.text, kJustifyStart, kJustifyStart, 0, 0);
    placed_.Add(place.box);
    const PointI leader[2] = {label.at, place.anchor};
    painter_.DrawPolylineEx(leader, 2, frame.lineWidth, frame.base, Canvas::kCapFlat, Canvas::kJoinRound);
  }
  textDrawer_.UnbindCanvas();
  placed_.Reset(frame.screen);
}

void ShipLayer::DrawSelectionMark(const RectI& box, const ShipLayerFrame& frame) {
  if (AllZero(box)) return;
  const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const int32_t m = RoundToInt32(1.5 / frame.pixelSizeMm);
  const int32_t half = std::max(box.right - box.left, box.bottom - box.top) / 2 + m;
  const int32_t arm = std::max(half / 3, m);
  DrawCornerBrackets(painter_, RectI{cx - half, cy - half, cx + half, cy + half}, arm, frame.highlight,
                     frame.lineWidth);
}

void ShipLayer::DrawShipPositions(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame) {
  // The dots in view are collected under the store's mutex and drawn after it is released, so the
  // feeds wait only for the walk, not for the drawing.
  dots_.clear();
  bool haveSelected = false;
  PointI selected;
  {
    std::lock_guard<std::mutex> lock(store_.mutex);
    const int32_t focused = store_.Focused();
    for (const auto& position : store_.Positions()) {
      double sx, sy;
      viewport.MapToScreenD(position->x, position->y, &sx, &sy);
      const PointI at{RoundToInt32(std::clamp(sx, -2147483647.0, 2147483647.0)),
                      RoundToInt32(std::clamp(sy, -2147483647.0, 2147483647.0))};
      if (!InsideScreen(at, frame.screen)) continue;
      if (!haveSelected && position->mmsi == focused) {
        haveSelected = true;
        selected = at;
      }
      dots_.push_back(Dot{at, position->mmsi});
    }
  }
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  const Color dotColour = Color::WithAlpha(frame.base, 208);
  const float r = 1 / frame.pixelSizeMm;
  bool interrupted = false;
  for (const Dot& dot : dots_) {
    if (Interrupted()) {
      interrupted = true;
      break;
    }
    canvas.SetFillColor(PositionColour(frame, dot.mmsi, dotColour));
    canvas.DrawEllipse(RectF{dot.at.x - r, dot.at.y - r, dot.at.x + r, dot.at.y + r}, Canvas::DrawMode::kFill);
  }
  if (haveSelected && !interrupted) {
    const int32_t h = RoundToInt32(3.2f / frame.pixelSizeMm), arm = RoundToInt32(1.8f / frame.pixelSizeMm);
    DrawCornerBrackets(painter_, RectI{selected.x - h, selected.y - h, selected.x + h, selected.y + h}, arm,
                       frame.highlight, 2 * frame.lineWidth);
  }
  painter_.UnbindCanvas();
  dots_.clear();
}

}  // namespace Vantir
