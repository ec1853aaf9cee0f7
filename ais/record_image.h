// Whether a write changed a record of the target store: the bytes the record holds are kept before
// the write and compared with it afterwards, so that every field counts, present and future, and a
// feed that sends a record again unchanged is not taken for a change (ShipStore::Changes).
#pragma once

#include <cstddef>
#include <cstring>

#include "ais/ship_record.h"

namespace Vantir {

// For records of plain values only: a field that owns memory elsewhere (a string, a vector) would
// be compared by its address, not by what it holds.
template <class Record>
class RecordImage {
 public:
  explicit RecordImage(const Record& record) { std::memcpy(bytes_, static_cast<const void*>(&record), sizeof(Record)); }
  bool Differs(const Record& record) const {
    return std::memcmp(bytes_, static_cast<const void*>(&record), sizeof(Record)) != 0;
  }

 protected:
  // Compares the bytes before `skip` and from `resume` on.
  bool DiffersOutside(const Record& record, size_t skip, size_t resume) const {
    const auto* now = reinterpret_cast<const unsigned char*>(&record);
    return std::memcmp(bytes_, now, skip) != 0 || std::memcmp(bytes_ + resume, now + resume, sizeof(Record) - resume) != 0;
  }

 private:
  unsigned char bytes_[sizeof(Record)];
};

// A ship record with its track: the track is held by pointer, and a write only ever adds points to
// it, so its point count tells. The receipt time in milliseconds is left out: every position report
// writes the clock into it, also one that repeats the last, and nothing shows it (it only goes with
// the next track point).
class ShipRecordImage : RecordImage<ShipRecord> {
 public:
  explicit ShipRecordImage(const ShipRecord& ship) : RecordImage(ship), trackPoints_(TrackPointsOf(ship)) {}
  bool Differs(const ShipRecord& ship) const {
    const size_t at = size_t(reinterpret_cast<const unsigned char*>(&ship.recv_ms) -
                             reinterpret_cast<const unsigned char*>(&ship));
    return TrackPointsOf(ship) != trackPoints_ || DiffersOutside(ship, at, at + sizeof ship.recv_ms);
  }

 private:
  static size_t TrackPointsOf(const ShipRecord& ship) { return ship.track ? ship.track->Size() : 0; }
  size_t trackPoints_;
};

}  // namespace Vantir
