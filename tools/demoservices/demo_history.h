// The demo history service: the past of the simulated traffic, sampled every ten seconds, from the
// start of the recording up to the live traffic's last whole step. Nothing of it is kept as records:
// the traffic model is deterministic, so the service keeps the ships' motion every half hour
// (checkpoints) and runs the model again from the checkpoint before a request's period to answer it.
// The live ships therefore stand exactly where their past tracks end. It answers the history
// service's requests: one ship's track, the records of a region over a period ("/replay"), the
// static data of ships ("/ships") and region statistics ("/sstat").
//
// Threads: Generate before the servers start; RecordDue on the traffic's clock thread; the queries
// on any thread, each running the model on its own copy of the ships.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/history_records.h"
#include "tools/fixtures/http_fixture_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

// The history service's track path, as the endpoint document names it.
inline constexpr const char* kTrackPath = "/track";

// 15:00 local time of the day before the one of `now` (Unix seconds): the earliest start of the
// period that the program's history panels offer by default.
int64_t YesterdayAfternoon(int64_t now);
// The whole hours from YesterdayAfternoon(now) to `now`, rounded up: the history the demo serves.
int HoursSinceYesterdayAfternoon(int64_t now);

class DemoHistory {
 public:
  static constexpr int kSampleSeconds = DemoTraffic::kStepSeconds;
  // Seconds between two checkpoints of the ships' motion.
  static constexpr int kCheckpointSeconds = 1800;
  // Checkpoints older than this are forgotten while the live traffic runs on.
  static constexpr int kKeptHours = 48;
  // The longest period one "/replay" request may ask for. The program asks for blocks of ten
  // seconds per step of its replay speed (at most 640 s); a longer period is refused, so that one
  // request cannot have the service make every record of the globe over the whole history.
  static constexpr int kMaxReplaySeconds = 3600;

  // Takes `traffic` (fresh, standing on a whole step) as the state at `first` and runs it to `now`
  // (Unix seconds; whole steps, then what is left of one), keeping checkpoints; afterwards the
  // traffic stands at `now` and the history follows it (RecordDue). Where a ship stands at a given
  // second depends only on `first`: services started at different moments from the same `first`
  // show the same traffic.
  void GenerateFrom(DemoTraffic& traffic, int64_t first, int64_t now);
  // The start of a history of `hours` (none below 0) that ends at `now`.
  static int64_t FirstOf(int64_t now, int hours) { return now - int64_t(std::max(hours, 0)) * 3600; }
  // The same from `now` − `hours`.
  void Generate(DemoTraffic& traffic, int64_t now, int hours) { GenerateFrom(traffic, FirstOf(now, hours), now); }
  // Follows the live traffic to its last whole step.
  void RecordDue(const DemoTraffic& traffic);

  // One ship's samples in [start, end], oldest first.
  std::vector<HistoryPoint> Track(int32_t mmsi, double start, double end) const;
  // Every sample in [start, end] that lies in the box (degrees), by time.
  std::vector<ReplayRecord> Region(double minLon, double minLat, double maxLon, double maxLat, double start,
                                   double end) const;
  // Static records of the known ids (MMSIs in decimal); unknown ids are left out. A recording
  // server keeps a ship's static data with the time it came in, and the ships send theirs while
  // they are seen: a ship's record is stamped with the time it was first seen in the latest
  // "/replay" answer that held it (the last recorded time for a ship no answer held).
  std::vector<ShipStaticRecord> Statics(const std::vector<std::string>& ids) const;
  // Region statistics over [start, end] for the polygon (longitude, latitude pairs): kind 1 the ships
  // that came into it (time of entry), 2 those that went out (time of leaving), 0 those that were in it
  // (first time seen inside, and the seconds spent inside). One item per ship, by time.
  std::vector<StatItem> Stat(int32_t kind, const std::vector<double>& polygon, double start, double end) const;

  // The first and the last sample time held (0 before Generate).
  int64_t FirstTime() const;
  int64_t LastTime() const;

 private:
  struct Checkpoint {
    int64_t time = 0;
    std::vector<ShipMotion> motion;  // one per ship, in the traffic's order
  };
  // The sample times in [start, end] that the history holds, as [*first, *last]; false when none.
  bool SampleRange(double start, double end, int64_t* first, int64_t* last) const;
  // The latest checkpoint at or before `time` (the oldest one when none is): of every ship, or of
  // the ship at `index` alone.
  Checkpoint CheckpointBefore(int64_t time) const;
  Checkpoint CheckpointBefore(int64_t time, size_t index) const;
  const Checkpoint& CheckpointBeforeLocked(int64_t time) const;
  // The traffic's ships at their last whole step, as the checkpoint of `time`.
  static Checkpoint CheckpointOf(const DemoTraffic& traffic, int64_t time);
  // Runs the model from the checkpoint before `first` and calls `visit` at each sample time from
  // `first` to `last` with the ships as they stood then.
  void Replay(int64_t first, int64_t last,
              const std::function<void(int64_t time, const std::vector<DemoShip>& ships)>& visit) const;
  // The model clock at a sample time.
  double ClockAt(int64_t time) const { return originClock_ + double(time - originTime_); }

  // Set by Generate, read-only afterwards.
  std::unique_ptr<const DemoTraffic> model_;  // the traffic as it stood at the first sample
  int64_t originTime_ = 0;
  double originClock_ = 0;
  std::unordered_map<int32_t, size_t> indexOf_;
  std::vector<ShipStaticRecord> statics_;

  mutable std::mutex mutex_;  // guards what follows
  int64_t lastTime_ = 0;
  std::deque<Checkpoint> checkpoints_;  // oldest first; never empty after Generate
  // By MMSI: the time a ship was first seen in the latest "/replay" answer that held it.
  mutable std::unordered_map<int32_t, int64_t> seenInReplay_;
};

// The history service's replies for the HTTP server: POST of kTrackPath, "/replay", "/ships" and
// "/sstat" with MessagePack bodies. `handled` is false for any other path. A body that is not the
// request's array, and a replay period longer than kMaxReplaySeconds, get status 400.
Test::FixtureReply AnswerHistory(const DemoHistory& history, const Test::FixtureRequest& request, bool* handled);

// True when (lon, lat) lies inside the polygon of longitude, latitude pairs (even-odd rule).
bool InsidePolygon(const std::vector<double>& polygon, double lon, double lat);

}  // namespace Vantir::Demo
