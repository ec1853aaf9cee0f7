// Past tracks: growth in steps of 4 points, refresh of an unmoved last point, trimming by age.
#include <cmath>

#include "ais/ship_record.h"

namespace Vantir {

bool TrackPoints::GrowOrRefresh(int64_t time, double x, double y, int64_t ms, bool setMs) {
  if (points_.empty()) {
    points_.reserve(4);
    return false;
  }
  if (points_.size() % 4 == 0) points_.reserve(points_.size() + 4);
  TrackPoint& last = points_.back();
  if (std::fabs(last.x - x) <= 1e-6 && std::fabs(last.y - y) <= 1e-6) {
    last.time = time;
    if (setMs) last.ms = ms;
    return true;
  }
  return false;
}

void TrackPoints::Append(int64_t time, double x, double y) {
  if (GrowOrRefresh(time, x, y, 0, false)) return;
  points_.push_back(TrackPoint{time, x, y, 0, 0, 0, 0});
}

void TrackPoints::AppendFull(int64_t time, double x, double y, uint16_t hdg, uint16_t sog, uint16_t cog, int64_t ms) {
  if (GrowOrRefresh(time, x, y, ms, true)) return;
  points_.push_back(TrackPoint{time, x, y, hdg, sog, cog, ms});
}

void TrackPoints::TrimByAge(int64_t now, int32_t keep) {
  if (points_.empty()) return;
  if (keep <= 0) {
    std::vector<TrackPoint>().swap(points_);
    return;
  }
  size_t first = 0;
  while (first < points_.size()) {
    const int64_t age = now - points_[first].time;
    if (age >= 0 && age <= keep) break;
    ++first;
  }
  if (first == 0) return;
  points_.erase(points_.begin(), points_.begin() + long(first));
  if (points_.empty()) {
    std::vector<TrackPoint>().swap(points_);
  } else if (points_.size() + 4 < points_.capacity()) {
    std::vector<TrackPoint>(points_.begin(), points_.end()).swap(points_);
  }
}

}  // namespace Vantir
