// The ship layer: band choice, the walks of the symbol and hull bands over runs of copied ships,
// labels and the selection mark.
#include "ais/ship_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "ais/course_vector.h"
#include "ais/ship_drawing.h"
#include "ais/ship_geometry.h"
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

// Paints the ships of a ShipStore as dots, as symbols, or as hulls with tracks, motion lines and
// labels, depending on the frame's scale denominator. Each walk copies a run of records into
// member buffers under the store's mutex, releases it, looks up the colours and only then draws,
// so painting does not hold up the store. The buffers are reused by the next run, and colours_ is
// matched to the copies by index, so a run has to be drawn before the next one is copied. Labels
// follow the ships, and the selection mark comes last.
constexpr size_t kMaxLabels = 1000;
constexpr uint16_t kMaxSpeed = 52576;        // mm/s; above: not available
constexpr uint16_t kMaxCourse = 35990;       // 0.01 deg; above: not available
constexpr uint16_t kHeadingLineSpeed = 257;  // mm/s; a heading line only above this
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

RectI Moved(const RectI& r, PointI by) { return RectI{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// Brings a point far off the screen into the int32_t range before rounding: 3e9 becomes
// 2147483647.
PointI Rounded(double x, double y) {
  return PointI{RoundToInt32(std::clamp(x, -2147483647.0, 2147483647.0)),
                RoundToInt32(std::clamp(y, -2147483647.0, 2147483647.0))};
}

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
  // An index range rather than a pointer, because trackPoints_ may reallocate while later ships of
  // the run are copied.
  uint32_t trackFirst = 0, trackCount = 0;  // screen points in trackPoints_
  char label[sizeof(ShipRecord::name)] = {};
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

// The callback given to the constructor wins; without one, the render thread's own state decides.
bool ShipLayer::Interrupted() const { return interrupted_ ? interrupted_() : RenderThread::IsInterrupted(); }

void ShipLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  // The own-ship layer's docking distances need the shoreline of the cell under the own ship.
  ShorelineCache::Instance().Refresh();
  // Comes before the frame is taken, since the frame is given the painter's current palette.
  painter_.SyncSettings();
  painter_.UpdateDashLengths();
  marks_.Stamps().BeginFrame();
  ShipLayerFrame frame;
  TakeShipLayerFrame(viewport, painter_.CurrentPalette(), &frame);
  // DrawShipPositions binds and unbinds the canvas itself, so this branch leaves before the
  // binding below.
  if (frame.denominator > kShipDotsScale) {
    DrawShipPositions(canvas, viewport, frame);
    return;
  }
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  clipper_.SetClipWindow(frame.screen);
  marks_.Begin(frame.screen);
  const RectD query = ShipQueryRect(viewport, frame.screen, ChartProjection());
  const RectI selected = frame.denominator > kShipHullsScale ? DrawSymbols(viewport, frame, query)
                                                             : DrawHulls(viewport, frame, query);
  // Reached after an interrupted walk too, so the marks are still ended and the canvas unbound.
  // The selection mark draws through painter_ directly and is meant to lie over the ships, hence
  // its place after this call.
  marks_.End();
  DrawSelectionMark(selected, frame);
  painter_.UnbindCanvas();
}

// Returns the store index to continue from, or kWalkDone at the end of the list. A null `hull`
// means the symbol band, for which only the fields above "Hull band only" are filled.
size_t ShipLayer::CopyShips(size_t next, const RectD& query, const HullFlags* hull, const Viewport& viewport,
                            const ShipLayerFrame& frame) {
  copies_.clear();
  trackPoints_.clear();
  size_t end = 0;
  {
    std::lock_guard<std::mutex> lock(store_.mutex);
    const auto& ships = store_.Ships();
    // The list can change between runs while the mutex is free, so its size is read afresh. If it
    // shrank to 300 while `next` was 500, `end` is 300, the loop does not run and the walk
    // finishes.
    end = std::min(ships.size(), next + kShipsPerHold);
    for (size_t i = next; i < end; ++i) {
      const ShipRecord& ship = *ships[i];
      if (!InsideQuery(ship.x, ship.y, query)) continue;
      ShipCopy& out = copies_.emplace_back();
      out.mmsi = int32_t(ship.mmsi);
      out.selected = out.mmsi == store_.Focused();
      out.type = ship.ship_type;
      out.x = ship.x;
      out.y = ship.y;
      out.hdg = ship.hdg;
      out.cog = ship.cog;
      out.posTime = ship.pos_time;
      if (hull == nullptr) continue;
      // Unavailable values become 0, which DrawMotionLines takes as nothing to draw: speed 0 drops
      // all its lines, turn rate 0 just the turn indicator.
      out.speed = ship.sog <= kMaxSpeed ? ship.sog : 0;
      out.rateOfTurn = ship.rot >= -kMaxRateOfTurn && ship.rot <= kMaxRateOfTurn ? ship.rot : 0;
      out.length = ship.length;
      out.width = ship.width;
      out.left = ship.left;
      out.trail = ship.trail;
      out.latitude = ship.lat / 1e6;
      out.trackFirst = uint32_t(trackPoints_.size());
      // The track is projected while the mutex is held because it belongs to the record; just the
      // screen points are used after the release.
      if (hull->pastTrack && ship.track) {
        for (size_t k = 0; k < ship.track->Size(); ++k) {
          PointI p;
          viewport.MapToScreen((*ship.track)[k].x, (*ship.track)[k].y, &p.x, &p.y);
          trackPoints_.push_back(p);
        }
      }
      out.trackCount = uint32_t(trackPoints_.size()) - out.trackFirst;
      if (hull->labelsAndDots && hull->labelType == 1) std::memcpy(out.label, ship.name, sizeof out.label);
      if (hull->labelsAndDots && hull->labelType == 2) std::memcpy(out.label, ship.call_sign, sizeof ship.call_sign);
      // Ends the text even when the source array is filled to its last byte without a terminator.
      out.label[sizeof out.label - 1] = 0;
    }
    // Also covers an empty store, where 0 >= 0 ends the walk after one call.
    if (end >= ships.size()) end = kWalkDone;
  }
  // Colours are looked up after the store's mutex is released.
  colours_.resize(copies_.size());
  // Entry k of colours_ belongs to entry k of copies_; the walks and the drawing helpers rely on
  // this pairing.
  for (size_t k = 0; k < copies_.size(); ++k) {
    colours_[k].type = copies_[k].type;
    colours_[k].mmsi = copies_[k].mmsi;
  }
  ShipColours(frame, colours_.data(), colours_.size());
  return end;
}

RectI ShipLayer::DrawSymbols(const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query) {
  RectI selectedBox;
  for (size_t next = 0; next != kWalkDone;) {
    next = CopyShips(next, query, nullptr, viewport, frame);
    for (size_t k = 0; k < copies_.size(); ++k) {
      // Asked before each ship, so that a redraw need not wait for the rest of the run. The box
      // found so far is still returned.
      if (Interrupted()) return selectedBox;
      const ShipCopy& ship = copies_[k];
      // A ship that is not shown is skipped before its box is recorded, so it gets no selection
      // mark even when selected.
      if (!colours_[k].shown) continue;
      double sx, sy;
      viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
      const double u = ShipScreenAngle(ship.hdg, ship.cog, viewport.rotation);
      PointI outline[4];
      RectI box;
      ShipSymbolOutline(outline, &box, 0, 0, u, 1, frame.pixelSizeMm);
      const PointI at = Rounded(sx, sy);
      box = Moved(box, at);
      marks_.Body(outline, 4, at, box, colours_[k].colour, ShipFadeAlpha(ship.posTime, frame.now, frame.fadePeriod),
                  frame.lineWidth);
      if (ship.selected) selectedBox = box;
    }
  }
  return selectedBox;
}

RectI ShipLayer::DrawHulls(const Viewport& viewport, const ShipLayerFrame& frame, const RectD& query) {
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
  bool interrupted = false;
  for (size_t next = 0; next != kWalkDone && !interrupted;) {
    next = CopyShips(next, query, &flags, viewport, frame);
    for (size_t k = 0; k < copies_.size(); ++k) {
      // The flag is needed to leave both loops, as the break ends just the inner one.
      if (Interrupted()) {
        interrupted = true;
        break;
      }
      if (!colours_[k].shown) continue;
      DrawHullShip(viewport, frame, flags, copies_[k], &selectedBox);
    }
  }
  // Labels wait until the walk is over so that they lie over the hulls and tracks of all ships,
  // not just of those drawn earlier.
  if (flags.labelType != 0 && !labels_.empty()) DrawLabels(frame);
  labels_.clear();
  return selectedBox;
}

void ShipLayer::DrawHullShip(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                             const ShipCopy& ship, RectI* selectedBox) {
  // The index is worked out from the address, so `ship` must be the element inside copies_ itself;
  // a local copy would give a meaningless index. DrawTrack and DrawMotionLines do the same.
  const Color colour = colours_[size_t(&ship - copies_.data())].colour;
  double sx, sy;
  viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
  const double u = ShipScreenAngle(ship.hdg, ship.cog, viewport.rotation);
  const HullPlacement hull = PlaceHull(ship.length, ship.width, ship.left, ship.trail, ship.latitude,
                                       ChartProjection(), viewport.scale, frame.pixelSizeMm, sx, sy, u);
  // The outline round (0, 0), moved to the ship's rounded point.
  PointI outline[8];
  RectI box;
  int32_t count = 4;
  if (hull.drawHull) {
    ShipHullOutline(outline, &box, hull.lengthPx, hull.widthPx, 0, 0, u);
    count = 8;
  } else {
    ShipSymbolOutline(outline, &box, 0, 0, u, 1, frame.pixelSizeMm);
  }
  const PointI at = Rounded(hull.x, hull.y);
  box = Moved(box, at);
  // Just the body is skipped when off the screen: the track, heading line and course vector of
  // such a ship may still cross it.
  if (!WhollyOutside(box, frame.screen)) {
    marks_.Body(outline, count, at, box, colour, ShipFadeAlpha(ship.posTime, frame.now, frame.fadePeriod),
                frame.lineWidth);
  }
  if (ship.selected) *selectedBox = box;
  DrawTrack(frame, flags, ship);
  // A ship drawn as a symbol passes length 0, which gives its heading line the plain length
  // without a hull.
  DrawMotionLines(viewport, frame, flags, ship, PointD{hull.x, hull.y}, u, hull.drawHull ? hull.lengthPx : 0);
  // The limit counts labels waiting to be placed, in the store's order. Ships after the first 1000
  // labelled ones are drawn without a label.
  if (flags.labelsAndDots && flags.labelType != 0 && ship.label[0] != 0 && labels_.size() < kMaxLabels) {
    labels_.push_back(Label{at, ship.label});
  }
}

// The past track in the track colour with, closer than 1:100,000, a dot in the ship's colour at
// each of its points on the screen.
void ShipLayer::DrawTrack(const ShipLayerFrame& frame, const HullFlags& flags, const ShipCopy& ship) {
  if (ship.trackCount == 0) return;
  const Color colour = colours_[size_t(&ship - copies_.data())].colour;
  const PointI* track = trackPoints_.data() + ship.trackFirst;
  const int32_t n = int32_t(ship.trackCount);
  const float w = frame.lineWidth;
  marks_.Line(track, n, frame.track, w, Canvas::kCapFlat, Canvas::kJoinRound);
  if (!flags.labelsAndDots) return;
  trackDots_.clear();
  for (int32_t i = 0; i < n; ++i) {
    // The line above takes the whole track, while dots off the screen would cost work for nothing.
    if (InsideScreen(track[i], frame.screen)) trackDots_.push_back(track[i]);
  }
  marks_.Dots(trackDots_.data(), int32_t(trackDots_.size()), w, colour);
}

// Heading line with its turn indicator, and course vector of one ship at its (moved) screen point
// `at`.
void ShipLayer::DrawMotionLines(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                                const ShipCopy& ship, PointD at, double u, double hullLengthPx) {
  if (ship.speed == 0) return;
  const Color colour = colours_[size_t(&ship - copies_.data())].colour;
  const float w = frame.lineWidth;
  const double p = frame.pixelSizeMm;
  const PointI p0 = Rounded(at.x, at.y);
  if (flags.headLine && ship.speed > kHeadingLineSpeed) {
    // Measured from the hull centre: with 0.25 mm pixels and a 100 px hull the line is 40 + 100 =
    // 140 px long and reaches 90 px beyond the bow.
    const double len = 10 / p + hullLengthPx;
    const PointI line[2] = {p0, {p0.x + RoundToInt32(std::cos(u) * len), p0.y + RoundToInt32(-std::sin(u) * len)}};
    marks_.Line(line, 2, colour, w, Canvas::kCapFlat, Canvas::kJoinRound);
    if (ship.rateOfTurn != 0) {
      // The turn indicator points to the side the ship turns to.
      const double d = 2 / p;
      const int32_t side = ship.rateOfTurn > 0 ? 1 : -1;
      // (sin u, cos u) is at right angles to the heading with y downwards. For a ship pointing up,
      // u is 90 degrees, and a positive turn rate at 0.25 mm pixels puts the end 8 px to the right
      // of the heading line's tip.
      const PointI turn[2] = {line[1], {line[1].x + side * RoundToInt32(std::sin(u) * d),
                                        line[1].y + side * RoundToInt32(std::cos(u) * d)}};
      marks_.Line(turn, 2, colour, w, Canvas::kCapFlat, Canvas::kJoinRound);
    }
  }
  if (!flags.vecLine) return;
  // An unavailable course counts as 0, so a moving ship without one gets a vector to the north.
  const double course = (ship.cog <= kMaxCourse ? ship.cog : 0) / 100.0;
  // Speed is in mm/s, so a period in seconds gives metres: 360 at 5000 mm/s is 1800.
  const double distance = double(flags.vecPeriod) * ship.speed / 1000.0;
  double ex, ey;
  if (!CourseVectorEnd(viewport, ChartProjection(), ChartEllipsoid(), at.x, at.y, course, distance, &ex, &ey)) {
    return;  // a line over a pole has no end to draw to
  }
  marks_.DashedLine(p0, Rounded(ex, ey), colour, w);
  if (ship.selected) marks_.OnCanvas([&] { DrawCourseArrow(painter_, viewport, ex, ey, course, w, colour); });
}

void ShipLayer::DrawLabels(const ShipLayerFrame& frame) {
  const int32_t offset = RoundToInt32(8 / frame.pixelSizeMm);
  LabelLook look;
  // Keeps the text at 1 point or more, however small the font scale is.
  look.points = std::max(1.0f, 10 * DisplaySettings::Instance().GetFontScale());
  look.pixelSizeMm = frame.pixelSizeMm;
  look.text = frame.labelText;
  look.halo = frame.labelHalo;
  // Starts each draw with no label boxes taken, as ships move and the view changes between frames.
  placed_.Reset(frame.screen);
  marks_.Begin(frame.screen);
  for (const Label& label : labels_) {
    if (Interrupted()) break;
    const PointI size = marks_.MeasureLabel(label.text, look);
    LabelCandidate place;
    // A label without a free place is dropped together with its leader line. Labels are served in
    // the store's order, so earlier ships win the space.
    if (!ChooseLabelPlace(placed_, frame.screen, offset, label.at, size.x, size.y, &place)) continue;
    marks_.Label(label.text, look, PointI{place.box.left, place.box.top});
    // Only label boxes are recorded; hulls, tracks and leader lines do not block a later label.
    placed_.Add(place.box);
    const PointI leader[2] = {label.at, place.anchor};
    marks_.Line(leader, 2, frame.base, frame.lineWidth, Canvas::kCapFlat, Canvas::kJoinRound);
  }
  marks_.End();
}

void ShipLayer::DrawSelectionMark(const RectI& box, const ShipLayerFrame& frame) {
  // The walks set the box just for a selected ship they draw, so all zeros is taken as no
  // selection.
  if (AllZero(box)) return;
  const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const int32_t m = RoundToInt32(1.5 / frame.pixelSizeMm);
  // The mark is a square around the longer side. A 40 by 20 box at 0.25 mm per pixel has m = 6,
  // half = 26 and arm = 8.
  const int32_t half = std::max(box.right - box.left, box.bottom - box.top) / 2 + m;
  const int32_t arm = std::max(half / 3, m);
  DrawCornerBrackets(painter_, RectI{cx - half, cy - half, cx + half, cy + half}, arm, frame.highlight,
                     frame.lineWidth);
}

// Works in runs like CopyShips, but over the store's position list and with the screen test made
// on the rounded point. `haveSelected` and `selected` carry over from run to run, so the caller
// sets the flag to false once, before the first.
size_t ShipLayer::CopyPositions(size_t next, const Viewport& viewport, const ShipLayerFrame& frame,
                                bool* haveSelected, PointI* selected) {
  dots_.clear();
  size_t end = 0;
  {
    std::lock_guard<std::mutex> lock(store_.mutex);
    const int32_t focused = store_.Focused();
    const auto& positions = store_.Positions();
    end = std::min(positions.size(), next + kShipsPerHold);
    for (size_t i = next; i < end; ++i) {
      const ShipPosition& position = *positions[i];
      double sx, sy;
      viewport.MapToScreenD(position.x, position.y, &sx, &sy);
      const PointI at = Rounded(sx, sy);
      if (!InsideScreen(at, frame.screen)) continue;
      // Reached just for points on the screen, so a focused ship outside it gets no brackets. The
      // first match is kept.
      if (!*haveSelected && position.mmsi == focused) {
        *haveSelected = true;
        *selected = at;
      }
      dots_.push_back(Dot{at, position.mmsi});
    }
    if (end >= positions.size()) end = kWalkDone;
  }
  colours_.resize(dots_.size());
  for (size_t k = 0; k < dots_.size(); ++k) colours_[k].mmsi = dots_[k].mmsi;
  PositionColours(frame, Color::WithAlpha(frame.base, 208), colours_.data(), colours_.size());
  return end;
}

void ShipLayer::DrawShipPositions(Canvas& canvas, const Viewport& viewport, const ShipLayerFrame& frame) {
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  marks_.Begin(frame.screen);
  // A radius of 1 mm: 4 px at 0.25 mm per pixel.
  const float r = 1 / frame.pixelSizeMm;
  bool haveSelected = false, interrupted = false;
  PointI selected;
  for (size_t next = 0; next != kWalkDone && !interrupted;) {
    next = CopyPositions(next, viewport, frame, &haveSelected, &selected);
    for (size_t k = 0; k < dots_.size(); ++k) {
      if (Interrupted()) {
        interrupted = true;
        break;
      }
      marks_.Dot(dots_[k].at, r, colours_[k].colour);
    }
  }
  marks_.End();
  // The brackets are left out after an interruption, as the dots are then incomplete.
  if (haveSelected && !interrupted) {
    // At 0.25 mm per pixel, h is 13 and arm is 7.
    const int32_t h = RoundToInt32(3.2f / frame.pixelSizeMm), arm = RoundToInt32(1.8f / frame.pixelSizeMm);
    DrawCornerBrackets(painter_, RectI{selected.x - h, selected.y - h, selected.x + h, selected.y + h}, arm,
                       frame.highlight, 2 * frame.lineWidth);
  }
  painter_.UnbindCanvas();
  dots_.clear();
}

}  // namespace Vantir
