// The single-ship playback's positions: the track's points, and the stretches between them worked
// out on demand.
#include "services/ship_playback_track.h"

#include <algorithm>
#include <cmath>

namespace Vantir {

namespace {

// Closer than a micrometre the two points are one place: the ship stays at the earlier one.
constexpr double kSamePlaceMetres = 1e-6;

int32_t Millionths(double degrees) { return int32_t(std::clamp(degrees * 1e6, -2147483648.0, 2147483647.0)); }

}  // namespace

void ShipPlaybackTrack::Load(const std::vector<HistoryPoint>& track, double start, double end,
                             const Ellipsoid& ellipsoid) {
  Clear();
  ellipsoid_ = ellipsoid;
  // A time beyond int64 seconds would truncate to 0 and break the order of the points' seconds.
  for (const HistoryPoint& p : track)
    if (p.time >= start && p.time <= end && std::fabs(p.time) < kLargestSeconds) points_.push_back(p);
  // A reply gives its points in time order; one that does not (a damaged time stamp) is put in
  // order, so that each second falls between two neighbouring points at most.
  std::stable_sort(points_.begin(), points_.end(),
                   [](const HistoryPoint& a, const HistoryPoint& b) { return a.time < b.time; });
}

void ShipPlaybackTrack::Clear() {
  points_.clear();
  points_.shrink_to_fit();
  stretch_ = Stretch{};
}

const HistoryPoint* ShipPlaybackTrack::LastPointUpTo(int64_t second) const {
  // Truncation keeps the order of the times, so the points' seconds are in order too.
  const auto after = std::upper_bound(points_.begin(), points_.end(), second, [](int64_t s, const HistoryPoint& p) {
    return s < TruncateSeconds(p.time);
  });
  return after == points_.begin() ? nullptr : &*(after - 1);
}

size_t ShipPlaybackTrack::StretchStartBefore(int64_t second) const {
  const auto at = std::lower_bound(points_.begin(), points_.end(), double(second),
                                   [](const HistoryPoint& p, double s) { return p.time < s; });
  if (at == points_.begin() || at == points_.end()) return kNoPoint;
  return size_t(at - points_.begin()) - 1;
}

void ShipPlaybackTrack::BeginStretch(size_t from) {
  stretch_ = Stretch{};
  stretch_.from = from;
  const HistoryPoint& a = points_[from];
  const HistoryPoint& b = points_[from + 1];
  stretch_.lat = a.lat / 1e6;
  stretch_.lon = a.lon / 1e6;
  stretch_.time = a.time;
  double bearing = 0, distance = 0;
  if (!(a.time < b.time) ||
      !ellipsoid_.RhumbLineInverse(a.lat / 1e6, a.lon / 1e6, b.lat / 1e6, b.lon / 1e6, &bearing, &distance) ||
      !(std::fabs(distance) > kSamePlaceMetres))
    return;
  stretch_.bearing = bearing;
  stretch_.metresPerSecond = distance / (b.time - a.time);
  stretch_.complete = false;
  // Every whole second after the earlier point and before the later one, within the longest
  // stretch: reserved once, as a stretch is usually worked out to its end.
  const double seconds = std::min(std::ceil(b.time - a.time) - 1, kLongestStretchSeconds - 1);
  if (seconds > 0) stretch_.positions.reserve(size_t(seconds));
}

const ShipPlaybackTrack::Stretch& ShipPlaybackTrack::StretchThrough(size_t from, int64_t second) {
  if (stretch_.from != from) BeginStretch(from);
  Stretch& s = stretch_;
  const double earlier = points_[from].time, later = points_[from + 1].time;
  while (!s.complete && (s.positions.empty() || TruncateSeconds(s.positions.back().time) <= second)) {
    // Each step starts where the last one ended, and the times add a second at a time.
    const double t = s.time + 1;
    double lat = 0, lon = 0;
    if (!(t < later && t - earlier < kLongestStretchSeconds) ||
        !ellipsoid_.RhumbLineDirect(s.lat, s.lon, s.bearing, s.metresPerSecond, &lat, &lon)) {
      s.complete = true;
      break;
    }
    s.lat = lat;
    s.lon = lon;
    s.time = t;
    s.positions.push_back(Position{Millionths(lon), Millionths(lat), t});
  }
  return s;
}

const ShipPlaybackTrack::Position* ShipPlaybackTrack::LastPositionUpTo(const Stretch& stretch, int64_t second) const {
  const auto after = std::upper_bound(stretch.positions.begin(), stretch.positions.end(), second,
                                      [](int64_t s, const Position& p) { return s < TruncateSeconds(p.time); });
  return after == stretch.positions.begin() ? nullptr : &*(after - 1);
}

HistoryPoint ShipPlaybackTrack::PositionAsPoint(const Position& p) const {
  HistoryPoint out = points_[stretch_.from];
  out.lon = p.lon;
  out.lat = p.lat;
  out.time = p.time;
  return out;
}

bool ShipPlaybackTrack::At(int64_t second, HistoryPoint* out) {
  // A point recorded within the second stands there, before any position worked out.
  if (const HistoryPoint* p = LastPointUpTo(second); p && TruncateSeconds(p->time) == second) {
    *out = *p;
    return true;
  }
  const size_t from = StretchStartBefore(second);
  if (from == kNoPoint) return false;
  const Stretch& s = StretchThrough(from, second);
  const Position* p = LastPositionUpTo(s, second);
  if (!p || TruncateSeconds(p->time) != second) return false;
  *out = PositionAsPoint(*p);
  return true;
}

bool ShipPlaybackTrack::LatestAtOrBefore(int64_t second, int64_t earliest, int64_t* found, HistoryPoint* out) {
  if (second < earliest) return false;
  if (At(second, out)) {
    *found = second;
    return true;
  }
  // Not held: the nearest earlier one is a point or, later than any point before it, a position
  // of the stretch the second falls in (which At has worked out up to the second).
  const HistoryPoint* point = LastPointUpTo(second);
  const size_t from = StretchStartBefore(second);
  const Position* position = from != kNoPoint && stretch_.from == from ? LastPositionUpTo(stretch_, second) : nullptr;
  if (position && (!point || TruncateSeconds(position->time) > TruncateSeconds(point->time))) {
    if (TruncateSeconds(position->time) < earliest) return false;
    *found = TruncateSeconds(position->time);
    *out = PositionAsPoint(*position);
    return true;
  }
  if (!point || TruncateSeconds(point->time) < earliest) return false;
  *found = TruncateSeconds(point->time);
  *out = *point;
  return true;
}

size_t ShipPlaybackTrack::BytesHeld() const {
  return sizeof(*this) + points_.capacity() * sizeof(HistoryPoint) +
         stretch_.positions.capacity() * sizeof(Position);
}

}  // namespace Vantir
