// Past tracks kept coded: every point reads back as appended (x and y within half a centimetre,
// exact where they lie beyond the centimetre range), in any reading order and after refreshes and
// trims, also when only their times and positions are read; and a track of live traffic takes a few
// bytes per point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ais/ship_record.h"

namespace Vantir {
namespace {

constexpr double kHalfCentimetre = 0.005;

bool Codable(double v) { return std::fabs(v) <= 1.1e13; }

// Checks every point of `track` against `expected`, reading in order, backwards and once more in
// order, so that the reading cursor is started, restarted and reused; and its coded bytes, copied
// out, against the points read by index.
void ExpectPoints(const TrackPoints& track, const std::vector<TrackPoint>& expected, const std::string& what) {
  ASSERT_EQ(track.Size(), expected.size()) << what;
  const auto check = [&](size_t i) {
    const TrackPoint got = track[i];
    const TrackPoint& want = expected[i];
    const std::string where = what + " point " + std::to_string(i);
    EXPECT_EQ(got.time, want.time) << where;
    EXPECT_EQ(got.ms, want.ms) << where;
    EXPECT_EQ(got.hdg, want.hdg) << where;
    EXPECT_EQ(got.sog, want.sog) << where;
    EXPECT_EQ(got.cog, want.cog) << where;
    if (Codable(want.x) && Codable(want.y)) {
      EXPECT_NEAR(got.x, want.x, kHalfCentimetre) << where;
      EXPECT_NEAR(got.y, want.y, kHalfCentimetre) << where;
    } else {
      EXPECT_EQ(got.x, want.x) << where;
      EXPECT_EQ(got.y, want.y) << where;
    }
  };
  for (size_t i = 0; i < expected.size(); ++i) check(i);
  for (size_t i = expected.size(); i-- > 0;) check(i);
  for (size_t i = 0; i < expected.size(); ++i) check(i);
  // The coded bytes copied out (after bytes already in the buffer) read back exactly as by index.
  std::vector<uint8_t> copied(3, 0xFF);
  track.CopyCoded(&copied);
  ASSERT_EQ(copied.size(), 3 + track.CodedBytes()) << what;
  size_t read = 0;
  TrackPoints::ForEachCoded(copied.data() + 3, track.CodedBytes(), track.Size(), [&](const TrackPoint& got) {
    ASSERT_LT(read, expected.size()) << what;
    const TrackPoint want = track[read];
    const std::string where = what + " copied point " + std::to_string(read);
    EXPECT_EQ(got.time, want.time) << where;
    EXPECT_EQ(got.ms, want.ms) << where;
    EXPECT_EQ(got.hdg, want.hdg) << where;
    EXPECT_EQ(got.sog, want.sog) << where;
    EXPECT_EQ(got.cog, want.cog) << where;
    EXPECT_EQ(std::memcmp(&got.x, &want.x, sizeof got.x), 0) << where;
    EXPECT_EQ(std::memcmp(&got.y, &want.y, sizeof got.y), 0) << where;
    ++read;
  });
  EXPECT_EQ(read, expected.size()) << what;
  // Read for times and positions alone, they are those of the whole points.
  read = 0;
  TrackPoints::ForEachCodedPosition(copied.data() + 3, track.CodedBytes(), track.Size(),
                                    [&](int64_t time, double x, double y) {
                                      ASSERT_LT(read, expected.size()) << what;
                                      const TrackPoint want = track[read];
                                      const std::string where = what + " position " + std::to_string(read);
                                      EXPECT_EQ(time, want.time) << where;
                                      EXPECT_EQ(std::memcmp(&x, &want.x, sizeof x), 0) << where;
                                      EXPECT_EQ(std::memcmp(&y, &want.y, sizeof y), 0) << where;
                                      ++read;
                                    });
  EXPECT_EQ(read, expected.size()) << what;
  if (!expected.empty()) {
    const TrackPoint back = track.Back(), last = track[expected.size() - 1];
    EXPECT_EQ(back.time, last.time) << what;
    EXPECT_EQ(back.ms, last.ms) << what;
    EXPECT_EQ(back.x, last.x) << what;
    EXPECT_EQ(back.y, last.y) << what;
  }
}

TrackPoints Filled(const std::vector<TrackPoint>& points) {
  TrackPoints track;
  for (const TrackPoint& p : points) track.AppendFull(p.time, p.x, p.y, p.hdg, p.sog, p.cog, p.ms);
  return track;
}

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::string name;
  std::vector<TrackPoint> points;  // every two in a row lie more than 1e-6 m apart
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // A ship in a port lane: steps of 3 and 4 s, milliseconds off the whole second, motion that changes.
  Case lane{"port lane", {}};
  for (int i = 0; i < 60; ++i)
    lane.points.push_back(TrackPoint{1765500000 + i * 7 / 2, 13862000.123 + i * 17.31, 3361000.877 - i * 9.06,
                                     uint16_t(9000 + (i % 3)), uint16_t(5100 + i), uint16_t(8990 - i),
                                     1765500000000 + i * 3500 + (i * 7919) % 1000});
  cases.push_back(lane);
  // Near the pole the projected metres are large and a ship's steps long.
  cases.push_back({"high latitude",
                   {{1765500000, -20037508.34, 31000000.25, 35999, 52576, 35999, 1765500000001},
                    {1765500004, -20037400.01, 31000420.98, 0, 52577, 36000, 1765500004999},
                    {1765500008, 20037508.34, -31000000.25, 35900, 0, 1, 1765500008500}}});
  // Times and milliseconds far apart, backwards, at the ends of their range and unrelated.
  cases.push_back({"times far apart",
                   {{0, 1, 1, 1, 1, 1, 0},
                    {kMax, 2, 2, 65535, 65535, 65535, kMin},
                    {kMin, 3, 3, 0, 0, 0, kMax},
                    {-86400, 4, 4, 1, 1, 1, 123},
                    {4102444800, 5, 5, 2, 2, 2, -999},
                    {4102444801, 6, 6, 2, 2, 2, 4102444801001}}});
  // Positions beyond the centimetre range are kept as they are, and the track goes on after them.
  cases.push_back({"beyond the coded range",
                   {{100, 1e12, -1e12, 0, 0, 0, 0},
                    {101, -1e12, 1e12, 0, 0, 0, 0},
                    {102, 3e13, 5, 0, 0, 0, 0},
                    {103, 7, -kInf, 0, 0, 0, 0},
                    {104, 1.7e308, 1.7e308, 0, 0, 0, 0},
                    {105, 123.456, 654.321, 0, 0, 0, 0},
                    {106, 123.466, 654.331, 0, 0, 0, 0}}});
  return cases;
}

TEST(TrackPointsCodingTest, PointsReadBackAsAppended) {
  for (const Case& c : Cases()) {
    const TrackPoints track = Filled(c.points);
    ExpectPoints(track, c.points, c.name);
    // A copy reads the same, and reading it does not disturb reading the original.
    const TrackPoints copy = track;
    ExpectPoints(copy, c.points, c.name + " (copy)");
    EXPECT_EQ(track[0].time, c.points[0].time);
    EXPECT_EQ(copy[c.points.size() - 1].time, c.points.back().time);
  }
}

TEST(TrackPointsCodingTest, PositionOnlyPointsHaveNoMotionValues) {
  TrackPoints track;
  track.Append(10, 100.25, 200.5);
  track.Append(20, 150.75, 180.125);
  ExpectPoints(track, {{10, 100.25, 200.5, 0, 0, 0, 0}, {20, 150.75, 180.125, 0, 0, 0, 0}}, "position only");
}

TEST(TrackPointsCodingTest, RefreshOfAnUnmovedLastPointKeepsTheRest) {
  for (const Case& c : Cases()) {
    std::vector<TrackPoint> points = c.points;
    TrackPoints track = Filled(points);
    // The last point is met again within 1e-6 m: its time and milliseconds change, nothing else.
    TrackPoint& last = points.back();
    track.AppendFull(last.time + 1000000, last.x + 4e-7, last.y - 4e-7, 1, 2, 3, 42);
    last.time += 1000000;
    last.ms = 42;
    ExpectPoints(track, points, c.name + " refreshed");
    // The position-only form refreshes the time alone.
    track.Append(last.time + 5, last.x, last.y);
    last.time += 5;
    ExpectPoints(track, points, c.name + " refreshed again");
    // Then the track goes on from the refreshed point.
    const TrackPoint next{last.time + 3, 11.5, 12.5, 7, 8, 9, 77};
    points.push_back(next);
    track.AppendFull(next.time, next.x, next.y, next.hdg, next.sog, next.cog, next.ms);
    ExpectPoints(track, points, c.name + " continued");
  }
}

TEST(TrackPointsCodingTest, TrimmingKeepsTheYoungPointsAsAppended) {
  std::vector<TrackPoint> points;
  for (int i = 0; i < 40; ++i)
    points.push_back(TrackPoint{1000 + i * 10, -3500000.5 + i * 61.37, 19500000.25 + i * (i % 5) * 3.3,
                                uint16_t(i), uint16_t(2 * i), uint16_t(3 * i), 1000000 + i * 10017});
  TrackPoints track = Filled(points);
  // Ages 0..390 at now 1390; keep 95 s: the points of times 1300..1390 stay.
  const size_t heldBefore = track.HeldBytes();
  track.TrimByAge(1390, 95);
  ExpectPoints(track, std::vector<TrackPoint>(points.begin() + 30, points.end()), "trimmed");
  EXPECT_LT(track.HeldBytes(), heldBefore / 2);  // the room of the 30 points cut is given back
  // Appending after the trim codes against the new head.
  points.push_back(TrackPoint{1400, 0.01, -0.01, 1, 1, 1, 1400123});
  track.AppendFull(1400, 0.01, -0.01, 1, 1, 1, 1400123);
  ExpectPoints(track, std::vector<TrackPoint>(points.begin() + 30, points.end()), "trimmed and appended");
  // A trim that leaves one point, then one that drops it.
  track.TrimByAge(1400, 5);
  ExpectPoints(track, {points.back()}, "one left");
  track.TrimByAge(1406, 5);
  EXPECT_TRUE(track.Empty());
  EXPECT_EQ(track.HeldBytes(), 0u);
}

// The track of a ship under way in steady state: each new point is followed by a trim of the oldest,
// so the head is cut again and again, with raw positions and long steps passing through the head.
// Every change of a track counts among ChangesSoFar; a cut of its oldest points that leaves some is
// the one change ChangesBesideCutsSoFar leaves out, and the one that leaves the changed track's
// Version and its newest point as they were.
TEST(TrackPointsCodingTest, CutsAreTheChangesThatLeaveTheNewestPoint) {
  TrackPoints track;
  for (int i = 0; i < 5; ++i) track.Append(1000 + 10 * i, 100.5 + i, -20.25 - i);
  TrackPoints copy;
  struct Step {
    const char* name;
    std::function<void()> change;
    bool beside;  // counts beside the cuts
    double newestX;
  };
  const Step steps[] = {
      {"an append", [&] { track.Append(1050, 106.5, -26.25); }, true, 106.5},
      {"the last point met again", [&] { track.Append(1060, 106.5, -26.25); }, true, 106.5},
      {"the oldest two cut", [&] { track.TrimByAge(1060, 45); }, false, 106.5},
      {"a copy", [&] { copy = track; }, true, 106.5},
      {"every point cut", [&] { track.TrimByAge(5000, 45); }, true, 106.5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const uint64_t all = TrackPoints::ChangesSoFar(), beside = TrackPoints::ChangesBesideCutsSoFar();
    const uint32_t shapes[2] = {track.Version(), copy.Version()};
    step.change();
    EXPECT_EQ(TrackPoints::ChangesSoFar() - all, 1u);
    EXPECT_EQ(TrackPoints::ChangesBesideCutsSoFar() - beside, step.beside ? 1u : 0u);
    EXPECT_EQ(track.Version() != shapes[0] || copy.Version() != shapes[1], step.beside);
    if (track.Empty()) continue;
    EXPECT_EQ(track.Back().x, step.newestX);
  }
  EXPECT_EQ(copy.Size(), 4u);
  EXPECT_TRUE(track.Empty());
}

TEST(TrackPointsCodingTest, RollingTrackStaysRightAsItsHeadIsCut) {
  std::vector<TrackPoint> points;
  TrackPoints track;
  size_t head = 0;
  for (int i = 0; i < 300; ++i) {
    const int64_t time = 5000 + i * 4 + 1000 * (i / 50);  // a long step every 50 points
    const bool far = i % 37 == 5 || i % 37 == 6;
    const TrackPoint p{time, far ? 1e15 + i : 13862000.0 + i * 20.17, far ? -2e15 : 3361000.0 - i * 11.03,
                       uint16_t(9000 + i % 3), uint16_t(5000), uint16_t(8990 + i % 2), time * 1000 + (i * 613) % 1000};
    points.push_back(p);
    track.AppendFull(p.time, p.x, p.y, p.hdg, p.sog, p.cog, p.ms);
    // Keep the last 30 points' worth of seconds.
    if (i == 0) continue;
    const int64_t keep = time - points[i >= 29 ? size_t(i - 29) : 0].time;
    track.TrimByAge(time, int32_t(keep));
    while (time - points[head].time > keep) ++head;
    ASSERT_NO_FATAL_FAILURE(ExpectPoints(track, std::vector<TrackPoint>(points.begin() + long(head), points.end()),
                                         "round " + std::to_string(i)));
    EXPECT_GE(track.HeldBytes(), track.CodedBytes());
  }
  EXPECT_LE(track.HeldBytes(), track.CodedBytes() + 4 * 40u);
}

// A trim keeps the points a model of the track keeps: the leading points older than `keep` (or
// later than now) go, whatever happened to the head before. The steps change the oldest point in
// every way a track can: a lone point refreshed in place, a head cut to one point, a track emptied
// and filled again, a copy, a head from the future, times that run backwards.
TEST(TrackPointsCodingTest, TrimsCutWhatAModelCutsWhateverChangedTheHead) {
  struct Step {
    char op;  // 'a' append a point that moved, 'r' report the last point unmoved, 't' trim, 'c' copy
    int64_t time;
    int32_t keep = 0;
  };
  const std::vector<std::pair<std::string, std::vector<Step>>> cases = {
      {"lone point refreshed", {{'a', 100}, {'r', 150}, {'t', 200, 60}, {'t', 211, 60}}},
      {"lone point refreshed, then cut", {{'a', 100}, {'r', 150}, {'t', 211, 60}, {'a', 212}, {'t', 212, 0}}},
      {"head cut to one, then grown",
       {{'a', 100}, {'a', 110}, {'a', 120}, {'t', 125, 6}, {'a', 130}, {'a', 140}, {'t', 145, 20}, {'t', 145, 14}}},
      {"emptied and filled again",
       {{'a', 100}, {'a', 110}, {'t', 300, 10}, {'a', 500}, {'a', 510}, {'t', 512, 12}, {'t', 512, 11}}},
      {"a copy trims as its original",
       {{'a', 100}, {'a', 104}, {'a', 108}, {'t', 110, 7}, {'c', 0}, {'t', 110, 7}, {'t', 115, 7}, {'t', 116, 7}}},
      {"head from the future", {{'a', 300}, {'a', 150}, {'a', 190}, {'t', 200, 100}, {'t', 200, 100}, {'t', 251, 100}}},
      {"times running backwards", {{'a', 190}, {'a', 150}, {'a', 100}, {'t', 195, 50}, {'t', 195, 44}}},
  };
  for (const auto& [name, steps] : cases) {
    TrackPoints track;
    std::vector<TrackPoint> model;
    double x = 13862000.0;
    for (size_t k = 0; k < steps.size(); ++k) {
      const Step& s = steps[k];
      const std::string where = name + ", step " + std::to_string(k);
      if (s.op == 'a') {
        x += 25.5;
        model.push_back(TrackPoint{s.time, x, 3361000.0, 1, 2, 3, s.time * 1000});
        track.AppendFull(s.time, x, 3361000.0, 1, 2, 3, s.time * 1000);
      } else if (s.op == 'r') {
        model.back().time = s.time;
        model.back().ms = s.time * 1000;
        track.AppendFull(s.time, x, 3361000.0, 1, 2, 3, s.time * 1000);
      } else if (s.op == 'c') {
        track = TrackPoints(track);
      } else {
        track.TrimByAge(s.time, s.keep);
        size_t young = 0;
        while (young < model.size() && (model[young].time > s.time || s.time - model[young].time > s.keep)) ++young;
        model.erase(model.begin(), model.begin() + long(young));
        if (s.keep <= 0) model.clear();
      }
      ASSERT_NO_FATAL_FAILURE(ExpectPoints(track, model, where));
    }
  }
}

// Long tracks driven through appends, unmoved reports, trims and copies, against a plain list of
// the points they should hold: every point reads back as the list has it after every step, however
// long the track grew, through trims to one point and to nothing, and the bytes held stay near the
// bytes coded.
TEST(TrackPointsCodingTest, LongTracksHoldWhatAPlainListHolds) {
  struct Schedule {
    std::string name;
    int steps;
    int stepSeconds;
    int32_t keep;     // seconds kept at each trim
    int trimEvery;    // steps between trims
    int unmovedEvery; // every so many steps the ship reports where it was (0: never)
    int gapEvery;     // every so many steps nothing is heard for longer than `keep` (0: never)
    int rawEvery;     // every so many steps a position beyond the centimetre range (0: never)
  };
  const std::vector<Schedule> schedules = {
      {"under way, trimmed at every point", 1500, 4, 360, 1, 0, 0, 0},
      {"one long track cut late", 4000, 2, 6000, 4000, 0, 0, 0},
      {"stopping and going", 1500, 3, 120, 2, 3, 0, 0},
      {"heard in bursts, emptied by trims between them", 1500, 5, 200, 7, 0, 211, 0},
      {"raw positions passing the head", 1000, 4, 100, 1, 0, 0, 13},
  };
  for (const Schedule& s : schedules) {
    TrackPoints track;
    std::vector<TrackPoint> model;
    int64_t time = 1765500000;
    double x = 13862000.0, y = 3361000.0;
    for (int i = 1; i <= s.steps; ++i) {
      const std::string where = s.name + ", step " + std::to_string(i);
      if (s.gapEvery && i % s.gapEvery == 0) {
        // The upkeep cuts the whole track while nothing is heard.
        time += s.keep + 50;
        track.TrimByAge(time, s.keep);
        model.clear();
        ASSERT_TRUE(track.Empty()) << where;
      } else {
        time += s.stepSeconds;
      }
      const bool unmoved = s.unmovedEvery && i % s.unmovedEvery == 0 && !model.empty();
      if (!unmoved) {
        x += 20.37 + std::sin(i * 0.1) * 3.1;
        y -= 11.03 + std::cos(i * 0.07) * 2.3;
      }
      const bool raw = s.rawEvery && i % s.rawEvery == 0;
      const double px = raw ? 2e15 + i : x, py = raw ? -kInf : y;
      const TrackPoint p{time, px, py, uint16_t(9000 + i % 7), uint16_t(5000 + i % 3), uint16_t(8990 + (i / 5) % 4),
                         time * 1000 + (i * 613) % 1000};
      track.AppendFull(p.time, p.x, p.y, p.hdg, p.sog, p.cog, p.ms);
      if (unmoved) {
        model.back().time = p.time;
        model.back().ms = p.ms;
      } else {
        model.push_back(p);
      }
      if (i % s.trimEvery == 0) {
        track.TrimByAge(time, s.keep);
        size_t young = 0;
        while (young < model.size() && time - model[young].time > s.keep) ++young;
        model.erase(model.begin(), model.begin() + long(young));
      }
      if (i % 97 == 0 || i == s.steps || track.Size() <= 2) {
        ASSERT_NO_FATAL_FAILURE(ExpectPoints(track, model, where));
      } else {
        ASSERT_EQ(track.Size(), model.size()) << where;
        EXPECT_EQ(track.Back().time, model.back().time) << where;
      }
      EXPECT_LE(track.HeldBytes(), track.CodedBytes() + 4 * 48 + 64 + 16) << where;
    }
    // A last trim takes the whole track.
    track.TrimByAge(time + s.keep + 1, s.keep);
    EXPECT_TRUE(track.Empty()) << s.name;
    EXPECT_EQ(track.HeldBytes(), 0u) << s.name;
  }
}

TEST(TrackPointsCodingTest, ReadingTwoTracksInTurnReadsEachRight) {
  const std::vector<Case> cases = Cases();
  const TrackPoints a = Filled(cases[0].points), b = Filled(cases[1].points);
  for (size_t i = 0; i < cases[0].points.size(); ++i) {
    EXPECT_EQ(a[i].ms, cases[0].points[i].ms) << i;
    const size_t j = i % cases[1].points.size();
    EXPECT_EQ(b[j].ms, cases[1].points[j].ms) << i;
  }
  // A track changed after it was read is read afresh.
  TrackPoints c = Filled(cases[0].points);
  EXPECT_EQ(c[5].time, cases[0].points[5].time);
  c.TrimByAge(cases[0].points[10].time, 1000000);  // nothing is old enough: unchanged
  c.TrimByAge(cases[0].points[59].time, int32_t(cases[0].points[59].time - cases[0].points[8].time));
  EXPECT_EQ(c[5].time, cases[0].points[13].time);
}

// Each thread reads through its own decoded copy: a change made on another thread is seen by a
// thread that read the track before it.
TEST(TrackPointsCodingTest, ChangesFromAnotherThreadAreSeen) {
  const std::vector<TrackPoint> points = Cases()[0].points;
  TrackPoints track = Filled(std::vector<TrackPoint>(points.begin(), points.begin() + 10));
  EXPECT_EQ(track[9].time, points[9].time);
  std::thread([&] {
    EXPECT_EQ(track[3].ms, points[3].ms);
    track.AppendFull(points[10].time, points[10].x, points[10].y, points[10].hdg, points[10].sog, points[10].cog,
                     points[10].ms);
  }).join();
  ASSERT_EQ(track.Size(), 11u);
  EXPECT_EQ(track[10].time, points[10].time);
  EXPECT_EQ(track[10].ms, points[10].ms);
}

// Track objects come from slabs shared by all threads: made on several threads at once, more than
// a slab's worth each, every track keeps its own points; deleted on another thread, their places
// are taken by the next tracks made, which start empty.
TEST(TrackPointsCodingTest, TracksMadeOnManyThreadsKeepTheirOwnPoints) {
  constexpr int kThreads = 4, kTracks = 1500;
  std::vector<std::vector<std::unique_ptr<TrackPoints>>> made(kThreads);
  const auto make = [&](int thread) {
    for (int i = 0; i < kTracks; ++i) {
      auto track = std::make_unique<TrackPoints>();
      EXPECT_TRUE(track->Empty());
      track->Append(thread, i, -i);
      track->Append(thread + 1, i + 0.5, -i - 0.5);
      made[size_t(thread)].push_back(std::move(track));
    }
  };
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(make, t);
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
      for (int i = 0; i < kTracks; ++i) {
        const TrackPoints& track = *made[size_t(t)][size_t(i)];
        ASSERT_EQ(track.Size(), 2u) << t << " " << i;
        EXPECT_EQ(track[0].time, t);
        EXPECT_EQ(track[0].x, i);
        EXPECT_EQ(track[1].y, -i - 0.5);
      }
    }
    std::thread([&] {
      for (auto& tracks : made) tracks.clear();
    }).join();
  }
}

// A ship of the live picture reports every 3 to 4 s at a steady 6 m/s with small wander: its track
// of six minutes must stay within 10 bytes a point, where it took 40.
TEST(TrackPointsCodingTest, LiveTrafficTakesAFewBytesAPoint) {
  TrackPoints track;
  int64_t time = 1765500000;
  double x = 13862000.0, y = 3361000.0;
  for (int i = 0; i < 100; ++i) {
    const int step = 3 + (i % 2);
    time += step;
    x += step * 5.2 + std::sin(i) * 0.4;
    y += step * 3.1 + std::cos(i) * 0.4;
    track.AppendFull(time, x, y, uint16_t(5900 + i % 4), 6000, uint16_t(5880 + i % 7),
                     time * 1000 + 2000 + (i * 389) % 1000);
  }
  ASSERT_EQ(track.Size(), 100u);
  EXPECT_LE(track.CodedBytes(), 100u * 10);
  EXPECT_LE(track.HeldBytes(), track.CodedBytes() + 4 * 10);
}

}  // namespace
}  // namespace Vantir

