// The followed ship's positions as the single-ship playback kept them before it worked them out on
// demand: a table of every second between two points of the track, all worked out when the track
// was loaded. The tests compare the playback's positions with it second by second, and the
// benchmarks measure both; a track whose points lie days apart makes this table very large.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/ellipsoid.h"
#include "services/history_records.h"

namespace Vantir::TestSupport {

using PlaybackTable = std::unordered_map<int64_t, HistoryPoint>;

// The table of a track given in time order, every stretch between two points at different places
// stepped along its rhumb line one second at a time, for at most two days from its earlier point.
PlaybackTable BuildPlaybackTable(const std::vector<HistoryPoint>& track, const Ellipsoid& ellipsoid);

// The latest second at or before `second`, not before `earliest`, that the table holds, found by
// stepping back one second at a time.
bool TableLatestAtOrBefore(const PlaybackTable& table, int64_t second, int64_t earliest, int64_t* found);

}  // namespace Vantir::TestSupport
