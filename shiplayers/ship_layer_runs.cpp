// The ship layer's ring of runs: the ships of a walk copied from the store in runs of kShipsPerHold,
// coloured, decoded and placed by the layer's worker threads a few runs ahead of their drawing.
//
// The workers start at the first walk and stop with the layer. Each takes the next run not yet
// taken, so runs may be filled out of order; run n goes into buffer n % kRuns, and no worker goes
// more than kRuns runs ahead of the drawing, which takes the runs strictly in the store's order
// (WalkRuns). A buffer is a worker's from the time it takes its run (possible only once the drawing
// thread is done with the run kRuns before) until it has filled it; ahead_'s counters and buffer
// marks, under its mutex, pass it back and forth. Once filled, a run is the drawing thread's, which
// may place in it the ships the worker left unplaced. A walk never ends before every worker has let
// go of it. The workers read the draw's values (values_), the kept picture's list of ships and the
// draw's own list only during a walk, and the render thread writes them only between walks. A
// worker takes the store's mutex for each run's copy (coded tracks are copied as bytes and decoded
// after it is let go; the walk's record of removals, shipWalk_, is read and written only under it),
// once more for the coded tracks of a walk that takes ships over from the kept picture, and the
// colour tables' mutexes for the colours, never waiting for anything while it holds one.
#include "shiplayers/ship_layer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "ais/ship_colour_tables.h"
#include "ais/ship_store.h"
#include "foundation/spin_then_lock.h"
#include "foundation/worker_pool.h"
#include "platform/processors.h"
#include "shiplayers/ship_layer_walk.h"

namespace Vantir {

namespace {

constexpr size_t kPrefetchAhead = 8;
// How often a worker finding the ring full looks again whether the drawing has freed a buffer.
constexpr std::chrono::microseconds kFullRingLook{250};
// How long a worker asks for the store's mutex before it sleeps for it: about the longest copy of a
// run (256 ships with their coded tracks).
constexpr std::chrono::microseconds kStoreSpin{200};
constexpr uint16_t kMaxSpeed = 52576;        // mm/s; above: not available
constexpr int16_t kMaxRateOfTurn = 1200;

bool InsideQuery(double x, double y, const RectD& q) {
  return x >= q.left && x <= q.right && y >= q.top && y <= q.bottom;
}

// Whether the fill workers each keep to a processor of their own.
bool WorkersApart() {
  // The workers wake the drawing thread and are woken by it many times a walk: from four
  // processors on, each keeps to one of its own, lest the scheduler stack them where the drawing
  // and band threads run. Below four they are as many as the processors and share them with the
  // drawing thread, which then paints alone: kept to one each, they could not step aside for it,
  // and on two processors the frame was no shorter for it.
  return Platform::UsableProcessors() >= 4;
}

}  // namespace

int32_t ShipLayer::DefaultFillWorkers() {
  // A frame over 20,000 ships with full tracks at approach scale keeps two workers busy for about
  // as long as the drawing thread records: with eight processors a third one keeps the drawing
  // from waiting for runs, beside the drawing thread and its three bands (ShipMarkPainter).
  return Platform::UsableProcessors() >= 8 ? 3 : 2;
}

void ShipLayer::CopyShip(Run& run, uint32_t index, const ShipRecord& ship, int32_t focused, const HullFlags* hull,
                         bool trackBytes) {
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
  // Only the coded bytes here: the track is decoded once the mutex is let go.
  CopyTrack(run, hull->pastTrack ? ship.track.get() : nullptr, trackBytes, &out);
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
  run.laterTracks.clear();
  run.changed = false;
  const HullFlags* hull = walk.hull;
  // A walk that may take ships over from the kept picture copies the coded tracks of only the
  // ships it places, in a second hold of the mutex: after a pan most ships are taken over, and
  // their tracks (hundreds of bytes each, all over the heap) would never be read.
  const bool tracksLater = hull != nullptr && walk.kept != nullptr && walk.part == nullptr;
  ShipStore& store = store_;
  {
    // The other workers hold the mutex for a run's copy at a time. A worker put to sleep for it
    // got it, at frames over 20,000 ships, often 1 to 3 ms later, after the others had taken it
    // and let it go again several times, and the drawing thread waited for its run: it asks for
    // a while first, and sleeps only for a longer hold (a feed applying a reply).
    SpinThenLock(store.mutex, kStoreSpin);
    std::lock_guard<std::mutex> lock(store.mutex, std::adopt_lock);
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
        if (InsideQuery(ship.x, ship.y, walk.query)) CopyShip(run, uint32_t(i), ship, focused, hull, !tracksLater);
      });
      const size_t first = n * kShipsPerHold;
      run.next = std::min(ships.size(), first + kShipsPerHold);
      for (size_t i = first; i < run.next; ++i) {
        // Most records are outside the view and each is a miss of the cache: the next few are
        // asked for ahead.
        if (i + kPrefetchAhead < run.next) __builtin_prefetch(&ships[i + kPrefetchAhead]->x);
        const ShipRecord& ship = *ships[i];
        if (!InsideQuery(ship.x, ship.y, walk.query) || shipWalk_.Met(ship.mmsi)) continue;
        CopyShip(run, uint32_t(i), ship, focused, hull, !tracksLater);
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
  size_t keptFrom = 0;  // where in the kept list the last ship was looked for
  for (size_t k = 0; k < run.copies.size(); ++k) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    ShipCopy& ship = run.copies[k];
    if (hull != nullptr) ship.hash = HashOfShip(ship, run.colours[k]);
    if (walk.part != nullptr && ship.hash != ship.drawnHash) run.changed = true;
    if (!run.colours[k].shown || run.changed) continue;
    if (hull == nullptr) {
      PlaceSymbol(walk, ship);
    } else if (walk.kept == nullptr || !TakeKept(walk, ship, &keptFrom)) {
      if (ship.trackLater) {
        run.laterTracks.push_back(uint32_t(k));
        continue;
      }
      PlaceHullShip(walk, run, ship);
      ship.placed = true;
      ship.keptBoxes = KeptMarkBoxes::Of(ship.boxes);
    }
  }
  if (run.laterTracks.empty()) return;
  CopyLaterTracks(run);
  for (const uint32_t k : run.laterTracks) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    ShipCopy& ship = run.copies[k];
    // The track may have changed since the first copy: the hash is of the track drawn.
    ship.hash = HashOfShip(ship, run.colours[k]);
    PlaceHullShip(walk, run, ship);
    ship.placed = true;
    ship.keptBoxes = KeptMarkBoxes::Of(ship.boxes);
  }
}

void ShipLayer::CopyTrack(Run& run, const TrackPoints* track, bool bytes, ShipCopy* out) {
  out->codedFirst = uint32_t(run.trackBytes.size());
  out->codedBytes = out->codedPoints = out->trackVersion = 0;
  out->trackLater = false;
  if (track == nullptr) return;
  if (bytes) track->CopyCoded(&run.trackBytes);
  out->codedBytes = uint32_t(run.trackBytes.size()) - out->codedFirst;
  out->codedPoints = uint32_t(track->Size());
  out->trackVersion = track->Version();
  out->trackLater = !bytes && out->codedPoints != 0;
}

void ShipLayer::CopyLaterTracks(Run& run) {
  SpinThenLock(store_.mutex, kStoreSpin);
  std::lock_guard<std::mutex> lock(store_.mutex, std::adopt_lock);
  const auto& ships = store_.Ships();
  for (const uint32_t k : run.laterTracks) {
    ShipCopy& copy = run.copies[k];
    // A removal since the first copy may have moved the ship to another index, or taken it away
    // (it is drawn without a track then, and the next draw finds it gone).
    const ShipRecord* ship = copy.index < ships.size() && ships[copy.index]->mmsi == uint32_t(copy.mmsi)
                                 ? ships[copy.index].get()
                                 : store_.FindShip(uint32_t(copy.mmsi));
    CopyTrack(run, ship != nullptr ? ship->track.get() : nullptr, true, &copy);
  }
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
      // With the ring full, a worker looks again every kFullRingLook rather than being woken by
      // the drawing thread: a thread that wakes another often loses its processor to it for a few
      // milliseconds, and at 20,000 ships such waits of the drawing thread added 3 to 8 ms to a
      // frame. A worker takes a buffer as soon as it is free, so the ring stays full.
      while (!over() && ahead_.nextRun - ahead_.runsDrawn >= kRuns) ahead_.freed.wait_for(lock, kFullRingLook);
      if (over()) break;
      n = ahead_.nextRun++;
    }
    Run& run = *runs_[n % kRuns];
    FillRun(run, n, walk, &ahead_.stop);
    std::unique_lock<std::mutex> lock(ahead_.mutex);
    ahead_.bufferRun[n % kRuns] = n;
    if (run.next == kWalkDone) ahead_.lastRun = std::min(ahead_.lastRun, n);
    if (ahead_.drawerWaits) {
      // Woken with the mutex let go: the drawing thread, if it takes this processor, does not stop
      // at the mutex. The worker still counts among the walk's, so the layer stays.
      lock.unlock();
      ahead_.filled.notify_one();
    }
  }
  // Notified under the lock: once the drawing thread sees every worker done, the layer may go.
  std::lock_guard<std::mutex> lock(ahead_.mutex);
  if (--ahead_.fillers == 0) ahead_.filled.notify_one();
}

void ShipLayer::StartFilling(const Walk& walk) {
  PrepareFilling(walk);
  if (WakeFillers(walk) == 0) workersFill_ = false;
}

void ShipLayer::PrepareFilling(const Walk& walk) {
  if (!worker_ || worker_->ThreadCount() < unsigned(fillWorkers_)) {
    worker_.reset();  // idle between walks
    worker_ = std::make_unique<WorkerPool>(unsigned(fillWorkers_), WorkersApart());
  }
  if (walk.part == nullptr) {
    std::lock_guard<std::mutex> lock(store_.mutex);
    shipWalk_.Open(store_.ShipList(), kShipsPerHold);
    walkStoreShips_ = store_.Ships().size();
  }
  ahead_.stop.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(ahead_.mutex);
    ahead_.nextRun = ahead_.runsDrawn = 0;
    ahead_.lastRun = kNoRun;
    ahead_.bufferRun.assign(kRuns, kNoRun);  // nothing of the last walk counts as filled
    ahead_.fillers = fillWorkers_;
  }
  workersFill_ = true;
}

int32_t ShipLayer::WakeFillers(const Walk& walk) {
  // The walk's values are the layer's (values_), so the workers may read them after this returns.
  const int32_t started = int32_t(worker_->SubmitCopies([this, walk] { FillAhead(walk); }, unsigned(fillWorkers_)));
  if (started != fillWorkers_) {
    // Only while the pool goes: a drawing thread waiting for runs finds that none are coming.
    std::lock_guard<std::mutex> lock(ahead_.mutex);
    ahead_.fillers -= fillWorkers_ - started;
    if (ahead_.fillers == 0) ahead_.filled.notify_all();
  }
  return started;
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

}  // namespace Vantir
