// The ship layer's bands: which one a frame is drawn in, the walks of the symbol and hull bands over
// the runs the workers fill (ship_layer_runs.cpp), what they record of each ship, the labels and the
// selection mark (the dots band has its own walk, ship_layer_dots.cpp). Everything here runs on the
// drawing thread, which owns the painter, the clipper and the marks.
#include "shiplayers/ship_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "ais/ship_colour_tables.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/shoreline_cache.h"
#include "foundation/worker_pool.h"
#include "presentation/display_settings.h"
#include "render/canvas/canvas.h"
#include "render/thread/render_thread.h"
#include "shiplayers/course_vector.h"
#include "shiplayers/ship_drawing.h"
#include "shiplayers/ship_layer_walk.h"

namespace Vantir {

namespace {

constexpr size_t kMaxLabels = 1000;

// Ships ahead of the one drawn whose kept marks are found (twice as far ahead, their entries are
// fetched toward the cache, and three times as far, the slots of the tables that find them).
constexpr size_t kMarksAhead = 4;

// The layer whose walk into the kept picture the calling thread (the layer's own) is on, if any.
thread_local const ShipLayer* tl_earlyWalkOf = nullptr;

bool AllZero(const RectI& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Whether the two put every map point at the same screen point.
bool SameMapping(const Viewport& a, const Viewport& b) {
  return a.screenX == b.screenX && a.screenY == b.screenY && a.screenWidth == b.screenWidth &&
         a.screenHeight == b.screenHeight && a.scale == b.scale && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
         a.rotation == b.rotation && a.rotationSin == b.rotationSin && a.rotationCos == b.rotationCos &&
         a.rotationCenterX == b.rotationCenterX && a.rotationCenterY == b.rotationCenterY &&
         a.worldExtent.left == b.worldExtent.left && a.worldExtent.top == b.worldExtent.top &&
         a.worldExtent.right == b.worldExtent.right && a.worldExtent.bottom == b.worldExtent.bottom;
}

// A fading fill changes by one step (1/160 of full) every fade period / 160 seconds, the default
// period's when there is none.
int64_t FadeStepSeconds(int32_t fadePeriod) {
  constexpr int32_t kDefaultFadePeriod = 1200;
  return std::max<int64_t>(1, (fadePeriod > 0 ? fadePeriod : kDefaultFadePeriod) / kFreshShipAlpha);
}

}  // namespace

ShipLayer::ShipLayer(ShipStore& store, std::function<bool()> interrupted)
    : store_(store), interrupted_(std::move(interrupted)), values_(std::make_unique<DrawValues>()) {
  while (runs_.size() < kRuns) runs_.push_back(std::make_unique<Run>());
}

ShipLayer::~ShipLayer() { EndBegunWalk(); }

bool ShipLayer::Interrupted() const {
  if (interrupted_) return interrupted_();
  // A walk of every ship into the kept picture, on the layer's own thread, is not stopped by a move
  // of the view: the next frame starts from it (BeginFrame). A pause or a stop of the render thread
  // stops it, as does the layer letting go of it.
  if (tl_earlyWalkOf == this && early_.whole.load(std::memory_order_relaxed)) {
    return early_.stop.load(std::memory_order_relaxed) || RenderThread::IsPausing();
  }
  return RenderThread::IsInterrupted();
}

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
  values.trackChanges = TrackPoints::ChangesBesideCutsSoFar();
  values.colourTables = ShipColourTablesVersion();
  values.viewport = viewport;
  TakeShipLayerFrame(viewport, painter_.CurrentPalette(), &values.frame);
  values.query = ShipQueryRect(viewport, values.frame.screen, ChartProjection());
  values.hulls = values.frame.denominator <= kShipHullsScale;
  values.flags = ReadHullFlags(values.frame.denominator);
  TakeLook(values.frame, values.flags, &values.look);
  values.pan.reset();
  values.refusal = KeptRefusal::kNothingKept;
  if (!values.hulls) return;
  values.pan = kept_.PanFrom(viewport, values.look, values.frame.now, values.trackChanges, &values.refusal);
  values.kept = &kept_.Ships();
}

void ShipLayer::BeginFrame(const Viewport& viewport) {
  if (WholeWalkGoesOn(viewport)) return;
  EndBegunWalk();  // of a frame begun and never drawn
  painter_.SyncSettings();
  painter_.UpdateDashLengths();
  TakeDrawValues(viewport);
  if (values_->frame.denominator > kShipDotsScale) return;
  const Walk walk = values_->MakeWalk();
  PrepareFilling(walk);
  begun_ = true;
  // The walk's own thread gets its work before the workers are woken: a thread that wakes them
  // often waits for a processor behind one of them for a few milliseconds, which the render thread
  // has to spare (it copies the frame's base meanwhile), and the walk's thread has not.
  if (values_->hulls) StartEarlyWalk(viewport);
  WakeFillers(walk);
}

bool ShipLayer::WholeWalkGoesOn(const Viewport& viewport) {
  if (!early_.started || early_.stop.load() || !early_.whole.load()) return false;
  const Viewport& walked = values_->viewport;
  // The view moved: not zoomed, turned or resized (nor the same view, which a change of the ships
  // drew again).
  if (viewport.screenX != walked.screenX || viewport.screenY != walked.screenY ||
      viewport.screenWidth != walked.screenWidth || viewport.screenHeight != walked.screenHeight ||
      viewport.scale != walked.scale || viewport.rotation != walked.rotation || SameMapping(viewport, walked)) {
    return false;
  }
  // The ships as the walk found them, or nearly: the next draw can start from its picture.
  const uint64_t changed = TrackPoints::ChangesBesideCutsSoFar() - values_->trackChanges;
  if (changed > 2 * ShipPictureMerge::kMaxDirty) return false;
  early_.goesOn = true;
  return true;
}

void ShipLayer::NoteWholeWalk() {
  if (tl_earlyWalkOf == this) early_.whole.store(true);
}

void ShipLayer::EndBegunWalk() {
  DropEarlyWalk();
  if (!begun_) return;
  begun_ = false;
  StopFilling();
}

void ShipLayer::StartEarlyWalk(const Viewport& viewport) {
  // A frame's canvas is as large as its view: the draw finds out (DrawFrame), and walks again when
  // it is not.
  const int32_t width = viewport.screenWidth, height = viewport.screenHeight;
  if (width <= 0 || height <= 0 || !kept_.Prepare(width, height)) return;
  if (!earlyThread_) earlyThread_ = std::make_unique<WorkerPool>(1);
  marks_.Stamps().BeginFrame();
  shipsInFrame_ = 0;
  {
    std::lock_guard<std::mutex> lock(early_.mutex);
    early_.running = true;
  }
  early_.stop.store(false);
  // Nothing to start from: it walks every ship (WalkKeptHulls also says so when it gives up a
  // start from the kept picture part way).
  early_.whole.store(!values_->pan.has_value() || !kept_.Valid());
  early_.goesOn = false;
  early_.started = earlyThread_->Submit([this] {
    // The walk's values are values_, not written until the walk is waited for.
    tl_earlyWalkOf = this;
    const KeptHullsWalk walked = WalkIntoPicture(values_->MakeWalk());
    tl_earlyWalkOf = nullptr;
    std::lock_guard<std::mutex> lock(early_.mutex);
    early_.walked = walked;
    early_.running = false;
    early_.done.notify_all();
  });
  if (early_.started) return;
  std::lock_guard<std::mutex> lock(early_.mutex);
  early_.running = false;
}

void ShipLayer::WaitEarlyWalk() {
  std::unique_lock<std::mutex> lock(early_.mutex);
  early_.done.wait(lock, [this] { return !early_.running; });
}

void ShipLayer::DropEarlyWalk() {
  if (!early_.started) return;
  early_.started = false;
  early_.stop.store(true);
  WaitEarlyWalk();
  // The picture drawn into is not the kept one: what the walk drew there is simply not kept.
  marks_.End();
  painter_.UnbindCanvas();
  labels_.clear();
  keptShips_.clear();
  shipsInFrame_ = 0;
}

void ShipLayer::KeepEarlyWalk() {
  early_.started = false;
  // The bands paint the walk's last runs into the picture drawn into, which becomes the kept one.
  marks_.End();
  painter_.UnbindCanvas();
  SortKeptShips();
  const DrawValues& values = *values_;
  kept_.Keep(values.viewport, values.look, values.frame.now, !early_.walked.partial, keptShips_, values.trackChanges,
             walkStoreShips_);
  ++(early_.walked.partial ? hullDraws_.partial : hullDraws_.full);
  EmptyKeptShips();
  labels_.clear();
  shipsInFrame_ = 0;
}

void ShipLayer::Draw(Canvas& canvas, Chart&, const Viewport& viewport) {
  // A walk begun with the frame has counted its ships already.
  if (!early_.started) shipsInFrame_ = 0;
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

bool ShipLayer::ChangedSinceLastFrame() {
  // The cell under the own ship is looked for at every refresh time, as at every draw, also while
  // the ships are not drawn again.
  ShorelineCache::Instance().Refresh();
  // A walk begun with a frame that was not drawn may still be going: the painter is its thread's.
  if (early_.started) WaitEarlyWalk();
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
  // The walk begun with the frame goes on when this is the frame's draw; otherwise the values are
  // taken now. One that went into the kept picture is finished on the canvas when it is as large.
  bool early = false;
  if (early_.started) {
    WaitEarlyWalk();
    Canvas::PixelWrites pixels;
    early = begun_ && SameMapping(values_->viewport, viewport) && canvas.BeginPixelWrites(&pixels);
    if (early) {
      canvas.EndPixelWrites();
      early = kept_.Covers(RectI{0, 0, pixels.width, pixels.height});
    }
    if (!early) {
      // A walk of every ship that went on through a pan (BeginFrame) is kept, and this draw starts
      // from it; otherwise its runs are walked, and the draw walks again from the start.
      if (early_.goesOn && early_.walked.end == KeptWalk::kWhole) {
        KeepEarlyWalk();
      } else {
        DropEarlyWalk();
      }
      begun_ = false;
    }
  }
  painter_.SyncSettings();
  painter_.UpdateDashLengths();
  if (!early) marks_.Stamps().BeginFrame();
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
    howDrawn_ = "dots";
    DrawShipPositions(canvas, viewport, frame);
    return;
  }
  const Walk walk = values.MakeWalk();
  if (early) {
    early_.started = false;
    FinishKeptHulls(canvas, walk, early_.walked);
    return;
  }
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
  howDrawn_ = values.hulls ? "hulls" : "symbols";
  painter_.BindCanvas(&canvas);
  painter_.SetClipRect(frame.screen);
  clipper_.SetClipWindow(frame.screen);
  marks_.Begin(frame.screen);
  const RectI selected = values.hulls ? DrawHulls(walk) : DrawSymbols(walk);
  marks_.End();
  DrawSelectionMark(selected, frame);
  painter_.UnbindCanvas();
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
      ships->push_back(KeptShip{ship.index, ship.mmsi, ship.hash, ship.at, shown ? ship.keptBoxes : KeptMarkBoxes{}});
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
    // little ahead are fetched first, then their marks' entries once the slots are in, and their
    // marks found once the entries are.
    if (k + kMarksAhead < n) FindMarks(run.copies[k + kMarksAhead], run.colours[k + kMarksAhead].shown);
    if (k + 2 * kMarksAhead < n) NearerMarks(run.copies[k + 2 * kMarksAhead], run.colours[k + 2 * kMarksAhead].shown);
    if (k + 3 * kMarksAhead < n) PrefetchMarks(run.copies[k + 3 * kMarksAhead], run.colours[k + 3 * kMarksAhead].shown);
    if (!run.colours[k].shown) continue;
    if (!ship.placed) {
      if (ship.trackLater) CopyUnplacedTracks(run);
      PlaceHullShip(walk, run, ship);
      ship.placed = true;
    }
    DrawHullShip(walk.viewport, walk.frame, *walk.hull, run, ship, run.colours[k].colour);
  }
  return true;
}

// Their hashes are in the draw's list already and stay as they are: a track changed since the
// first copy only makes the next draw find the ship changed and draw it again.
void ShipLayer::CopyUnplacedTracks(Run& run) {
  run.laterTracks.clear();
  for (size_t k = 0; k < run.copies.size(); ++k) {
    if (run.copies[k].trackLater && !run.copies[k].placed && run.colours[k].shown) run.laterTracks.push_back(uint32_t(k));
  }
  CopyLaterTracks(run);
}

void ShipLayer::PrefetchMarks(const ShipCopy& ship, bool shown) {
  if (!shown || !ship.placed || !marks_.Stamping()) return;
  ShipStamps& stamps = marks_.Stamps();
  if (ship.bodyShown && ship.bodyKeyed) stamps.Ahead(ship.bodyKey);
  if (ship.headLine && ship.headKeyed) stamps.Ahead(ship.headKey);
}

void ShipLayer::NearerMarks(const ShipCopy& ship, bool shown) {
  if (!shown || !ship.placed || !marks_.Stamping()) return;
  const ShipStamps& stamps = marks_.Stamps();
  if (ship.bodyShown && ship.bodyKeyed) stamps.Nearer(ship.bodyKey);
  if (ship.headLine && ship.headKeyed) stamps.Nearer(ship.headKey);
}

void ShipLayer::FindMarks(ShipCopy& ship, bool shown) {
  if (!shown || !ship.placed || !marks_.Stamping()) return;
  ShipStamps& stamps = marks_.Stamps();
  if (ship.bodyShown && ship.bodyKeyed) ship.bodyStamp = stamps.Found(ship.bodyKey);
  if (ship.headLine && ship.headKeyed) ship.headStamp = stamps.Found(ship.headKey);
}

// The body; the past track in the track colour, broken where two points are too far apart in time
// to be joined (JoinedInTrack), with, closer than 1:100,000, a dot in the ship's colour at each of
// its points on the screen; the heading line with its turn indicator; the course vector; and the
// label to place later.
void ShipLayer::DrawHullShip(const Viewport& viewport, const ShipLayerFrame& frame, const HullFlags& flags,
                             const Run& run, const ShipCopy& ship, Color colour) {
  const float w = frame.lineWidth;
  if (ship.bodyShown) {
    marks_.Body(ship.outline, ship.outlineCount, ship.at, ship.box, colour, ship.alpha, w,
                ship.bodyKeyed ? &ship.bodyKey : nullptr, ship.bodyStamp);
  }
  const PointI* track = run.trackPoints.data() + ship.trackFirst;
  // Every point of the track on the screen: the dots stand on the track's own points.
  const bool dotsOnTrack = flags.labelsAndDots && ship.dotCount == ship.trackCount;
  // A track of one stroke is recorded with the shape its placing found.
  const PolylineShape* shape = ship.breakCount == 0 ? &ship.trackShape : nullptr;
  for (uint32_t stroke = 0, first = 0; stroke <= ship.breakCount && first < ship.trackCount; ++stroke) {
    const uint32_t end = stroke < ship.breakCount ? run.trackBreaks[ship.breakFirst + stroke] : ship.trackCount;
    if (dotsOnTrack)
      marks_.Track(track + first, int32_t(end - first), frame.track, w, w, colour, shape);
    else
      marks_.Line(track + first, int32_t(end - first), frame.track, w, Canvas::kCapFlat, Canvas::kJoinRound, shape);
    first = end;
  }
  if (!dotsOnTrack && flags.labelsAndDots && ship.trackCount != 0)
    marks_.Dots(run.trackDots.data() + ship.dotFirst, int32_t(ship.dotCount), w, colour);
  if (ship.headLine) {
    marks_.Line(ship.at, ship.headEnd, colour, w, Canvas::kCapFlat, Canvas::kJoinRound, ship.headStamp);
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
  marks_.Begin(frame.screen);
  PlaceLabels(frame);
  DrawPlacedLabels(frame);
  marks_.End();
}

void ShipLayer::PlaceLabels(const ShipLayerFrame& frame) {
  const int32_t offset = RoundToInt32(8 / frame.pixelSizeMm);
  LabelLook& look = labelLook_;
  look.points = std::max(1.0f, 10 * DisplaySettings::Instance().GetFontScale());
  look.pixelSizeMm = frame.pixelSizeMm;
  look.text = frame.labelText;
  look.halo = frame.labelHalo;
  placed_.Reset(frame.screen);
  placedLabels_.clear();
  for (size_t k = 0; k < labels_.size(); ++k) {
    if (Interrupted()) break;
    const Label& label = labels_[k];
    const PointI size = marks_.MeasureLabel(label.text, look);
    LabelCandidate place;
    if (!ChooseLabelPlace(placed_, frame.screen, offset, label.at, size.x, size.y, &place)) continue;
    placed_.Add(place.box);
    placedLabels_.push_back(PlacedLabel{k, PointI{place.box.left, place.box.top}, place.anchor});
  }
}

void ShipLayer::DrawPlacedLabels(const ShipLayerFrame& frame) {
  for (const PlacedLabel& placed : placedLabels_) {
    if (Interrupted()) break;
    const Label& label = labels_[placed.label];
    marks_.Label(label.text, labelLook_, placed.at);
    const PointI leader[2] = {label.at, placed.anchor};
    marks_.Line(leader, 2, frame.base, frame.lineWidth, Canvas::kCapFlat, Canvas::kJoinRound);
  }
  placedLabels_.clear();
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

}  // namespace Vantir
