// Ageing of targets and tracks.
#include "ais/ship_upkeep.h"

#include <chrono>

#include "ais/ship_record.h"
#include "ais/ship_settings.h"
#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "foundation/cache_fetch.h"
#include "foundation/clock.h"
#include "platform/heap_pages.h"

namespace Vantir {

ShipUpkeep& ShipUpkeep::Instance() {
  static ShipUpkeep* upkeep = new ShipUpkeep(ShipStore::Instance());  // lives until process exit
  return *upkeep;
}

// The sweep reads the target clock once per hold of the store's mutex, up to five times a second:
// the coarse clock costs a fraction of the precise one and is as good to the second.
ShipUpkeep::ShipUpkeep(ShipStore& store) : store_(store), wall_(NowSecondsCoarse), target_(CurrentTimeCoarse) {}

ShipUpkeep::~ShipUpkeep() {
  stop_ = true;
  sleepWake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ShipUpkeep::SetClocks(std::function<int64_t()> wall, std::function<int64_t()> target) {
  wall_ = std::move(wall);
  target_ = std::move(target);
}

void ShipUpkeep::Start() {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ShipUpkeep::Stop() {
  {
    std::lock_guard<std::mutex> lock(sleepMutex_);
    stop_ = true;
  }
  sleepWake_.notify_all();
  if (thread_.joinable()) thread_.join();
  store_.Clear();
}

void ShipUpkeep::Run() {
  int64_t lastPagesReturned = wall_();
  while (!stop_) {
    RunPass();
    // Tracks grow on the feed's thread and are cut on this one, so the heap pages they leave are
    // spread over both threads' heaps: those left whole are given back now and then.
    const int64_t wall = wall_();
    if (wall - lastPagesReturned >= kReturnPagesPeriod) {
      Platform::ReturnFreeHeapPages();
      lastPagesReturned = wall;
    }
    std::unique_lock<std::mutex> lock(sleepMutex_);
    sleepWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_.load(); });
  }
}

void ShipUpkeep::RunPass() {
  const ShipSettings& settings = ShipSettings::Instance();
  const int32_t expiry = settings.shipExpiry.load();
  const int32_t keep = settings.trackRecordTime.load();
  const int64_t second = target_();
  if (!Settled(second, expiry, keep)) SweepShips(second, expiry, keep);

  const int64_t wall = wall_();
  if (wall - lastPositionSweep_ >= 10) {
    const int64_t now = target_();
    std::lock_guard<std::mutex> lock(store_.mutex);
    for (size_t i = 0; i < store_.Positions().size();) {
      const ShipPosition& p = *store_.Positions()[i];
      if (now - p.time > expiry && p.mmsi != store_.Focused())
        store_.RemovePosition(p.mmsi);
      else
        ++i;
    }
    lastPositionSweep_ = wall;
  }
  if (wall - lastAtoNSweep_ >= 30) {
    const int32_t atonExpiry = settings.atonExpiry.load();
    std::lock_guard<std::mutex> lock(store_.mutex);
    for (size_t i = 0; i < store_.AtoNs().size();) {
      const AtoNRecord& a = *store_.AtoNs()[i];
      if (wall - a.time > atonExpiry)
        store_.RemoveAtoN(a.mmsi);
      else
        ++i;
    }
    lastAtoNSweep_ = wall;
  }
  ++passes_;
}

bool ShipUpkeep::Settled(int64_t now, int32_t expiry, int32_t keep) {
  if (!settled_.settled || now != settled_.now || expiry != settled_.expiry || keep != settled_.keep) return false;
  // The counts move under the mutex: holding it, every change made before is seen.
  std::lock_guard<std::mutex> lock(store_.mutex);
  return store_.Changes() == settled_.storeChanges && TrackPoints::ChangesSoFar() == settled_.trackChanges;
}

// The records, the track objects and the coded points of 20,000 ships are far more than the cache
// holds, and each is a wait for memory when the sweep reaches it: the sweep asks for them a few
// ships ahead, each in the order it can find it (a ship's track object through its record, the
// coded points through the track object), so that the waits overlap. A ship removed meanwhile only
// shifts what was asked for; nothing is read past the list's end.
void ShipUpkeep::FetchAhead(size_t i, int64_t now, int32_t keep) const {
  const auto& ships = store_.Ships();
  if (i + kRecordsAhead < ships.size()) {
    const ShipRecord* ahead = ships[i + kRecordsAhead].get();
    FetchLine(&ahead->pos_time);
    FetchLine(&ahead->track);
  }
  if (i + kTracksAhead < ships.size()) {
    if (const TrackPoints* track = ships[i + kTracksAhead]->track.get()) FetchBytes(track, sizeof *track);
  }
  if (i + kCodedAhead < ships.size()) {
    if (const TrackPoints* track = ships[i + kCodedAhead]->track.get()) track->FetchForTrim(now, keep);
  }
}

void ShipUpkeep::SweepShips(int64_t passNow, int32_t expiry, int32_t keep) {
  // The sweep settles the store when every ship was met at passNow and the counts moved by the
  // sweep's own changes only: each removal counts one change of the store, each cut or release of a
  // track one of the tracks. A ship whose ageing starts now is not aged in the same step, so a
  // sweep that starts one does not settle.
  SettledSweep swept{true, passNow, expiry, keep, 0, 0};
  bool counted = false;
  uint64_t storeBefore = 0, trackBefore = 0, ownStoreChanges = 0, ownTrackChanges = 0;

  // A few ships for each hold of the mutex (a lock and an unlock cost a good part of what
  // sweeping a ship does), so that the feeds and the renderer get it in between after a few microseconds at most.
  // The list may change between holds; the index is re-checked against its size each time.
  for (size_t i = 0;;) {
    if (stop_) {
      swept.settled = false;
      break;
    }
    std::lock_guard<std::mutex> lock(store_.mutex);
    if (!counted) {
      storeBefore = store_.Changes();
      trackBefore = TrackPoints::ChangesSoFar();
      counted = true;
    }
    bool ended = false;
    // The clock once per hold: a clock read costs a good part of what sweeping a ship does.
    const int64_t now = target_();
    if (now != passNow) swept.settled = false;
    for (size_t held = 0; held < kShipsPerHold; ++held) {
      if (i >= store_.Ships().size()) {
        swept.storeChanges = store_.Changes();
        swept.trackChanges = TrackPoints::ChangesSoFar();
        if (swept.storeChanges - storeBefore != ownStoreChanges || swept.trackChanges - trackBefore != ownTrackChanges)
          swept.settled = false;
        ended = true;
        break;
      }
      FetchAhead(i, now, keep);
      ShipRecord& ship = *store_.Ships()[i];
      if (ship.pos_time == 0) {
        ship.pos_time = now;  // a ship known only from static data starts ageing now
        swept.settled = false;
        ++i;
      } else if (now - ship.pos_time > expiry && int32_t(ship.mmsi) != store_.Focused()) {
        store_.RemoveShip(ship.mmsi);
        ++ownStoreChanges;
      } else {
        if (ship.track) {
          const size_t points = ship.track->Size();
          ship.track->TrimByAge(now, keep);
          if (ship.track->Size() != points) ++ownTrackChanges;
          if (ship.track->Empty()) ship.track.reset();
        }
        ++i;
      }
    }
    if (ended) break;
  }
  settled_ = swept;
}

}  // namespace Vantir
