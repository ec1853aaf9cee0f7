// Where a ship's marks go on the screen: the body of the symbol or hull band at the ship's screen
// point, the past track, the heading line with its turn indicator, the course vector, and the boxes
// those marks may ink (what the kept picture compares). On a worker or the drawing thread, from the
// ship's copy alone.
#include "shiplayers/ship_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ais/ship_geometry.h"
#include "ais/track_point.h"
#include "shiplayers/course_vector.h"
#include "shiplayers/ship_drawing.h"
#include "shiplayers/ship_layer_walk.h"

namespace Vantir {

namespace {

constexpr uint16_t kMaxCourse = 35990;       // 0.01 deg; above: not available
constexpr uint16_t kHeadingLineSpeed = 257;  // mm/s; a heading line only above this

// Grows the box [left, right] x [top, bottom] to take in `p`.
void TakeIn(PointI p, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom) {
  *left = std::min<int64_t>(*left, p.x);
  *right = std::max<int64_t>(*right, p.x);
  *top = std::min<int64_t>(*top, p.y);
  *bottom = std::max<int64_t>(*bottom, p.y);
}

int32_t Saturated(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The body's box with the heading line, the turn indicator and the course vector, and the track in
// stretches of consecutive points (each sharing its first point with the stretch before), grown by
// what a stroke, a dot or an edge inks beyond its points, and by the chevrons of a focused ship's
// vector.
void ShipLayer::MarkBoxesOf(const ShipCopy& ship, const PointI* track, const ShipLayerFrame& frame,
                            ShipMarkBoxes* boxes, PolylineShape* trackShape) {
  const int64_t grow = int64_t(std::ceil(2 * frame.lineWidth)) + 3;
  const auto grown = [](int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t by) {
    return RectI{Saturated(left - by), Saturated(top - by), Saturated(right + by + 1), Saturated(bottom + by + 1)};
  };
  int64_t left = ship.box.left, top = ship.box.top, right = ship.box.right, bottom = ship.box.bottom;
  TakeIn(ship.at, &left, &top, &right, &bottom);
  if (ship.headLine) TakeIn(ship.headEnd, &left, &top, &right, &bottom);
  if (ship.turnLine) TakeIn(ship.turnEnd, &left, &top, &right, &bottom);
  if (ship.vector) TakeIn(ship.vectorEnd, &left, &top, &right, &bottom);
  int64_t bodyGrow = grow;
  if (ship.selected && ship.vector) bodyGrow += int64_t(std::ceil(3.2 / frame.pixelSizeMm + 2 * frame.lineWidth)) + 2;
  boxes->count = 0;
  boxes->parts[boxes->count++] = grown(left, top, right, bottom, bodyGrow);
  int64_t allLeft = left - bodyGrow, allTop = top - bodyGrow, allRight = right + bodyGrow, allBottom = bottom + bodyGrow;
  const uint32_t n = ship.trackCount;
  const uint32_t stretches = std::min<uint32_t>(ShipMarkBoxes::kParts - 1, n);
  // The stretches share their ends: every step of the track lies in one of them.
  int64_t trackLeft = INT64_MAX, trackTop = INT64_MAX, trackRight = INT64_MIN, trackBottom = INT64_MIN, step = 0;
  for (uint32_t c = 0; c < stretches; ++c) {
    const uint32_t first = c * n / stretches, last = std::min(n - 1, (c + 1) * n / stretches);
    int64_t l = track[first].x, t = track[first].y, r = l, b = t;
    for (uint32_t i = first + 1; i <= last; ++i) {
      TakeIn(track[i], &l, &t, &r, &b);
      const int64_t dx = int64_t{track[i].x} - track[i - 1].x, dy = int64_t{track[i].y} - track[i - 1].y;
      step = std::max(step, std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
    }
    trackLeft = std::min(trackLeft, l);
    trackTop = std::min(trackTop, t);
    trackRight = std::max(trackRight, r);
    trackBottom = std::max(trackBottom, b);
    boxes->parts[boxes->count++] = grown(l, t, r, b, grow);
    allLeft = std::min(allLeft, l - grow);
    allTop = std::min(allTop, t - grow);
    allRight = std::max(allRight, r + grow);
    allBottom = std::max(allBottom, b + grow);
  }
  boxes->all = grown(allLeft, allTop, allRight, allBottom, 0);
  if (stretches != 0) {
    *trackShape = PolylineShape{int32_t(trackLeft), int32_t(trackTop), int32_t(trackRight), int32_t(trackBottom), step};
  }
}

void ShipLayer::PlaceSymbol(const Walk& walk, ShipCopy& ship) const {
  double sx, sy;
  walk.viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
  const double u = ShipScreenAngle(ship.hdg, ship.cog, walk.viewport.rotation);
  RectI box;
  ShipSymbolOutline(ship.outline, &box, 0, 0, u, 1, walk.frame.pixelSizeMm);
  ship.outlineCount = 4;
  ship.at = RoundedScreenPoint(sx, sy);
  ship.box = box.Moved(ship.at);
  ship.bodyShown = true;
  ship.alpha = ShipFadeAlpha(ship.posTime, walk.frame.now, walk.frame.fadePeriod);
}

// The track on the screen, the body, the track points inside the screen, and the ends of the
// heading line, the turn indicator and the course vector, all from the (moved) hull point.
void ShipLayer::PlaceHullShip(const Walk& walk, Run& run, ShipCopy& ship) const {
  const Viewport& viewport = walk.viewport;
  const ShipLayerFrame& frame = walk.frame;
  const HullFlags& flags = *walk.hull;
  ship.trackFirst = uint32_t(run.trackPoints.size());
  ship.breakFirst = uint32_t(run.trackBreaks.size());
  // The points go straight into room made for all of them; what a short read leaves is given back.
  run.trackPoints.resize(size_t(ship.trackFirst) + ship.codedPoints);
  PointI* const track = run.trackPoints.data() + ship.trackFirst;
  uint32_t count = 0;
  int64_t lastTime = 0;
  TrackPoints::ForEachCodedPosition(run.trackBytes.data() + ship.codedFirst, ship.codedBytes, ship.codedPoints,
                                    [&](int64_t time, double x, double y) {
                                      if (count != 0 && !JoinedInTrack(double(lastTime), double(time)))
                                        run.trackBreaks.push_back(count);
                                      lastTime = time;
                                      // Apart, not through a PointI: a whole-point read of the two
                                      // halves just written stalls on every point.
                                      viewport.MapToScreen(x, y, &track[count].x, &track[count].y);
                                      ++count;
                                    });
  run.trackPoints.resize(size_t(ship.trackFirst) + count);
  ship.trackCount = count;
  ship.breakCount = uint32_t(run.trackBreaks.size()) - ship.breakFirst;
  double sx, sy;
  viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
  const double u = ShipScreenAngle(ship.hdg, ship.cog, viewport.rotation);
  const HullPlacement hull = PlaceHull(ship.length, ship.width, ship.left, ship.trail, ship.latitude,
                                       walk.projection, viewport.scale, frame.pixelSizeMm, sx, sy, u);
  RectI box;
  if (hull.drawHull) {
    ShipHullOutline(ship.outline, &box, hull.lengthPx, hull.widthPx, 0, 0, u);
    ship.outlineCount = 8;
  } else {
    ShipSymbolOutline(ship.outline, &box, 0, 0, u, 1, frame.pixelSizeMm);
    ship.outlineCount = 4;
  }
  ship.at = RoundedScreenPoint(hull.x, hull.y);
  ship.box = box.Moved(ship.at);
  ship.bodyKeyed = ShipStamps::BodyKey(ship.outline, ship.outlineCount, frame.lineWidth, &ship.bodyKey);
  // A body or a dot just off the screen still inks its edge: whether it is drawn is told by the
  // screen grown by what it inks beyond its box or centre, so that the pixels on the screen do not
  // depend on where its edges are.
  const RectI reach = frame.screen.Grown(int32_t(std::ceil(frame.lineWidth)) + 2);
  ship.bodyShown = ship.box.Meets(reach);
  ship.alpha = ShipFadeAlpha(ship.posTime, frame.now, frame.fadePeriod);

  // The dots of a track wholly on the screen are its own points (DrawHullShip): only those of a
  // track partly off it are listed apart.
  ship.dotFirst = uint32_t(run.trackDots.size());
  ship.dotCount = 0;
  if (flags.labelsAndDots) {
    const PointI* track = run.trackPoints.data() + ship.trackFirst;
    uint32_t in = 0;
    while (in < ship.trackCount && reach.Contains(track[in])) ++in;
    if (in == ship.trackCount) {
      ship.dotCount = ship.trackCount;
    } else {
      run.trackDots.insert(run.trackDots.end(), track, track + in);
      for (uint32_t i = in + 1; i < ship.trackCount; ++i) {
        if (reach.Contains(track[i])) run.trackDots.push_back(track[i]);
      }
      ship.dotCount = uint32_t(run.trackDots.size()) - ship.dotFirst;
    }
  }

  ship.headLine = ship.turnLine = ship.vector = ship.headKeyed = false;
  if (ship.speed == 0) {
    MarkBoxesOf(ship, run.trackPoints.data() + ship.trackFirst, frame, &ship.boxes, &ship.trackShape);
    return;
  }
  const double p = frame.pixelSizeMm;
  if (flags.headLine && ship.speed > kHeadingLineSpeed) {
    const double len = 10 / p + (hull.drawHull ? hull.lengthPx : 0);
    ship.headLine = true;
    ship.headEnd = {ship.at.x + RoundToInt32(std::cos(u) * len), ship.at.y + RoundToInt32(-std::sin(u) * len)};
    const PointI head[2] = {ship.at, ship.headEnd};
    ship.headKeyed = ShipStamps::WithinReach(head, 2) &&
                     ShipStamps::FarSegmentKey(PointI{ship.headEnd.x - ship.at.x, ship.headEnd.y - ship.at.y},
                                               frame.lineWidth, Canvas::kCapFlat, &ship.headKey);
    if (ship.rateOfTurn != 0) {
      // The turn indicator points to the side the ship turns to.
      const double d = 2 / p;
      const int32_t side = ship.rateOfTurn > 0 ? 1 : -1;
      ship.turnLine = true;
      ship.turnEnd = {ship.headEnd.x + side * RoundToInt32(std::sin(u) * d),
                      ship.headEnd.y + side * RoundToInt32(std::cos(u) * d)};
    }
  }
  if (flags.vecLine) {
    ship.course = (ship.cog <= kMaxCourse ? ship.cog : 0) / 100.0;
    const double distance = double(flags.vecPeriod) * ship.speed / 1000.0;
    // A line over a pole has no end to draw to.
    ship.vector = CourseVectorEnd(viewport, walk.projection, walk.ellipsoid, hull.x, hull.y, ship.course, distance,
                                  &ship.ex, &ship.ey);
    if (ship.vector) ship.vectorEnd = RoundedScreenPoint(ship.ex, ship.ey);
  }
  MarkBoxesOf(ship, run.trackPoints.data() + ship.trackFirst, frame, &ship.boxes, &ship.trackShape);
}

}  // namespace Vantir
