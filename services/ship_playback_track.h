// The followed ship's position at every second of a single-ship playback: the track's points and,
// between two points at different places, one position a whole second apart along the rhumb line
// from the earlier point to the later one (for at most two days after a point). Only the points
// are kept; the positions between two of them are worked out when a second between them is asked
// for, and only those of one such stretch are held at a time. What the track holds thus follows
// its points, however far apart in time they lie, and a replay that steps through a stretch works
// each of its seconds out once.
//
// Not thread-safe: the replay engine guards its track with one mutex. A look-up may work out more
// of the stretch it falls in, so look-ups change the object too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ellipsoid.h"
#include "services/history_records.h"

namespace Vantir {

class ShipPlaybackTrack {
 public:
  // The longest a stretch between two points is interpolated, counted from its earlier point.
  static constexpr double kLongestStretchSeconds = 2 * 86400;

  // Replaces the track with the points of `track` whose time lies within [start, end], in time
  // order (points of one time keep their order). The ellipsoid is the one the positions between
  // the points are worked out on.
  void Load(const std::vector<HistoryPoint>& track, double start, double end, const Ellipsoid& ellipsoid);
  void Clear();

  bool Empty() const { return points_.empty(); }
  const std::vector<HistoryPoint>& Points() const { return points_; }

  // The position at `second`: of the points whose time falls within that second the last one,
  // else the position interpolated there, a copy of the earlier point with its place and time
  // replaced. False where the track holds nothing: before its first and after its last point,
  // between two points at one place, and more than two days after a point.
  bool At(int64_t second, HistoryPoint* out);
  // The latest second at or before `second`, and not before `earliest`, at which the track holds
  // a position, with that position.
  bool LatestAtOrBefore(int64_t second, int64_t earliest, int64_t* found, HistoryPoint* out);

  // The memory the track holds: its points and the positions of the stretch worked out.
  size_t BytesHeld() const;

 private:
  static constexpr size_t kNoPoint = SIZE_MAX;

  struct Position {
    int32_t lon = 0, lat = 0;  // millionths of a degree
    double time = 0;
  };
  // The positions between the point `from` and the next one, worked out one second after the
  // other from the earlier point: each from the one before, so that every position is the one a
  // step along the whole stretch reaches.
  struct Stretch {
    size_t from = kNoPoint;
    double bearing = 0;
    double metresPerSecond = 0;
    double lat = 0, lon = 0, time = 0;  // where the last step ended (the earlier point at first)
    bool complete = true;               // no position follows the last one worked out
    std::vector<Position> positions;
  };

  // The last point whose time falls within a second at or before `second`; null for none.
  const HistoryPoint* LastPointUpTo(int64_t second) const;
  // The point before the stretch that may hold `second` (the last point earlier than it), or
  // kNoPoint when no point follows it.
  size_t StretchStartBefore(int64_t second) const;
  // The stretch after the point `from`, worked out at least to the end of `second`.
  const Stretch& StretchThrough(size_t from, int64_t second);
  void BeginStretch(size_t from);
  // The last position of the stretch within a second at or before `second`; null for none.
  const Position* LastPositionUpTo(const Stretch& stretch, int64_t second) const;
  HistoryPoint PositionAsPoint(const Position& p) const;

  std::vector<HistoryPoint> points_;
  Ellipsoid ellipsoid_;
  Stretch stretch_;
};

}  // namespace Vantir
