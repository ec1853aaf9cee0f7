// The own ship: where its position comes from, its record, the answer to the last relative-motion
// query and the last name it reported. One process-wide object; the Wi-Fi feed and the single-ship
// playback write it, the layers, the facade and the panels read it.
//
// `source` and `follow_mode` are atomics read and written without the lock. Everything else is read
// and written only while `mutex` is held; the accessors below expect the caller to hold it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "ais/ship_record.h"

namespace Vantir {

// The own ship's motion relative to one map point, as of one query.
struct MotionSnapshot {
  bool valid = false;
  int64_t time = 0;  // CurrentTime when the query ran
  double x = 0, y = 0;  // the queried point, map metres
  int64_t fix_time = 0;  // pos_time of the own fix used
  double lat = 0, lon = 0;  // the queried point, degrees
  double distance = 0;  // rhumb-line metres from the own ship to the point
  double bearing = 0;  // rhumb-line bearing, [0, 360)
  double rel_bearing = 0;  // relative to the own heading, (-180, 180]
  int32_t time_to_go = 0;  // seconds; kNoTimeToGo when the ship does not close the point in 30 days
};

class OwnShip {
 public:
  static constexpr uint8_t kSourceNone = 0;
  static constexpr uint8_t kSourceGps = 1;
  static constexpr uint8_t kSourceAis = 3;  // own-ship AIS reports, or the replayed ship
  static constexpr int32_t kNoTimeToGo = 0x7FFFFFFF;
  static constexpr int64_t kLongestTimeToGo = 2592000;  // 30 days
  static constexpr int64_t kFreshFixSeconds = 30;

  static OwnShip& Instance();

  std::atomic<uint8_t> source{kSourceNone};
  std::atomic<uint8_t> follow_mode{0};
  // Counts the reports the feeds wrote into the record: the user interface repaints when it moves
  // (the own ship is drawn at every paint, in no frame of the chart).
  std::atomic<uint64_t> reports{0};
  std::mutex mutex;  // guards record, motion and last_name
  ShipRecord record;
  MotionSnapshot motion;
  std::string last_name = "---";

  // The caller holds `mutex`.
  // The record's MMSI while the own ship comes from AIS reports; otherwise 0.
  int32_t Mmsi() const;
  // Decimetres; all four 0 unless the own ship comes from AIS reports with both length and width.
  void Dimensions(uint16_t* length, uint16_t* width, uint16_t* left, uint16_t* trail) const;
  // Millimetres; 0 unless the own ship comes from AIS reports with a draught.
  uint16_t Draught() const;
  // The last non-empty name of an own-ship AIS report, "---" before the first.
  std::string Name();

  // Distance, bearing, relative bearing and time to go from the own ship at (lon, lat) degrees,
  // moving at `sog` mm/s on `cog` degrees with `heading` degrees, to the point (snapshot->lon,
  // snapshot->lat). Pure computation on the chart ellipsoid; takes no lock. Returns false, leaving
  // those four fields alone, when the rhumb line cannot be computed.
  static bool RelativeMotion(double lon, double lat, double sog, double heading, double cog, MotionSnapshot* snapshot);

  // The motion from the own ship to the map point (x, y). Takes `mutex` itself (the caller must not
  // hold it): once to read the own fix, once to write `*snapshot` whole, or only its `valid` false
  // when the point lies outside the world square or there is no fresh own fix (30 s at most).
  bool MotionTo(MotionSnapshot* snapshot, double x, double y);
};

}  // namespace Vantir
