// The records of the target model: a full AIS ship record with its past track, the compact position
// of a ship known from position-only replies, and an aid to navigation. Records of the store are read
// and written only under ShipStore::mutex; the own ship's record under OwnShip::mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ais/track_coding.h"

namespace Vantir {

struct Mercator;
struct AisStaticVoyage;
struct AisClassBExtended;
struct AisStaticPartA;
struct AisStaticPartB;
struct AisAidReport;
struct AisServerShip;
struct AisServerAtoN;

constexpr int32_t kNoPositionE6 = 0x7FFFFFFF;
constexpr uint32_t kNoMmsi = 0x7FFFFFFF;
constexpr double kNoMapCoordinate = 1.7e308;

// Latitude in -90e6..90e6 and longitude in -180e6..180e6, both inclusive (millionths of a degree).
bool IsValidPositionE6(int32_t lon, int32_t lat);
// -90 <= lat <= 90 and -180 <= lon <= 180 degrees; NaN fails.
bool IsValidLonLat(double lon, double lat);

// The past track of one ship, oldest first. The points are kept coded (track_coding.h): time,
// motion values and milliseconds exactly, x and y to the nearest centimetre (a position beyond
// about 1.1e13 m, or not finite, exactly). The coded bytes grow with room for about 4 more points
// and are given back only when a trim leaves well over that unused. The object itself keeps no
// more than the coded bytes need: a ship's last point, which the next one is coded against, is
// read from them when a point is added.
//
// Not thread-safe; the owner's mutex guards it. Reading by index decodes the whole track once into
// a buffer of the reading thread, which holds the points of the one track it read last. A reader
// that must not hold the mutex while it decodes copies the coded bytes under it (CopyCoded) and
// reads them afterwards (ForEachCoded).
//
// Track objects come from slabs of their own (track_points.cpp), not from the heap between the
// ships' coded bytes; they may be made and deleted on any thread.
class TrackPoints final {
 public:
  static void* operator new(size_t bytes);
  static void operator delete(void* object, size_t bytes);

  TrackPoints() = default;
  TrackPoints(const TrackPoints& other);
  TrackPoints& operator=(const TrackPoints& other);
  ~TrackPoints() = default;

  void Append(int64_t time, double x, double y);
  void AppendFull(int64_t time, double x, double y, uint16_t hdg, uint16_t sog, uint16_t cog, int64_t ms);
  // Drops the head of the track older than `keep` seconds before `now` (or later than now).
  void TrimByAge(int64_t now, int32_t keep);
  // Asks for the cache line of coded points TrimByAge(now, keep) would read first, when it would read
  // any: a sweep over thousands of tracks calls it a few tracks ahead, so that the misses overlap.
  // Reads only the object itself.
  void FetchForTrim(int64_t now, int32_t keep) const;
  // How many changes all tracks have had so far: each append, cut or release of one counts once.
  static uint64_t ChangesSoFar();
  // Of them, those that were not a cut of a track's oldest points by age (which leaves its newest
  // point as it was): appends, releases (a cut of every point too) and copies.
  static uint64_t ChangesBesideCutsSoFar();

  size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The points by value; `i` must be below Size().
  TrackPoint operator[](size_t i) const {
    if (readView_.track == this && readView_.stamp == stamp_) return readView_.points[i];
    return ReadAfterDecoding(i);
  }
  TrackPoint Back() const;
  // Changes with every change of the points but a cut of the oldest ones (the low bits of
  // ChangesBesideCutsSoFar at the last such change): a track whose newest point stayed may still
  // have been written over.
  uint32_t Version() const { return version_; }
  // The bytes the coded points take, and those held for them.
  size_t CodedBytes() const { return size_; }
  size_t HeldBytes() const { return byteCapacity_; }
  // The coded points, to be read after the owner's mutex is let go: appends the track's
  // CodedBytes() to `out` (the points are Size()). ForEachCoded reads them back.
  void CopyCoded(std::vector<uint8_t>* out) const { out->insert(out->end(), Coded(), Coded() + size_); }
  // Calls `visit(point)` for each of the first `count` points coded in `bytes` (`size` of them, a
  // track's bytes as CopyCoded appended them), oldest first, each as operator[] reads it; stops
  // early should the bytes run out.
  template <class Visit>
  static void ForEachCoded(const uint8_t* bytes, size_t size, size_t count, Visit&& visit) {
    TrackCoding::State state;
    TrackPoint point;
    for (size_t i = 0, at = 0; i < count && at < size; ++i) {
      at += TrackCoding::Decode(bytes + at, &state, &point);
      visit(point);
    }
  }
  // As ForEachCoded, but reads only each point's time and position: calls `visit(time, x, y)` with
  // the values ForEachCoded's point would hold.
  template <class Visit>
  static void ForEachCodedPosition(const uint8_t* bytes, size_t size, size_t count, Visit&& visit) {
    TrackCoding::PositionState state;
    int64_t time;
    double x, y;
    for (size_t i = 0, at = 0; i < count && at < size; ++i) {
      at += TrackCoding::DecodePosition(bytes + at, &state, &time, &x, &y);
      visit(time, x, y);
    }
  }

 private:
  // Where the coded points end: the state after the last, and the state and offset before it.
  struct Tail {
    TrackCoding::State beforeLast, last;
    uint32_t lastOffset = 0;
  };
  Tail ReadTail() const;
  // The state after the last point: from the kept tail when it holds it, else decoded.
  TrackCoding::State LastState() const;
  // Keeps `last`, the state after the last point, when it fits the tail's fields; else none.
  void KeepTail(const TrackCoding::State& last);
  void Add(const TrackPoint& point, bool refreshMs);
  // Codes `point` after the first `count` points, which end at byte `offset` in `state`.
  void Write(const TrackPoint& point, uint32_t count, uint32_t offset, const TrackCoding::State& state);
  // The first coded point.
  uint8_t* Coded() const { return bytes_.get() + head_; }
  // Room for `bytes` of coded points: the points move to the front of the buffer when that
  // makes room enough, else to a larger one with about 4 more points' worth.
  void EnsureBytes(size_t bytes);
  void Release();
  void Touch();
  // Touch for a change that is not a cut of the oldest points.
  void TouchBesideCut();

  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t size_ = 0;          // coded bytes in use
  uint32_t byteCapacity_ = 0;  // bytes held
  uint32_t count_ = 0;
  // Where the coded points start in the buffer. A trim leaves the bytes that stay where they
  // are and re-codes only the new first points in front of them; the bytes before are unused
  // until an append needs the room.
  uint32_t head_ = 0;
  uint64_t stamp_ = 0;  // changes with every change of the points; read cursors check it
  double lastX_ = 0, lastY_ = 0;  // the last point's position as appended, for the unmoved test
  // The oldest point's time: the upkeep trims every track several times a second, and a trim that
  // cuts nothing reads this instead of the coded bytes (another allocation per ship).
  int64_t firstTime_ = 0;
  // The state after the last point, but for its position (that of lastX_, lastY_ as coded), so
  // that an append does not decode the whole track again to find it (a few hundred bytes for
  // every ship in every reply). Milliseconds are kept as their difference from the time's;
  // when that or a step does not fit, no tail is kept and the next append decodes.
  int64_t tailTime_ = 0;
  int32_t tailMsOffset_ = 0;
  int32_t tailDx_ = 0, tailDy_ = 0;
  uint16_t tailHdg_ = 0, tailSog_ = 0, tailCog_ = 0;
  uint8_t tailFlags_ = 0;  // kTailKept, kTailAnchored
  uint32_t version_ = 0;   // Version(); in what would be padding
  static constexpr uint8_t kTailKept = 1, kTailAnchored = 2;

  // The track this thread read last and its points, decoded whole on the first read of it: the ship
  // layer reads each point of a track in turn, x and y apart, and a point by index is then one
  // look-up. Stamps are never reused, so a changed track, or another at the same address, is
  // never taken for the one decoded.
  struct ReadView {
    const TrackPoints* track = nullptr;
    uint64_t stamp = 0;
    const TrackPoint* points = nullptr;
  };
  static constinit thread_local ReadView readView_;
  TrackPoint ReadAfterDecoding(size_t i) const;
};

struct ShipPosition;

struct ShipRecord {
  uint32_t mmsi = 0;
  int64_t pos_time = 0;
  int32_t lat = kNoPositionE6;
  int32_t lon = kNoPositionE6;
  uint16_t sog = 0;  // mm/s; above 52576 not available
  uint16_t cog = 0;  // 0.01 deg; above 35990 not available
  uint16_t hdg = 0;  // 0.01 deg; above 35900 not available
  int16_t rot = 0;
  uint8_t accuracy = 0;
  uint8_t navi_stat = 15;
  int64_t recv_ms = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;  // decimetres
  uint16_t draught = 0;                                  // millimetres
  uint32_t imo_no = 0x7FFFFFFF;
  char call_sign[8] = {};
  char name[21] = {};
  char destination[21] = {};
  uint8_t ship_type = 0;
  uint8_t epfd = 0;
  uint8_t eta[4] = {};
  double x = kNoMapCoordinate;
  double y = kNoMapCoordinate;
  std::unique_ptr<TrackPoints> track;
  uint8_t source = 0;  // 0x11 NMEA feed, 0x12 AIS server, 0x21 own ship from GPS

  std::string GetName() const { return std::string(name); }
  bool HasPosition() const { return x != kNoMapCoordinate && y != kNoMapCoordinate; }

  // Position updates (target_updates.cpp). The caller holds ShipStore::mutex for records of the store,
  // OwnShip::mutex for the own ship. A position that is not valid changes nothing and gives null.
  ShipPosition* UpdatePosition(bool ownShip, int64_t time, int32_t lon, int32_t lat, const Mercator& projection,
                               uint16_t hdg, uint16_t sog, uint16_t cog, int64_t ms);
  ShipPosition* UpdatePositionNow(bool ownShip, int32_t lon, int32_t lat, const Mercator& projection, uint16_t hdg,
                                  uint16_t sog, uint16_t cog);
  ShipPosition* UpdatePositionOnly(bool ownShip, int64_t time, int32_t lon, int32_t lat, const Mercator& projection);
  void Reset();
  void FreeTrack() { track.reset(); }

  void ApplyStaticVoyage(bool ownShip, const AisStaticVoyage& report, bool withDestination);
  void ApplyClassBStatic(bool ownShip, const AisClassBExtended& report);
  void ApplyName(bool ownShip, const AisStaticPartA& report);
  void ApplyTypeAndDims(bool ownShip, const AisStaticPartB& report);

  // Applies one decoded AIS server record at wall-clock second `now`. Returns whether the dynamic part
  // was taken (it is skipped while a local feed reported the ship within the last 30 s); the static and
  // voyage parts are applied either way. A position that is not valid is not applied.
  bool ApplyServerRecord(const AisServerShip& wire, const Mercator& projection, int64_t now, int64_t nowMs);

 private:
  void ApplyNameText(bool ownShip, const char* text20);
};

struct ShipPosition {
  int32_t mmsi = 0;
  int64_t time = 0;
  int32_t lat = kNoPositionE6;
  int32_t lon = kNoPositionE6;
  double x = kNoMapCoordinate;
  double y = kNoMapCoordinate;
};

struct AtoNRecord {
  int32_t mmsi = 0;
  int64_t time = 0;
  uint8_t aid_type = 0;
  uint8_t accuracy = 0;
  int32_t lat = kNoPositionE6;
  int32_t lon = kNoPositionE6;
  double x = kNoMapCoordinate;
  double y = kNoMapCoordinate;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  uint8_t epfd = 0;
  uint8_t off_position = 0;
  uint8_t virtual_aid = 0;
  uint8_t assigned = 0;
  std::string name;  // name plus name extension; empty when none
  uint8_t source = 0;  // 1 NMEA feed, 2 AIS server

  void ApplyNmea(const AisAidReport& report, bool withName, const Mercator& projection, int64_t now);
  // As ShipRecord::ApplyServerRecord; returns whether the record was taken.
  bool ApplyServerRecord(const AisServerAtoN& wire, const Mercator& projection, int64_t now);
};

}  // namespace Vantir
