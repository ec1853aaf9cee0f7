// The single-ship playback's positions, worked out on demand, against the table of every second the
// playback used to build when a track was loaded: the same position at every second of a real
// ship's track, whichever order the seconds are asked in, and the same second found stepping back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "services/ship_playback_track.h"
#include "tests/support/playback_table_reference.h"
#include "tools/fixtures/history_writer.h"

namespace Vantir {
namespace {

namespace vt = ::Vantir::Test;
using TestSupport::BuildPlaybackTable;
using TestSupport::PlaybackTable;
using TestSupport::TableLatestAtOrBefore;

constexpr int64_t kT0 = 1700000000;
constexpr int64_t kHour = 3600, kDay = 86400;

bool SamePoint(const HistoryPoint& a, const HistoryPoint& b) {
  return a.lon == b.lon && a.lat == b.lat && a.sog == b.sog && a.cog == b.cog && a.hdg == b.hdg && a.rot == b.rot &&
         a.accuracy == b.accuracy && a.navi_stat == b.navi_stat && a.flag3 == b.flag3 && a.time == b.time;
}

std::string Describe(const HistoryPoint& p) {
  return std::to_string(p.lon) + "," + std::to_string(p.lat) + " at " + std::to_string(p.time);
}

// The position the track gives at `second` is the table's, or both hold none; a message otherwise.
std::string Mismatch(ShipPlaybackTrack& track, const PlaybackTable& table, int64_t second) {
  HistoryPoint got;
  const bool held = track.At(second, &got);
  const auto want = table.find(second);
  if (held != (want != table.end()))
    return "second " + std::to_string(second) + ": " + (held ? "held, the table has none" : "not held");
  if (held && !SamePoint(got, want->second))
    return "second " + std::to_string(second) + ": " + Describe(got) + ", the table " + Describe(want->second);
  return "";
}

struct RealTrack {
  const char* name;
  std::vector<HistoryPoint> points;
};

std::vector<RealTrack> RealTracks() {
  // A ship out of reach of every station for three days: its stretch is stepped for two of them.
  std::vector<HistoryPoint> spells = vt::MakeShipTrack(kT0, 6 * kHour, 11);
  const std::vector<HistoryPoint> later = vt::MakeShipTrack(kT0 + 6 * kHour + 3 * kDay, 6 * kHour, 12);
  spells.insert(spells.end(), later.begin(), later.end());
  return {{"a day of reports every 2 to 10 s", vt::MakeShipTrack(kT0, kDay, 7)},
          {"two spells of reports three days apart", spells}};
}

TEST(ShipPlaybackTrack, PositionsAreThoseOfTheSecondBySecondTable) {
  const Ellipsoid& wgs84 = Wgs84Ellipsoid();
  for (const RealTrack& c : RealTracks()) {
    SCOPED_TRACE(c.name);
    const PlaybackTable table = BuildPlaybackTable(c.points, wgs84);
    ShipPlaybackTrack track;
    track.Load(c.points, c.points.front().time, c.points.back().time, wgs84);
    const int64_t first = TruncateSeconds(c.points.front().time), last = TruncateSeconds(c.points.back().time);

    // As a replay plays it: every second in order.
    size_t mismatches = 0;
    for (int64_t s = first - 3; s <= last + 3; ++s) {
      const std::string m = Mismatch(track, table, s);
      if (!m.empty() && ++mismatches <= 5) ADD_FAILURE() << m;
    }
    EXPECT_EQ(mismatches, 0u);

    // As seeks ask: seconds in no order near the points and now and then anywhere, each stretch
    // begun anew, or taken up again where it was left, or gone back in.
    std::minstd_rand random(5);
    for (int i = 0; i < 3000; ++i) {
      const HistoryPoint& near = c.points[random() % c.points.size()];
      const int64_t s = i % 500 == 0 ? first + int64_t(random() % uint64_t(last - first + 1))
                                     : TruncateSeconds(near.time) + int64_t(random() % 31) - 15;
      const std::string m = Mismatch(track, table, s);
      ASSERT_TRUE(m.empty()) << m;
    }

    // Stepping back to the last second held, as a seek to a second without a position does: in the
    // ship's stop, in its silent hour, beyond two days of a stretch, before the period.
    std::vector<int64_t> asked;
    for (int64_t s = first - 2; s <= last; s += 997) asked.push_back(s);
    std::vector<int64_t> holes;  // the first second of each run of seconds the table holds nothing at
    for (int64_t s = first; s < last; ++s)
      if (table.count(s) && !table.count(s + 1)) holes.push_back(s + 1);
    ASSERT_FALSE(holes.empty());
    for (size_t i = 0; i < holes.size(); i += std::max<size_t>(1, holes.size() / 200))
      asked.push_back(std::min(last, holes[i] + int64_t(random() % 600)));
    for (int64_t s : asked) {
      int64_t want = 0, got = 0;
      HistoryPoint p;
      const bool wanted = TableLatestAtOrBefore(table, s, first, &want);
      ASSERT_EQ(track.LatestAtOrBefore(s, first, &got, &p), wanted) << "second " << s;
      if (!wanted) continue;
      EXPECT_EQ(got, want) << "second " << s;
      EXPECT_TRUE(SamePoint(p, table.at(want))) << "second " << s;
    }
  }
}

}  // namespace
}  // namespace Vantir
