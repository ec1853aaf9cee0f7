// The demo history service: a recording of the simulated traffic, sampled every ten seconds, with the
// past hours generated from the same traffic model before the live traffic starts (so that the live
// ships continue exactly where their recorded tracks end) and the live traffic appended as it runs.
// It answers the history service's requests: one ship's track, the records of a region over a period
// ("/replay"), the static data of ships ("/ships") and region statistics ("/sstat").
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/history_records.h"
#include "tests/support/http_fixture_server.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {

// The history service's track path, as the endpoint document names it.
inline constexpr const char* kTrackPath = "/track";

class DemoHistory {
 public:
  static constexpr int kSampleSeconds = 10;
  // Samples older than this are forgotten while the live traffic is recorded.
  static constexpr int kKeptHours = 6;

  // Runs `traffic` through the `hours` before `now` (Unix seconds) and records it; afterwards the
  // traffic stands at `now` and the recording continues from it (RecordDue).
  void Generate(DemoTraffic& traffic, int64_t now, int hours);
  // Records the traffic once it has reached the next sample second.
  void RecordDue(const DemoTraffic& traffic);

  // One ship's samples in [start, end], oldest first.
  std::vector<HistoryPoint> Track(int32_t mmsi, double start, double end) const;
  // Every sample in [start, end] that lies in the box (degrees), by time.
  std::vector<ReplayRecord> Region(double minLon, double minLat, double maxLon, double maxLat, double start,
                                   double end) const;
  // Static records of the known ids (MMSIs in decimal); unknown ids are left out.
  std::vector<ShipStaticRecord> Statics(const std::vector<std::string>& ids) const;
  // Region statistics over [start, end] for the polygon (longitude, latitude pairs): kind 1 the ships
  // that came into it (time of entry), 2 those that went out (time of leaving), 0 those that were in it
  // (first time seen inside, and the seconds spent inside). One item per ship, by time.
  std::vector<StatItem> Stat(int32_t kind, const std::vector<double>& polygon, double start, double end) const;

  int64_t FirstTime() const;
  int64_t LastTime() const;

 private:
  struct Frame {
    int64_t time = 0;
    std::vector<HistoryPoint> points;  // one per ship, in the traffic's order
  };
  void RecordLocked(const DemoTraffic& traffic, int64_t time);

  mutable std::mutex mutex_;
  double offset_ = 0;  // Unix seconds at traffic clock 0
  int64_t nextSample_ = 0;
  std::vector<int32_t> mmsis_;
  std::unordered_map<int32_t, size_t> indexOf_;
  std::vector<ShipStaticRecord> statics_;
  std::deque<Frame> frames_;
};

// The history service's replies for the HTTP server: POST of kTrackPath, "/replay", "/ships" and
// "/sstat" with MessagePack bodies. `handled` is false for any other path. A body that is not the
// request's array gets status 400.
Test::FixtureReply AnswerHistory(const DemoHistory& history, const Test::FixtureRequest& request, bool* handled);

// True when (lon, lat) lies inside the polygon of longitude, latitude pairs (even-odd rule).
bool InsidePolygon(const std::vector<double>& polygon, double lon, double lat);

}  // namespace Vantir::Demo
