// The demo history: it reaches back to 15:00 of the day before, in local time, and it is the traffic
// model run again, so the live ships stand exactly where their history says, however unevenly the
// live clock was advanced, and however far a fixed traffic clock runs the model ahead of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_traffic.h"

namespace Vantir::Demo {
namespace {

constexpr uint32_t kSeed = 7;

// Sets the local time zone for the scope (a POSIX rule, so that no zone database is needed).
class LocalZone {
 public:
  explicit LocalZone(const char* rule) : old_(std::getenv("TZ") ? std::getenv("TZ") : "") {
    setenv("TZ", rule, 1);
    tzset();
  }
  ~LocalZone() {
    setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

TEST(DemoHistoryPeriod, StartsAtFifteenHundredOfTheDayBefore) {
  struct Case {
    const char* zone;
    int64_t now;        // Unix seconds
    int64_t afternoon;  // 15:00 local of the day before
    int hours;
  };
  const Case cases[] = {
      {"UTC0", 1772359200, 1772290800, 19},    // 2026-03-01 10:00 after 28 February
      {"UTC0", 1767227400, 1767193200, 10},    // 2026-01-01 00:30 after New Year's Eve
      {"UTC0", 1781567999, 1781449200, 33},    // 2026-06-15 23:59:59, the longest reach
      {"UTC0", 1781535600, 1781449200, 24},    // 2026-06-15 15:00 exactly
      {"CST-8", 1772330400, 1772262000, 19},   // 2026-03-01 10:00 at UTC+8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.now));
    LocalZone zone(c.zone);
    EXPECT_EQ(YesterdayAfternoon(c.now), c.afternoon);
    EXPECT_EQ(HoursSinceYesterdayAfternoon(c.now), c.hours);
  }
}

// Services started again later the same day, from the same history start, show the traffic that ran
// on meanwhile: every ship where the first start's traffic has taken it by then, and the same past.
// A start that is no whole number of steps after the history start takes the part step up to it.
TEST(DemoHistoryRecording, AStartLaterFromTheSameHistoryStartGoesOnWithTheSameTraffic) {
  constexpr int64_t kFirst = 1796896800;  // a whole hour
  constexpr int64_t kStart = kFirst + 5 * 3600 + 1234, kRestart = kStart + 777;
  DemoTraffic running(kSeed), restarted(kSeed);
  DemoHistory before, after;
  before.GenerateFrom(running, kFirst, kStart);
  running.Step(double(kRestart - kStart));
  before.RecordDue(running);
  after.GenerateFrom(restarted, kFirst, kRestart);
  EXPECT_EQ(after.FirstTime(), kFirst);
  EXPECT_EQ(after.LastTime(), kRestart);
  ASSERT_EQ(running.Ships().size(), restarted.Ships().size());
  for (size_t i = 0; i < running.Ships().size(); ++i) {
    const DemoShip& ship = running.Ships()[i];
    SCOPED_TRACE(ship.name);
    const ReportedMotion was = running.Reported(ship), is = restarted.Reported(restarted.Ships()[i]);
    EXPECT_EQ(is.lon, was.lon);
    EXPECT_EQ(is.lat, was.lat);
    EXPECT_EQ(is.cog, was.cog);
    const auto past = after.Track(ship.mmsi, double(kStart - 600), double(kRestart));
    const auto lived = before.Track(ship.mmsi, double(kStart - 600), double(kRestart));
    ASSERT_EQ(past.size(), lived.size());
    ASSERT_FALSE(past.empty());
    for (size_t k = 0; k < past.size(); ++k) {
      EXPECT_EQ(past[k].time, lived[k].time);
      EXPECT_EQ(past[k].lon, lived[k].lon);
      EXPECT_EQ(past[k].lat, lived[k].lat);
    }
  }
}

TEST(DemoHistoryRecording, LiveShipsStandWhereTheHistorySaysHoweverTheClockIsAdvanced) {
  constexpr int64_t kNow = 1796900000;
  DemoTraffic live(kSeed), even(kSeed);
  DemoHistory history;
  history.Generate(live, kNow, 1);
  for (int i = 0; i < 360; ++i) even.Step(DemoTraffic::kStepSeconds);

  // Ten minutes of the live clock in uneven pieces, as its thread advances it (binary fractions,
  // so that they add up to the ten minutes exactly).
  const double pieces[] = {0.25, 0.5, 1.75, 0.125, 4.375, 3.0};
  double advanced = 0;
  for (size_t k = 0; advanced < 600; ++k) {
    const double piece = std::min(pieces[k % std::size(pieces)], 600 - advanced);
    live.Step(piece);
    advanced += piece;
    history.RecordDue(live);
  }
  EXPECT_EQ(history.LastTime(), kNow + 600);
  for (int i = 0; i < 60; ++i) even.Step(DemoTraffic::kStepSeconds);

  for (size_t i = 0; i < live.Ships().size(); ++i) {
    const DemoShip& ship = live.Ships()[i];
    SCOPED_TRACE(ship.name);
    const std::vector<HistoryPoint> track = history.Track(ship.mmsi, double(kNow), double(kNow + 600));
    ASSERT_EQ(track.size(), 61u);
    const ReportedMotion now = live.Reported(ship), model = even.Reported(even.Ships()[i]);
    EXPECT_EQ(track.back().lon, now.lon);
    EXPECT_EQ(track.back().lat, now.lat);
    EXPECT_EQ(track.back().cog, now.cog);
    EXPECT_EQ(track.back().lon, model.lon) << "the same model in even steps";
    EXPECT_EQ(track.back().lat, model.lat);
  }
  // Nothing is served beyond the live clock, nor before the history.
  EXPECT_EQ(history.Track(live.Ships()[0].mmsi, double(kNow + 600), double(kNow + 7200)).size(), 1u);
  EXPECT_TRUE(history.Track(live.Ships()[0].mmsi, double(kNow - 7200), double(kNow - 3601)).empty());
}

// Services whose traffic clock is fixed lay their ships out alike however long a history they
// start with (as the hours since yesterday afternoon make it): every ship where the model run for
// that clock takes it, and the history still ends where the live ships stand. A clock earlier than
// the history's start cannot be reached and the services do not start.
TEST(DemoHistoryRecording, AFixedTrafficClockLaysTheShipsOutAlikeWhateverTheHistorysLength) {
  constexpr int64_t kNow = 1796900000, kClock = 3 * 3600 + 600;
  DemoTraffic model(kSeed);
  model.Step(double(kClock));
  struct Case {
    int64_t start;
    int hours;
  };
  for (const Case c : {Case{kNow, 1}, Case{kNow + 4321, 3}}) {
    SCOPED_TRACE(c.hours);
    DemoServices services(kSeed, c.start, c.hours);
    services.SetTrafficClock(kClock);
    services.ais().Hold(true);  // the live clock stands still while the ships are compared
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    EXPECT_EQ(services.history().FirstTime(), c.start - c.hours * 3600);
    services.ais().WithTraffic([&](DemoTraffic& traffic) {
      EXPECT_EQ(traffic.Clock(), double(kClock));
      ASSERT_EQ(traffic.Ships().size(), model.Ships().size());
      for (size_t i = 0; i < model.Ships().size(); ++i) {
        const DemoShip& ship = traffic.Ships()[i];
        SCOPED_TRACE(ship.name);
        const ReportedMotion is = traffic.Reported(ship), was = model.Reported(model.Ships()[i]);
        EXPECT_EQ(is.lon, was.lon);
        EXPECT_EQ(is.lat, was.lat);
        const std::vector<HistoryPoint> track =
            services.history().Track(ship.mmsi, double(c.start - 60), double(c.start));
        ASSERT_FALSE(track.empty());
        EXPECT_EQ(track.back().lon, is.lon);
        EXPECT_EQ(track.back().lat, is.lat);
      }
    });
    services.Stop();
  }

  DemoServices tooLong(kSeed, kNow, 4);
  tooLong.SetTrafficClock(kClock);
  std::string error;
  EXPECT_FALSE(tooLong.Start(&error));
  EXPECT_FALSE(error.empty());
}

// A recording server keeps a ship's static data with the time it came in: a replay of a past
// period gets each ship's record stamped inside that period (the time the ship was first seen in
// the answer), not at the start of the whole history, where a replayed ship would be taken for
// hours old.
TEST(DemoHistoryStatics, AreStampedInsideThePeriodTheShipWasReplayedIn) {
  constexpr int64_t kNow = 1796900000;
  DemoTraffic traffic(kSeed);
  DemoHistory history;
  history.Generate(traffic, kNow, 3);
  for (const int64_t from : {kNow - 7200, kNow - 600}) {
    SCOPED_TRACE(from);
    const std::vector<ReplayRecord> records = history.Region(-180, -85, 180, 85, double(from), double(from + 60));
    ASSERT_FALSE(records.empty());
    std::map<std::string, double> firstSeen;
    for (const ReplayRecord& r : records) firstSeen.emplace(r.id, r.point.time);
    std::vector<std::string> ids;
    for (const auto& [id, time] : firstSeen) ids.push_back(id);
    const std::vector<ShipStaticRecord> statics = history.Statics(ids);
    ASSERT_EQ(statics.size(), ids.size());
    for (const ShipStaticRecord& s : statics) EXPECT_EQ(s.time, firstSeen[s.id]) << s.id;
  }
  // A ship no replay has held yet carries the last recorded time.
  DemoHistory fresh;
  DemoTraffic other(kSeed);
  fresh.Generate(other, kNow, 3);
  const std::vector<ShipStaticRecord> live = fresh.Statics({std::to_string(other.Ships()[0].mmsi)});
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].time, double(kNow));
}

}  // namespace
}  // namespace Vantir::Demo
