// One point of a ship's past track, as the track hands it out (the track keeps its points coded),
// and when two points of a track are joined where it is drawn.
#pragma once

#include <cstdint>

namespace Vantir {

struct TrackPoint {
  int64_t time = 0;  // Unix seconds
  double x = 0, y = 0;
  uint16_t hdg = 0, sog = 0, cog = 0;
  int64_t ms = 0;  // Unix milliseconds
};

// Two points of a track further apart in time than this are not joined by a line where the track is
// drawn: nothing was heard of the ship in between (the feed was lost, or the view was too small for
// full records), and a straight line would show a passage it may not have made. A minute and a half
// is three report intervals of a class B ship under way (it reports every 30 s), so that a report or
// two lost on the air still leaves its line whole. The points themselves stay in the track.
inline constexpr int64_t kTrackGapSeconds = 90;

// Whether track points at these two times (Unix seconds, in either order) are joined by a line.
constexpr bool JoinedInTrack(double earlier, double later) {
  return later - earlier <= double(kTrackGapSeconds) && earlier - later <= double(kTrackGapSeconds);
}

}  // namespace Vantir
