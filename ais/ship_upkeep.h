// The target upkeep thread: every 200 ms it removes ships not heard of for ShipSettings::shipExpiry
// seconds (unless focused) and cuts past tracks to trackRecordTime; every 10 s it drops stale compact
// positions and every 30 s aids to navigation silent for atonExpiry seconds. It takes the store mutex
// once per kShipsPerHold ships, and once per compact-position or aid sweep. Every kReturnPagesPeriod
// seconds it gives the heap pages left free back to the operating system.
//
// A ship sweep that met every ship at one second of the target clock, while no one else changed the
// store, leaves every ship as a sweep at that second wants it. Until that second passes, the
// settings change or the store or any track changes (ShipStore::Changes, TrackPoints::ChangesSoFar),
// a sweep would find nothing to do, and the passes in between skip it: every writer of the store
// counts its changes there, as the ship layer's redraw relies on the same counts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Vantir {

class ShipStore;

class ShipUpkeep {
 public:
  static ShipUpkeep& Instance();

  static constexpr int64_t kReturnPagesPeriod = 10;

  explicit ShipUpkeep(ShipStore& store);
  ~ShipUpkeep();

  // Starts the thread unless it runs already.
  void Start();
  // Stops and joins the thread (never call from the thread itself), then empties the store.
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // One pass of the thread body. Public so that ageing can be driven with chosen clocks.
  void RunPass();
  // How many passes have ended: a caller that changed the store waits for the upkeep to have seen it.
  uint64_t Passes() const { return passes_.load(); }

  // Clocks in Unix seconds: the wall clock, and the target clock (the replay second while a replay
  // runs). Defaults: NowSecondsCoarse and CurrentTimeCoarse. Set before Start.
  void SetClocks(std::function<int64_t()> wall, std::function<int64_t()> target);

 private:
  void Run();
  // Whether a ship sweep at `now` with these settings would find nothing to do; takes the mutex.
  bool Settled(int64_t now, int32_t expiry, int32_t keep);
  void SweepShips(int64_t now, int32_t expiry, int32_t keep);
  // With the mutex held, before ship i is swept: asks for what the ships after it will read.
  void FetchAhead(size_t i, int64_t now, int32_t keep) const;
  // Far enough ahead for the running program, whose records and tracks lie all over the heap and
  // are out of the cache by the next sweep (BM_UpkeepSecondWithScatteredTracks): a few ships ahead
  // they arrived only as the sweep reached them.
  static constexpr size_t kRecordsAhead = 48, kTracksAhead = 32, kCodedAhead = 16;
  // Ships swept for each hold of the store mutex.
  static constexpr size_t kShipsPerHold = 16;

  // What the last ship sweep left when it settled the store (see the head of this file).
  struct SettledSweep {
    bool settled = false;
    int64_t now = 0;
    int32_t expiry = 0, keep = 0;
    uint64_t storeChanges = 0, trackChanges = 0;
  };

  ShipStore& store_;
  std::function<int64_t()> wall_;
  std::function<int64_t()> target_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> passes_{0};
  std::mutex sleepMutex_;
  std::condition_variable sleepWake_;
  std::thread thread_;
  int64_t lastPositionSweep_ = 0;
  int64_t lastAtoNSweep_ = 0;
  SettledSweep settled_;
};

}  // namespace Vantir
