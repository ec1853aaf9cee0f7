// The single-ship playback's former second-by-second table, kept as a reference.
#include "tests/support/playback_table_reference.h"

#include <algorithm>
#include <cmath>

namespace Vantir::TestSupport {

namespace {

// Fills a map from whole seconds to positions by walking each stretch of the track in one-second
// steps, then answers lookups by counting back through the seconds. Steps and track points share
// the map through a truncated time key, with 0 for NaN or a time out of range. A point is stored
// after the steps that lead up to it, so it wins when both fall on one second.
int64_t Truncate(double v) {
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return int64_t(v);
}

}  // namespace

PlaybackTable BuildPlaybackTable(const std::vector<HistoryPoint>& track, const Ellipsoid& ellipsoid) {
  PlaybackTable table;
  const HistoryPoint* previous = nullptr;
  for (const HistoryPoint& p : track) {
    if (previous && previous->time < p.time) {
      double bearing = 0, distance = 0;
      if (ellipsoid.RhumbLineInverse(previous->lat / 1e6, previous->lon / 1e6, p.lat / 1e6, p.lon / 1e6, &bearing,
                                     &distance) &&
          std::fabs(distance) > 1e-6) {
        const double step = distance / (p.time - previous->time);
        double lat = previous->lat / 1e6, lon = previous->lon / 1e6;
        // Each step starts where the last ended: points at 10 and 13 give steps at 11 and 12.
        for (double t = previous->time + 1; t < p.time && t - previous->time < 86400 * 2; t += 1) {
          double nextLat = lat, nextLon = lon;
          if (!ellipsoid.RhumbLineDirect(lat, lon, bearing, step, &nextLat, &nextLon)) break;
          lat = nextLat;
          lon = nextLon;
          HistoryPoint q = *previous;
          q.lon = int32_t(std::clamp(lon * 1e6, -2147483648.0, 2147483647.0));
          q.lat = int32_t(std::clamp(lat * 1e6, -2147483648.0, 2147483647.0));
          q.time = t;
          table[Truncate(t)] = q;
        }
      }
    }
    table[Truncate(p.time)] = p;
    previous = &p;
  }
  return table;
}

// On false `*found` is left as it was.
bool TableLatestAtOrBefore(const PlaybackTable& table, int64_t second, int64_t earliest, int64_t* found) {
  for (int64_t s = second; s >= earliest; --s) {
    if (table.count(s)) {
      *found = s;
      return true;
    }
  }
  return false;
}

}  // namespace Vantir::TestSupport
