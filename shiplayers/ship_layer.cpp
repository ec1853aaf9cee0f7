// The ship layer: band choice, the walks of the symbol and hull bands over runs of copied ships,
// labels and the selection mark.
#include "shiplayers/ship_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "shiplayers/course_vector.h"
#include "ais/ship_colour_tables.h"
#include "shiplayers/ship_drawing.h"
#include "ais/ship_geometry.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/shoreline_cache.h"
#include "ais/track_point.h"
#include "foundation/worker_pool.h"
#include "chartdata/viewport.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/geometry/chart_projection.h"
#include "render/thread/render_thread.h"

namespace Vantir {

namespace {

constexpr size_t kMaxLabels = 1000;
constexpr size_t kPrefetchAhead = 8;
// Ships ahead of the one drawn whose kept marks are fetched toward the cache (twice as far ahead,
// the slots of the tables that find them).
constexpr size_t kMarksAhead = 4;
constexpr uint16_t kMaxSpeed = 52576;        // mm/s; above: not available
constexpr uint16_t kMaxCourse = 35990;       // 0.01 deg; above: not available
constexpr uint16_t kHeadingLineSpeed = 257;  // mm/s; a heading line only above this
constexpr int16_t kMaxRateOfTurn = 1200;

bool InsideQuery(double x, double y, const RectD& q) {
  return x >= q.left && x <= q.right && y >= q.top && y <= q.bottom;
}

bool AllZero(const RectI& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// How far beyond the screen lines and bodies of the kept picture are cut.
constexpr int32_t kGeometryReach = 1 << 20;

PointI Rounded(double x, double y) {
  return PointI{RoundToInt32(std::clamp(x, -2147483647.0, 2147483647.0)),
                RoundToInt32(std::clamp(y, -2147483647.0, 2147483647.0))};
}

}  // namespace

// The values of one ship, copied under the store's mutex, and where its marks go on the screen.
struct ShipLayer::ShipCopy {
  uint32_t index = 0;  // in the store's list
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
  uint32_t codedFirst = 0, codedBytes = 0, codedPoints = 0;  // the coded track in the run's trackBytes
  uint32_t trackFirst = 0, trackCount = 0;  // screen points in the run's trackPoints
  // Where the track breaks into strokes (points too far apart in time to be joined): the run's
  // trackBreaks from breakFirst hold, for each stroke after the first, the index of its first point.
  uint32_t breakFirst = 0, breakCount = 0;
  char label[sizeof(ShipRecord::name)] = {};

  // The body: its outline round (0, 0), moved to `at`, and the moved box.
  PointI outline[8];
  int32_t outlineCount = 4;
  PointI at;
  RectI box;
  bool bodyShown = false;  // not wholly outside the screen
  uint8_t alpha = 0;
  // Hull band only: the track's points inside the screen (in the run's trackDots), the heading line
  // to `headEnd` with its turn indicator to `turnEnd`, and the course vector to `vectorEnd`
  // (exactly at (ex, ey)) along `course` degrees.
  uint32_t dotFirst = 0, dotCount = 0;
  bool headLine = false, turnLine = false, vector = false;
  PointI headEnd, turnEnd, vectorEnd;
  double ex = 0, ey = 0, course = 0;
  // Hull band only: what the kept picture compares (KeptShip), and whether the screen geometry
  // above is worked out (a ship unchanged since the kept picture's draw is placed only where it is
  // drawn; its extent and `at` are the kept ones moved).
  uint64_t hash = 0;
  ShipMarkBoxes boxes;
  bool placed = false;
  // A walk over a part: the hash the walk drew the ship with.
  uint64_t drawnHash = 0;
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

// One run of ships. On cache lines of its own: the worker grows one run's vectors while the drawing
// thread reads another's.
struct alignas(64) ShipLayer::Run {
  std::vector<ShipCopy> copies;
  std::vector<ShipColourItem> colours;  // the copies' colours
  std::vector<uint8_t> trackBytes;      // their coded tracks, as copied from the store
  std::vector<PointI> trackPoints;      // their tracks on the screen
  std::vector<uint32_t> trackBreaks;    // where their tracks break (ShipCopy::breakFirst)
  std::vector<PointI> trackDots;        // the track points inside the screen
  size_t next = 0;                      // where the walk goes on after the run
  bool changed = false;                 // a walk over a part found a ship changed since it was drawn
};

// What one walk reads, on either thread; set by the drawing thread before the walk and not changed
// until it ends.
struct ShipLayer::Walk {
  const Viewport& viewport;
  const ShipLayerFrame& frame;
  const Mercator& projection;
  const Ellipsoid& ellipsoid;
  RectD query;
  const HullFlags* hull = nullptr;  // null in the symbol band
  // When the draw may start from the kept picture: how, and the kept ships.
  const ShipPicturePan* pan = nullptr;
  const std::vector<KeptShip>* kept = nullptr;
  // A walk over a part of the screen after the draw's walk: only the ships of that walk (`drawn`)
  // whose numbers there are listed in `part`, in the store's order.
  const std::vector<KeptShip>* drawn = nullptr;
  const std::vector<uint32_t>* part = nullptr;
};

// What the walks of one draw read, taken once for the draw (at the frame's start when the renderer
// begins it, else when the layer draws).
struct ShipLayer::DrawValues {
  uint64_t storeChanges = 0;  // the store's change count before the walk
  uint64_t colourTables = 0;  // the colour tables' version
  Viewport viewport;
  ShipLayerFrame frame;
  HullFlags flags;
  RectD query;
  bool hulls = false;  // the hull band, else the symbol band (or the dots band, which has no walk)
  ShipPictureLook look;
  std::optional<ShipPicturePan> pan;
  const std::vector<KeptShip>* kept = nullptr;

  Walk MakeWalk() const {
    return Walk{viewport, frame, ChartProjection(), ChartEllipsoid(), query, hulls ? &flags : nullptr,
                pan ? &*pan : nullptr, pan ? kept : nullptr};
  }
};

namespace {

// Whether the two put every map point at the same screen point.
bool SameMapping(const Viewport& a, const Viewport& b) {
  return a.screenX == b.screenX && a.screenY == b.screenY && a.screenWidth == b.screenWidth &&
         a.screenHeight == b.screenHeight && a.scale == b.scale && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
         a.rotation == b.rotation && a.rotationSin == b.rotationSin && a.rotationCos == b.rotationCos &&
         a.rotationCenterX == b.rotationCenterX && a.rotationCenterY == b.rotationCenterY &&
         a.worldExtent.left == b.worldExtent.left && a.worldExtent.top == b.worldExtent.top &&
         a.worldExtent.right == b.worldExtent.right && a.worldExtent.bottom == b.worldExtent.bottom;
}

}  // namespace

ShipLayer::ShipLayer(ShipStore& store, std::function<bool()> interrupted)
    : store_(store), interrupted_(std::move(interrupted)), values_(std::make_unique<DrawValues>()) {
  while (runs_.size() < kRuns) runs_.push_back(std::make_unique<Run>());
}

ShipLayer::~ShipLayer() { EndBegunWalk(); }

bool ShipLayer::Interrupted() const { return interrupted_ ? interrupted_() : RenderThread::IsInterrupted(); }

ShipLayer::HullFlags ShipLayer::ReadHullFlags(double denominator) {
  const ShipSettings& settings = ShipSettings::Instance();
  HullFlags flags;
  flags.headLine = settings.headLine.load();
  flags.vecLine = settings.vecLine.load();
  flags.vecPeriod = settings.vecPeriod.load();
  flags.pastTrack = settings.pastTrack.load();
  flags.labelType = settings.labelType.load();
  flags.labelsAndDots = denominator < kShipLabelsScale;
  return flags;
}

void ShipLayer::TakeLook(const ShipLayerFrame& frame, const HullFlags& flags, ShipPictureLook* look) const {
  look->frame = frame;
  look->headLine = flags.headLine;
  look->vecLine = flags.vecLine;
  look->vecPeriod = flags.vecPeriod;
  look->pastTrack = flags.pastTrack;
  look->labelsAndDots = flags.labelsAndDots;
  look->dashLength = painter_.DashLength();
  look->dashGap = painter_.DashGap();
}

void ShipLayer::TakeDrawValues(const Viewport& viewport) {
  DrawValues& values = *values_;
  // Read before any ship is: a change made from here on is drawn by this draw or by the next.
  values.storeChanges = store_.Changes();
  values.colourTables = ShipColourTablesVersion();
  values.viewport = viewport;
  TakeShipLayerFrame(viewport, painter_.CurrentPalette(), &values.frame);
  values.query = ShipQueryRect(viewport, values.frame.screen, ChartProjection());
  values.hulls = values.frame.denominator <= kShipHullsScale;
  values.flags = ReadHullFlags(values.frame.denominator);
  TakeLook(values.frame, values.flags, &values.look);
  values.pan.reset();
  if (!values.hulls) return;
  values.pan = kept_.PanFrom(viewport, values.look, values.frame.now);
  values.kept = &kept_.Ships();
}

void ShipLayer::BeginFrame(const Viewport& viewport) {
  EndBegunWalk();  // of a frame begun and never drawn
  painter_.SyncSettings();
  painter_.UpdateDashLengths();
  TakeDrawValues(viewport);
  if (values_->frame.denominator > kShipDotsScale) return;
  StartFilling(values_->MakeWalk());
  begun_ = true;
}

void ShipLayer::EndBegunWalk() {
  if (!begun_) return;
  begun_ = false;
  StopFilling();
}

void ShipLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  shipsInFrame_ = 0;
  shown_.valid = false;
  DrawFrame(canvas, viewport);
  if (Interrupted()) return;  // the frame is dropped
  // What the frame was drawn from, for ChangedSinceLastFrame.
  const DrawValues& values = *values_;
  shown_.valid = true;
  shown_.viewport = values.viewport;
  shown_.storeChanges = values.storeChanges;
  shown_.colourTables = values.colourTables;
  shown_.look = values.look;
  shown_.labelType = values.flags.labelType;
  shown_.now = values.frame.now;
  shown_.ageing = values.frame.denominator <= kShipDotsScale && shipsInFrame_ != 0;
}

namespace {

// A fading fill changes by one step (1/160 of full) every fade period / 160 seconds, the default
// period's when there is none.
int64_t FadeStepSeconds(int32_t fadePeriod) {
  constexpr int32_t kDefaultFadePeriod = 1200;
  return std::max<int64_t>(1, (fadePeriod > 0 ? fadePeriod : kDefaultFadePeriod) / kFreshShipAlpha);
}

}  // namespace

bool ShipLayer::ChangedSinceLastFrame() {
  // The cell under the own ship is looked for at every refresh time, as at every draw, also while
  // the ships are not drawn again.
  ShorelineCache::Instance().Refresh();
  if (!shown_.valid) return true;
  if (store_.Changes() != shown_.storeChanges || ShipColourTablesVersion() != shown_.colourTables) return true;
  ShipLayerFrame& frame = probe_.frame;
  TakeShipLayerFrame(shown_.viewport, painter_.CurrentPalette(), &frame);
  const HullFlags flags = ReadHullFlags(frame.denominator);
  TakeLook(frame, flags, &probe_);
  if (!(probe_ == shown_.look) || flags.labelType != shown_.labelType) return true;
  // The fills fade and the past tracks are cut with the clock, not with a change of the store: a
  // picture of ships is drawn again once every fill may have moved by one step of its fade, so
  // that none lags further behind (and no track is shown longer than that beyond its time).
  if (!shown_.ageing) return false;
  return frame.now < shown_.now || frame.now - shown_.now >= FadeStepSeconds(frame.fadePeriod);
}

void ShipLayer::DrawFrame(Canvas& canvas, const Viewport& viewport) {
  // The own-ship layer's docking distances need the shoreline of the cell under the own ship.
  ShorelineCache::Instance().Refresh();
  painter_.SyncSettings();
  painter_.UpdateDashLengths();
  marks_.Stamps().BeginFrame();
  // The walk begun with the frame goes on when this is the frame's draw; otherwise the values are
  // taken now.
  const bool begun = begun_ && SameMapping(values_->viewport, viewport);
  if (!begun) {
    EndBegunWalk();
    TakeDrawValues(viewport);
  }
  begun_ = false;
  const DrawValues& values = *values_;
  const ShipLayerFrame& frame = values.frame;
  if (frame.denominator > kShipDotsScale) {
    kept_.Forget();
    DrawShipPositions(canvas, viewport, frame);
    return;
  }
  const Walk walk = values.MakeWalk();
  if (!begun) StartFilling(walk);
  // The hull band is drawn into the kept picture when the frame's pixels can take it.
  Canvas::PixelWrites pixels;
  if (values.hulls && canvas.BeginPixelWrites(&pixels)) {
    canvas.EndPixelWrites();
    if (kept_.Prepare(pixels.width, pixels.height)) {
      DrawKeptHulls(canvas, walk);
      return;
    }
  }
  kept_.Forget();
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  clipper_.SetClipWindow(frame.screen);
  marks_.Begin(frame.screen);
  const RectI selected = values.hulls ? DrawHulls(walk) : DrawSymbols(walk);
  marks_.End();
  DrawSelectionMark(selected, frame);
  painter_.UnbindCanvas();
}

void ShipLayer::CopyShip(Run& run, uint32_t index, const ShipRecord& ship, int32_t focused, const HullFlags* hull) {
  ShipCopy& out = run.copies.emplace_back();
  out.index = index;
  out.mmsi = int32_t(ship.mmsi);
  out.selected = out.mmsi == focused;
  out.type = ship.ship_type;
  out.x = ship.x;
  out.y = ship.y;
  out.hdg = ship.hdg;
  out.cog = ship.cog;
  out.posTime = ship.pos_time;
  if (hull == nullptr) return;
  out.speed = ship.sog <= kMaxSpeed ? ship.sog : 0;
  out.rateOfTurn = ship.rot >= -kMaxRateOfTurn && ship.rot <= kMaxRateOfTurn ? ship.rot : 0;
  out.length = ship.length;
  out.width = ship.width;
  out.left = ship.left;
  out.trail = ship.trail;
  out.latitude = ship.lat / 1e6;
  if (hull->pastTrack && ship.track) {
    // Only the coded bytes here: the track is decoded once the mutex is let go.
    out.codedFirst = uint32_t(run.trackBytes.size());
    ship.track->CopyCoded(&run.trackBytes);
    out.codedBytes = uint32_t(run.trackBytes.size()) - out.codedFirst;
    out.codedPoints = uint32_t(ship.track->Size());
  }
  if (hull->labelsAndDots && hull->labelType == 1) std::memcpy(out.label, ship.name, sizeof out.label);
  if (hull->labelsAndDots && hull->labelType == 2) std::memcpy(out.label, ship.call_sign, sizeof ship.call_sign);
  out.label[sizeof out.label - 1] = 0;
}

bool ShipLayer::CopyPartShips(Run& run, size_t first, size_t end, const Walk& walk, int32_t focused) {
  const auto& ships = store_.Ships();
  for (size_t k = first; k < end; ++k) {
    const KeptShip& drawn = (*walk.drawn)[(*walk.part)[k]];
    if (drawn.index >= ships.size() || ships[drawn.index]->mmsi != uint32_t(drawn.mmsi)) return false;
    const ShipRecord& ship = *ships[drawn.index];
    if (!InsideQuery(ship.x, ship.y, walk.query)) return false;
    CopyShip(run, drawn.index, ship, focused, walk.hull);
    run.copies.back().drawnHash = drawn.hash;
  }
  return true;
}

void ShipLayer::FillRun(Run& run, size_t n, const Walk& walk, const std::atomic<bool>* stop) {
  run.copies.clear();
  run.trackBytes.clear();
  run.trackPoints.clear();
  run.trackBreaks.clear();
  run.trackDots.clear();
  run.changed = false;
  const HullFlags* hull = walk.hull;
  ShipStore& store = store_;
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    const int32_t focused = store.Focused();
    const auto& ships = store.Ships();
    if (walk.part != nullptr) {
      // The ships of the draw again, each where the walk found it.
      const size_t first = n * kShipsPerHold, end = std::min(walk.part->size(), first + kShipsPerHold);
      run.changed = !CopyPartShips(run, first, end, walk, focused);
      run.next = end >= walk.part->size() ? kWalkDone : end;
    } else {
      // Ships a removal moved from a run still to come into one already copied are copied now, out
      // of the store's order.
      shipWalk_.BeginStep([&](size_t i) {
        const ShipRecord& ship = *ships[i];
        if (InsideQuery(ship.x, ship.y, walk.query)) CopyShip(run, uint32_t(i), ship, focused, hull);
      });
      const size_t first = n * kShipsPerHold;
      run.next = std::min(ships.size(), first + kShipsPerHold);
      for (size_t i = first; i < run.next; ++i) {
        // Most records are outside the view and each is a miss of the cache: the next few are
        // asked for ahead.
        if (i + kPrefetchAhead < run.next) __builtin_prefetch(&ships[i + kPrefetchAhead]->x);
        const ShipRecord& ship = *ships[i];
        if (!InsideQuery(ship.x, ship.y, walk.query) || shipWalk_.Met(ship.mmsi)) continue;
        CopyShip(run, uint32_t(i), ship, focused, hull);
      }
      shipWalk_.EndStep(n);
      if (run.next >= ships.size()) run.next = kWalkDone;
    }
  }
  // Colours are looked up, and tracks decoded, after the store's mutex is released.
  run.colours.resize(run.copies.size());
  for (size_t k = 0; k < run.copies.size(); ++k) {
    run.colours[k].type = run.copies[k].type;
    run.colours[k].mmsi = run.copies[k].mmsi;
  }
  ShipColours(walk.frame, run.colours.data(), run.colours.size());
  for (size_t k = 0; k < run.copies.size(); ++k) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    ShipCopy& ship = run.copies[k];
    if (hull != nullptr) ship.hash = HashOfShip(ship, run.trackBytes.data(), run.colours[k]);
    if (walk.part != nullptr && ship.hash != ship.drawnHash) run.changed = true;
    if (!run.colours[k].shown || run.changed) continue;
    if (hull == nullptr) {
      PlaceSymbol(walk, ship);
    } else if (walk.kept == nullptr || !TakeKept(walk, ship)) {
      PlaceHullShip(walk, run, ship);
      ship.placed = true;
    }
  }
}

bool ShipLayer::TakeKept(const Walk& walk, ShipCopy& ship) const {
  if (ship.selected) return false;  // its box is wanted for the brackets
  const std::vector<KeptShip>& kept = *walk.kept;
  const auto it = std::lower_bound(kept.begin(), kept.end(), ship.index,
                                   [](const KeptShip& a, uint32_t index) { return a.index < index; });
  if (it == kept.end() || it->index != ship.index || it->mmsi != ship.mmsi || it->hash != ship.hash) return false;
  const PointI shift = walk.pan->shift;
  ship.boxes = it->boxes.Unpacked().Moved(shift);
  ship.at = PointI{it->at.x + shift.x, it->at.y + shift.y};
  // Drawn by the walk itself only within the first strip; the rest is drawn by walks of their own.
  return !ship.boxes.all.Meets(walk.pan->redraw[0]);
}

namespace {

// A 64-bit hash fed word by word.
class ShipHasher {
 public:
  void Add(uint64_t v) {
    h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
  }
  void AddDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Add(bits);
  }
  void AddBytes(const uint8_t* p, size_t n) {
    Add(n);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      Add(word);
    }
    uint64_t tail = 0;
    if (n != 0) std::memcpy(&tail, p, n);
    Add(tail);
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

// Grows the box [left, right] x [top, bottom] to take in `p`.
void TakeIn(PointI p, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom) {
  *left = std::min<int64_t>(*left, p.x);
  *right = std::max<int64_t>(*right, p.x);
  *top = std::min<int64_t>(*top, p.y);
  *bottom = std::max<int64_t>(*bottom, p.y);
}

int32_t Saturated(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The label is left out: labels are drawn apart from the kept picture.
uint64_t ShipLayer::HashOfShip(const ShipCopy& ship, const uint8_t* trackBytes, const ShipColourItem& colour) {
  ShipHasher h;
  h.Add(uint64_t(uint32_t(ship.mmsi)) | uint64_t(ship.selected) << 32 | uint64_t(ship.type) << 40 |
        uint64_t(colour.shown) << 48);
  h.AddDouble(ship.x);
  h.AddDouble(ship.y);
  h.Add(uint64_t(ship.hdg) | uint64_t(ship.cog) << 16 | uint64_t(ship.speed) << 32 | uint64_t(uint16_t(ship.rateOfTurn)) << 48);
  h.Add(uint64_t(ship.posTime));
  h.Add(uint64_t(ship.length) | uint64_t(ship.width) << 16 | uint64_t(ship.left) << 32 | uint64_t(ship.trail) << 48);
  h.AddDouble(ship.latitude);
  h.Add(uint64_t(colour.colour.r) | uint64_t(colour.colour.g) << 8 | uint64_t(colour.colour.b) << 16 |
        uint64_t(colour.colour.a) << 24 | uint64_t(ship.codedPoints) << 32);
  if (ship.codedBytes != 0) h.AddBytes(trackBytes + ship.codedFirst, ship.codedBytes);
  return h.Value();
}

// The body's box with the heading line, the turn indicator and the course vector, and the track in
// stretches of consecutive points (each sharing its first point with the stretch before), grown by
// what a stroke, a dot or an edge inks beyond its points, and by the chevrons of a focused ship's
// vector.
void ShipLayer::MarkBoxesOf(const ShipCopy& ship, const PointI* track, const ShipLayerFrame& frame,
                            ShipMarkBoxes* boxes) {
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
  for (uint32_t c = 0; c < stretches; ++c) {
    const uint32_t first = c * n / stretches, last = std::min(n - 1, (c + 1) * n / stretches);
    int64_t l = track[first].x, t = track[first].y, r = l, b = t;
    for (uint32_t i = first + 1; i <= last; ++i) TakeIn(track[i], &l, &t, &r, &b);
    boxes->parts[boxes->count++] = grown(l, t, r, b, grow);
    allLeft = std::min(allLeft, l - grow);
    allTop = std::min(allTop, t - grow);
    allRight = std::max(allRight, r + grow);
    allBottom = std::max(allBottom, b + grow);
  }
  boxes->all = grown(allLeft, allTop, allRight, allBottom, 0);
}

void ShipLayer::PlaceSymbol(const Walk& walk, ShipCopy& ship) const {
  double sx, sy;
  walk.viewport.MapToScreenD(ship.x, ship.y, &sx, &sy);
  const double u = ShipScreenAngle(ship.hdg, ship.cog, walk.viewport.rotation);
  RectI box;
  ShipSymbolOutline(ship.outline, &box, 0, 0, u, 1, walk.frame.pixelSizeMm);
  ship.outlineCount = 4;
  ship.at = Rounded(sx, sy);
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
  int64_t lastTime = 0;
  TrackPoints::ForEachCoded(run.trackBytes.data() + ship.codedFirst, ship.codedBytes, ship.codedPoints,
                            [&](const TrackPoint& point) {
                              const uint32_t index = uint32_t(run.trackPoints.size()) - ship.trackFirst;
                              if (index != 0 && !JoinedInTrack(double(lastTime), double(point.time)))
                                run.trackBreaks.push_back(index);
                              lastTime = point.time;
                              // Apart, not through a PointI: a whole-point read of the two halves
                              // just written stalls on every point.
                              int32_t px, py;
                              viewport.MapToScreen(point.x, point.y, &px, &py);
                              run.trackPoints.push_back(PointI{px, py});
                            });
  ship.trackCount = uint32_t(run.trackPoints.size()) - ship.trackFirst;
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
  ship.at = Rounded(hull.x, hull.y);
  ship.box = box.Moved(ship.at);
  // A body or a dot just off the screen still inks its edge: whether it is drawn is told by the
  // screen grown by what it inks beyond its box or centre, so that the pixels on the screen do not
  // depend on where its edges are.
  const RectI reach = frame.screen.Grown(int32_t(std::ceil(frame.lineWidth)) + 2);
  ship.bodyShown = ship.box.Meets(reach);
  ship.alpha = ShipFadeAlpha(ship.posTime, frame.now, frame.fadePeriod);

  ship.dotFirst = uint32_t(run.trackDots.size());
  if (flags.labelsAndDots) {
    const PointI* track = run.trackPoints.data() + ship.trackFirst;
    for (uint32_t i = 0; i < ship.trackCount; ++i) {
      if (reach.Contains(track[i])) run.trackDots.push_back(track[i]);
    }
  }
  ship.dotCount = uint32_t(run.trackDots.size()) - ship.dotFirst;

  ship.headLine = ship.turnLine = ship.vector = false;
  if (ship.speed == 0) {
    MarkBoxesOf(ship, run.trackPoints.data() + ship.trackFirst, frame, &ship.boxes);
    return;
  }
  const double p = frame.pixelSizeMm;
  if (flags.headLine && ship.speed > kHeadingLineSpeed) {
    const double len = 10 / p + (hull.drawHull ? hull.lengthPx : 0);
    ship.headLine = true;
    ship.headEnd = {ship.at.x + RoundToInt32(std::cos(u) * len), ship.at.y + RoundToInt32(-std::sin(u) * len)};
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
    if (ship.vector) ship.vectorEnd = Rounded(ship.ex, ship.ey);
  }
  MarkBoxesOf(ship, run.trackPoints.data() + ship.trackFirst, frame, &ship.boxes);
}

// A worker's side of a walk: takes the next run not yet taken and fills it into its buffer, while
// the buffer is free (the run kRuns before it drawn), until the run that reached the store's end was
// taken or the walk stops. Several workers do so at once; each run is filled by one of them.
void ShipLayer::FillAhead(const Walk& walk) {
  // The walk's values are the layer's (values_), not written until every worker lets go of it.
  for (;;) {
    size_t n = 0;
    {
      std::unique_lock<std::mutex> lock(ahead_.mutex);
      const auto over = [&] { return ahead_.stop.load(std::memory_order_relaxed) || ahead_.nextRun > ahead_.lastRun; };
      // With the ring full, a worker sleeps until half of it is free again, so that it is not
      // woken for every run drawn.
      if (!over() && ahead_.nextRun - ahead_.runsDrawn >= kRuns) {
        ++ahead_.fillersWaiting;
        ahead_.freed.wait(lock, [&] { return over() || ahead_.nextRun - ahead_.runsDrawn <= kRuns / 2; });
        --ahead_.fillersWaiting;
      }
      if (over()) break;
      n = ahead_.nextRun++;
    }
    Run& run = *runs_[n % kRuns];
    FillRun(run, n, walk, &ahead_.stop);
    std::lock_guard<std::mutex> lock(ahead_.mutex);
    ahead_.bufferRun[n % kRuns] = n;
    if (run.next == kWalkDone) ahead_.lastRun = std::min(ahead_.lastRun, n);
    if (ahead_.drawerWaits) ahead_.filled.notify_one();
  }
  // Notified under the lock: once the drawing thread sees every worker done, the layer may go.
  std::lock_guard<std::mutex> lock(ahead_.mutex);
  if (--ahead_.fillers == 0) ahead_.filled.notify_one();
}

void ShipLayer::StartFilling(const Walk& walk) {
  if (!worker_ || worker_->ThreadCount() < unsigned(fillWorkers_)) {
    worker_.reset();  // idle between walks
    worker_ = std::make_unique<WorkerPool>(unsigned(fillWorkers_));
  }
  if (walk.part == nullptr) {
    std::lock_guard<std::mutex> lock(store_.mutex);
    shipWalk_.Open(store_.ShipList(), kShipsPerHold);
  }
  ahead_.stop.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(ahead_.mutex);
    ahead_.nextRun = ahead_.runsDrawn = 0;
    ahead_.lastRun = kNoRun;
    ahead_.bufferRun.assign(kRuns, kNoRun);  // nothing of the last walk counts as filled
    ahead_.fillers = fillWorkers_;
  }
  // The walk's values are the layer's (values_), so the workers may read them after this returns.
  int32_t started = 0;
  for (int32_t i = 0; i < fillWorkers_; ++i) started += worker_->Submit([this, walk] { FillAhead(walk); }) ? 1 : 0;
  workersFill_ = started != 0;
  std::lock_guard<std::mutex> lock(ahead_.mutex);
  ahead_.fillers -= fillWorkers_ - started;
}

void ShipLayer::StopFilling() {
  // Workers may still be filling (after a stop, or runs past the store's end): they let go of the
  // runs before the walk ends.
  {
    std::unique_lock<std::mutex> lock(ahead_.mutex);
    ahead_.stop.store(true, std::memory_order_relaxed);
    ahead_.freed.notify_all();
    ahead_.filled.wait(lock, [this] { return ahead_.fillers == 0; });
  }
  std::lock_guard<std::mutex> lock(store_.mutex);
  shipWalk_.Close();
}

template <class Record>
bool ShipLayer::WalkRuns(const Walk& walk, Record record) {
  // Record takes a Run&: the hull band places, on the drawing thread, the ships the workers left
  // unplaced, into the run being drawn (which no worker touches until the drawing has moved on).
  if (!workersFill_) {
    // Only while the layer goes: the runs are filled here, one at a time.
    bool whole = true;
    for (size_t n = 0; whole; ++n) {
      FillRun(*runs_[0], n, walk, nullptr);
      whole = record(*runs_[0]);
      if (runs_[0]->next == kWalkDone) break;
    }
    StopFilling();
    return whole;
  }
  bool whole = true;
  // The walk's runs end with the first that reached the store's end; but the workers may have
  // filled runs after it before it was known, while the store was longer, and what they copied is
  // drawn too (the walk counts it as met).
  size_t end = kNoRun;
  for (size_t n = 0; n < end; ++n) {
    {
      std::unique_lock<std::mutex> lock(ahead_.mutex);
      if (ahead_.bufferRun[n % kRuns] != n) {
        ahead_.drawerWaits = true;
        ahead_.filled.wait(lock, [&] { return ahead_.bufferRun[n % kRuns] == n; });
        ahead_.drawerWaits = false;
      }
    }
    Run& run = *runs_[n % kRuns];
    whole = record(run);
    if (!whole) break;
    std::lock_guard<std::mutex> lock(ahead_.mutex);
    // Once a run reached the end, no worker takes another: the runs taken are all there are.
    if (run.next == kWalkDone && end == kNoRun) end = ahead_.nextRun;
    ahead_.runsDrawn = n + 1;
    if (ahead_.fillersWaiting != 0 && ahead_.nextRun - ahead_.runsDrawn <= kRuns / 2) ahead_.freed.notify_all();
  }
  StopFilling();
  return whole;
}

RectI ShipLayer::DrawSymbols(const Walk& walk) {
  const ShipLayerFrame& frame = walk.frame;
  RectI selectedBox;
  WalkRuns(walk, [&](const Run& run) {
    for (size_t k = 0; k < run.copies.size(); ++k) {
      if (Interrupted()) return false;
      const ShipCopy& ship = run.copies[k];
      if (!run.colours[k].shown) continue;
      ++shipsInFrame_;
      marks_.Body(ship.outline, ship.outlineCount, ship.at, ship.box, run.colours[k].colour, ship.alpha,
                  frame.lineWidth);
      if (ship.selected) selectedBox = ship.box;
    }
    return true;
  });
  return selectedBox;
}

RectI ShipLayer::DrawHulls(const Walk& walk) {
  labels_.clear();
  RectI selectedBox;
  WalkRuns(walk, [&](Run& run) {
    NoteHullRun(*walk.hull, run, &selectedBox, nullptr);
    return RecordHullRun(walk, run);
  });
  if (walk.hull->labelType != 0 && !labels_.empty()) DrawLabels(walk.frame);
  labels_.clear();
  return selectedBox;
}

void ShipLayer::NoteHullRun(const HullFlags& flags, const Run& run, RectI* selectedBox, std::vector<KeptShip>* ships) {
  for (size_t k = 0; k < run.copies.size(); ++k) {
    const ShipCopy& ship = run.copies[k];
    const bool shown = run.colours[k].shown;
    if (ships != nullptr) {
      if (!ships->empty() && ships->back().index > ship.index) keptInOrder_ = false;
      ships->push_back(KeptShip{ship.index, ship.mmsi, ship.hash, ship.at,
                                shown ? KeptMarkBoxes::Of(ship.boxes) : KeptMarkBoxes{}});
    }
    if (!shown) continue;
    ++shipsInFrame_;
    if (ship.selected) *selectedBox = ship.box;
    if (flags.labelsAndDots && flags.labelType != 0 && ship.label[0] != 0 && labels_.size() < kMaxLabels) {
      labels_.push_back(Label{ship.at, ship.label});
    }
  }
}

bool ShipLayer::RecordHullRun(const Walk& walk, Run& run) {
  const size_t n = run.copies.size();
  // Drawing a part of the screen, the ships whose marks miss it are passed over whole.
  const RectI& clip = marks_.Clip();
  const RectI& screen = walk.frame.screen;
  const bool part = clip.left != screen.left || clip.top != screen.top || clip.right != screen.right ||
                    clip.bottom != screen.bottom;
  for (size_t k = 0; k < n; ++k) {
    if (Interrupted()) return false;
    ShipCopy& ship = run.copies[k];
    if (part && !ship.boxes.all.Meets(clip)) continue;
    // The kept marks are found in tables far larger than the cache: the slots of the ships a
    // little ahead are fetched first, and their marks once the slots are in.
    if (k + kMarksAhead < n) PrefetchMarks(walk.frame, run, k + kMarksAhead, true);
    if (k + 2 * kMarksAhead < n) PrefetchMarks(walk.frame, run, k + 2 * kMarksAhead, false);
    if (!run.colours[k].shown) continue;
    if (!ship.placed) {
      PlaceHullShip(walk, run, ship);
      ship.placed = true;
    }
    DrawHullShip(walk.viewport, walk.frame, *walk.hull, run, ship, run.colours[k].colour);
  }
  return true;
}

void ShipLayer::DrawKeptHulls(Canvas& canvas, const Walk& walk) {
  const ShipLayerFrame& frame = walk.frame;
  const HullFlags& flags = *walk.hull;
  const ShipPictureLook& look = values_->look;
  // A picture made anew (the frame's size changed) has nothing to start from.
  const ShipPicturePan* pan = kept_.Valid() ? walk.pan : nullptr;
  if (pan != nullptr) {
    kept_.Shift(*pan);
  } else {
    kept_.ClearAll();
  }
  // Lines and bodies are cut far beyond the screen, so that the marks on it do not depend on where
  // its edges are: a picture moved by a pan is the picture drawn at the new view.
  const RectI geometry = frame.screen.Grown(kGeometryReach);
  painter_.BindCanvas(&kept_.PictureCanvas());
  painter_.SetClipRect(geometry);
  clipper_.SetClipWindow(geometry);
  RectI selected;
  bool partial = false;
  const KeptWalk end = WalkKeptHulls(walk, pan, &selected, &partial);
  marks_.End();
  painter_.UnbindCanvas();
  if (end == KeptWalk::kWhole) {
    SortKeptShips();
    kept_.Keep(walk.viewport, look, frame.now, !partial, keptShips_);
    ++(partial ? hullDraws_.partial : hullDraws_.full);
  } else {
    kept_.Forget();
  }
  EmptyKeptShips();
  Canvas::PixelWrites pixels;
  if (canvas.BeginPixelWrites(&pixels)) {
    kept_.CompositeOnto(pixels);
    canvas.EndPixelWrites();
  }
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  if (flags.labelType != 0 && !labels_.empty()) DrawLabels(frame);
  labels_.clear();
  DrawSelectionMark(selected, frame);
  painter_.UnbindCanvas();
}

ShipLayer::KeptWalk ShipLayer::WalkKeptHulls(const Walk& walk, const ShipPicturePan* pan, RectI* selectedBox,
                                             bool* partial) {
  const ShipLayerFrame& frame = walk.frame;
  labels_.clear();
  EmptyKeptShips();
  keptInOrder_ = true;
  *partial = pan != nullptr;
  std::optional<ShipPictureMerge> merge;
  if (pan != nullptr) merge.emplace(kept_.Ships(), *pan, frame.screen);
  marks_.Begin(frame.screen, pan != nullptr ? pan->redraw[0] : frame.screen);
  // Too much changed for the kept picture: everything is drawn again, by a new walk.
  bool walkAgain = false;
  const bool whole = WalkRuns(walk, [&](Run& run) {
    const size_t first = keptShips_.size();
    NoteHullRun(*walk.hull, run, selectedBox, &keptShips_);
    if (*partial) {
      bool right = true;
      for (size_t k = first; k < keptShips_.size() && right; ++k) right = merge->Take(keptShips_[k]);
      if (!right) {
        walkAgain = true;
        return false;
      }
    }
    return RecordHullRun(walk, run);
  });
  KeptWalk end = whole ? KeptWalk::kWhole : walkAgain ? KeptWalk::kWalkAgain : KeptWalk::kInterrupted;
  if (end == KeptWalk::kWhole && *partial) {
    SortKeptShips();
    if (!merge->Finish()) {
      end = KeptWalk::kWalkAgain;
    } else {
      if (pan->redrawCount == 2) end = RedrawPart(walk, pan->redraw[1], false);
      // What changed in the kept part: cleared and drawn again.
      for (size_t k = 0; k < merge->Dirty().size() && end == KeptWalk::kWhole; ++k) {
        end = RedrawPart(walk, merge->Dirty()[k], true);
      }
    }
  }
  if (end != KeptWalk::kWalkAgain) return end;
  *partial = false;
  marks_.End();
  kept_.ClearAll();
  labels_.clear();
  keptShips_.clear();
  shipsInFrame_ = 0;
  keptInOrder_ = true;
  *selectedBox = RectI{};
  marks_.Begin(frame.screen);
  Walk whole2 = walk;
  whole2.pan = nullptr;
  whole2.kept = nullptr;
  StartFilling(whole2);
  const bool again = WalkRuns(whole2, [&](Run& run) {
    NoteHullRun(*walk.hull, run, selectedBox, &keptShips_);
    return RecordHullRun(whole2, run);
  });
  return again ? KeptWalk::kWhole : KeptWalk::kInterrupted;
}

void ShipLayer::EmptyKeptShips() {
  keptShips_.clear();
  const size_t ships = kept_.Ships().size();
  const size_t room = ships + ships / 8 + 64;
  if (keptShips_.capacity() >= room && keptShips_.capacity() <= room + room / 2) return;
  std::vector<KeptShip>().swap(keptShips_);
  keptShips_.reserve(room);
}

void ShipLayer::SortKeptShips() {
  if (keptInOrder_) return;
  std::stable_sort(keptShips_.begin(), keptShips_.end(),
                   [](const KeptShip& a, const KeptShip& b) { return a.index < b.index; });
  keptInOrder_ = true;
}

ShipLayer::KeptWalk ShipLayer::RedrawPart(const Walk& walk, const RectI& part, bool clear) {
  partShips_.clear();
  for (size_t k = 0; k < keptShips_.size(); ++k) {
    const KeptMarkBoxes& boxes = keptShips_[k].boxes;
    if (boxes.count != 0 && boxes.all.Meets(part)) partShips_.push_back(uint32_t(k));
  }
  marks_.End();
  if (clear) kept_.Clear(part);
  if (partShips_.empty()) return KeptWalk::kWhole;
  marks_.Begin(walk.frame.screen, part);
  Walk again = walk;
  again.pan = nullptr;
  again.kept = nullptr;
  again.drawn = &keptShips_;
  again.part = &partShips_;
  StartFilling(again);
  bool changed = false;
  const bool whole = WalkRuns(again, [&](Run& run) {
    changed = run.changed;
    return !changed && RecordHullRun(again, run);
  });
  return changed ? KeptWalk::kWalkAgain : whole ? KeptWalk::kWhole : KeptWalk::kInterrupted;
}

void ShipLayer::PrefetchMarks(const ShipLayerFrame& frame, const Run& run, size_t k, bool entry) {
  if (!run.colours[k].shown || !run.copies[k].placed || !marks_.Stamping()) return;
  const ShipCopy& ship = run.copies[k];
  ShipStamps& stamps = marks_.Stamps();
  if (ship.bodyShown) stamps.PrefetchBody(ship.outline, ship.outlineCount, frame.lineWidth, entry);
  const PointI head[2] = {ship.at, ship.headEnd};
  if (ship.headLine && ShipStamps::WithinReach(head, 2)) {
    const PointI to{head[1].x - head[0].x, head[1].y - head[0].y};
    stamps.PrefetchSegment(to, frame.lineWidth, Canvas::kCapFlat, false, entry);
  }
}

// The body; the past track in the track colour, broken where two points are too far apart in time
// to be joined (JoinedInTrack), with, closer than 1:100,000, a dot in the ship's colour at each of
// its points on the screen; the heading line with its turn indicator; the course vector; and the
// label to place later.
void ShipLayer::DrawHullShip(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                             const Run& run, const ShipCopy& ship, Color colour) {
  const float w = frame.lineWidth;
  if (ship.bodyShown) marks_.Body(ship.outline, ship.outlineCount, ship.at, ship.box, colour, ship.alpha, w);
  const PointI* track = run.trackPoints.data() + ship.trackFirst;
  // Every point of the track on the screen: the dots stand on the track's own points.
  const bool dotsOnTrack = flags.labelsAndDots && ship.dotCount == ship.trackCount;
  for (uint32_t stroke = 0, first = 0; stroke <= ship.breakCount && first < ship.trackCount; ++stroke) {
    const uint32_t end = stroke < ship.breakCount ? run.trackBreaks[ship.breakFirst + stroke] : ship.trackCount;
    if (dotsOnTrack)
      marks_.Track(track + first, int32_t(end - first), frame.track, w, w, colour);
    else
      marks_.Line(track + first, int32_t(end - first), frame.track, w, Canvas::kCapFlat, Canvas::kJoinRound);
    first = end;
  }
  if (!dotsOnTrack && flags.labelsAndDots && ship.trackCount != 0)
    marks_.Dots(run.trackDots.data() + ship.dotFirst, int32_t(ship.dotCount), w, colour);
  if (ship.headLine) {
    const PointI line[2] = {ship.at, ship.headEnd};
    marks_.Line(line, 2, colour, w, Canvas::kCapFlat, Canvas::kJoinRound);
    if (ship.turnLine) {
      const PointI turn[2] = {ship.headEnd, ship.turnEnd};
      marks_.Line(turn, 2, colour, w, Canvas::kCapFlat, Canvas::kJoinRound);
    }
  }
  if (ship.vector) {
    marks_.DashedLine(ship.at, ship.vectorEnd, colour, w);
    if (ship.selected) {
      marks_.OnCanvas([&] { DrawCourseArrow(painter_, viewport, ship.ex, ship.ey, ship.course, w, colour); });
    }
  }
}

void ShipLayer::DrawLabels(const ShipLayerFrame& frame) {
  const int32_t offset = RoundToInt32(8 / frame.pixelSizeMm);
  LabelLook look;
  look.points = std::max(1.0f, 10 * DisplaySettings::Instance().GetFontScale());
  look.pixelSizeMm = frame.pixelSizeMm;
  look.text = frame.labelText;
  look.halo = frame.labelHalo;
  placed_.Reset(frame.screen);
  marks_.Begin(frame.screen);
  for (const Label& label : labels_) {
    if (Interrupted()) break;
    const PointI size = marks_.MeasureLabel(label.text, look);
    LabelCandidate place;
    if (!ChooseLabelPlace(placed_, frame.screen, offset, label.at, size.x, size.y, &place)) continue;
    marks_.Label(label.text, look, PointI{place.box.left, place.box.top});
    placed_.Add(place.box);
    const PointI leader[2] = {label.at, place.anchor};
    marks_.Line(leader, 2, frame.base, frame.lineWidth, Canvas::kCapFlat, Canvas::kJoinRound);
  }
  marks_.End();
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

size_t ShipLayer::CopyPositions(size_t step, const Viewport& viewport, const ShipLayerFrame& frame,
                                bool* haveSelected, PointI* selected) {
  dots_.clear();
  size_t end = 0;
  {
    std::lock_guard<std::mutex> lock(store_.mutex);
    const int32_t focused = store_.Focused();
    const auto& positions = store_.Positions();
    const auto copy = [&](const ShipPosition& position) {
      double sx, sy;
      viewport.MapToScreenD(position.x, position.y, &sx, &sy);
      const PointI at = Rounded(sx, sy);
      if (!frame.screen.Contains(at)) return;
      if (!*haveSelected && position.mmsi == focused) {
        *haveSelected = true;
        *selected = at;
      }
      dots_.push_back(Dot{at, position.mmsi});
    };
    if (step == 0) positionWalk_.Open(store_.PositionList(), kShipsPerHold);
    positionWalk_.BeginStep([&](size_t i) { copy(*positions[i]); });
    end = std::min(positions.size(), (step + 1) * kShipsPerHold);
    for (size_t i = step * kShipsPerHold; i < end; ++i) {
      if (!positionWalk_.Met(positions[i]->mmsi)) copy(*positions[i]);
    }
    positionWalk_.EndStep(step);
    if (end >= positions.size()) {
      positionWalk_.Close();
      end = kWalkDone;
    } else {
      end = step + 1;
    }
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
  const float r = 1 / frame.pixelSizeMm;
  bool haveSelected = false, interrupted = false;
  PointI selected;
  for (size_t step = 0; step != kWalkDone && !interrupted;) {
    step = CopyPositions(step, viewport, frame, &haveSelected, &selected);
    for (size_t k = 0; k < dots_.size(); ++k) {
      if (Interrupted()) {
        interrupted = true;
        break;
      }
      marks_.Dot(dots_[k].at, r, colours_[k].colour);
      ++shipsInFrame_;
    }
  }
  if (positionWalk_.IsOpen()) {
    std::lock_guard<std::mutex> lock(store_.mutex);
    positionWalk_.Close();
  }
  marks_.End();
  if (haveSelected && !interrupted) {
    const int32_t h = RoundToInt32(3.2f / frame.pixelSizeMm), arm = RoundToInt32(1.8f / frame.pixelSizeMm);
    DrawCornerBrackets(painter_, RectI{selected.x - h, selected.y - h, selected.x + h, selected.y + h}, arm,
                       frame.highlight, 2 * frame.lineWidth);
  }
  painter_.UnbindCanvas();
  dots_.clear();
}

}  // namespace Vantir
