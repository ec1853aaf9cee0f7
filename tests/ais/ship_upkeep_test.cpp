// Target upkeep: ageing with chosen clocks, the focused target's exemption, track trimming, the
// sweeps of compact positions and aids, and the store under concurrent readers, writers and the
// upkeep thread.
#include "ais/ship_upkeep.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

class UpkeepTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    upkeep.SetClocks([this] { return wall.load(); }, [this] { return target.load(); });
  }

  std::atomic<int64_t> wall{1000000};
  std::atomic<int64_t> target{1000000};
  ShipUpkeep upkeep{ShipStore::Instance()};
};

TEST_F(UpkeepTest, ShipsAgeOutUnlessFocused) {
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(1)->pos_time = 1000000 - 1200;  // exactly at the limit: stays
    store.FindOrAddShip(2)->pos_time = 1000000 - 1201;  // one second beyond: goes
    store.FindOrAddShip(3)->pos_time = 1000000 - 5000;  // focused: stays
    store.FindOrAddShip(4);                             // static data only: starts ageing now
    store.SetFocused(3);
  }
  upkeep.RunPass();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    // Ship 4 took ship 2's place when 2 was removed, and the walk still met it there.
    ASSERT_EQ(store.Ships().size(), 3u);
    EXPECT_EQ(store.Ships()[0]->mmsi, 1u);
    EXPECT_EQ(store.Ships()[1]->mmsi, 4u);
    EXPECT_EQ(store.Ships()[2]->mmsi, 3u);
    EXPECT_EQ(store.FindShip(4)->pos_time, 1000000);
  }
  target = 1000000 + 1201;
  upkeep.RunPass();
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindShip(4), nullptr);
  EXPECT_NE(store.FindShip(3), nullptr);
}

TEST_F(UpkeepTest, TracksAreCutAndEmptiedTracksFreed) {
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* a = store.FindOrAddShip(1);
    a->pos_time = 1000000;
    a->track = std::make_unique<TrackPoints>();
    for (int i = 0; i < 10; ++i) a->track->Append(1000000 - 300 + 30 * i, i, 0);  // ages 300..30
    ShipRecord* b = store.FindOrAddShip(2);
    b->pos_time = 1000000;
    b->track = std::make_unique<TrackPoints>();
    b->track->Append(1000000 - 400, 0, 0);
    b->track->Append(1000000 - 390, 1, 0);
  }
  upkeep.RunPass();
  std::lock_guard<std::mutex> lock(store.mutex);
  ASSERT_NE(store.FindShip(1)->track, nullptr);
  EXPECT_EQ(store.FindShip(1)->track->Size(), 6u);  // ages 180, 150, ..., 30
  EXPECT_EQ(store.FindShip(2)->track, nullptr);
}

TEST_F(UpkeepTest, OnePassExpiresEveryStaleTargetAmongManyAndKeepsTheRest) {
  // Stale and fresh targets interleaved, so that removals keep moving records into freed places.
  constexpr int kTargets = 1000;
  auto stale = [](int m) { return m % 3 != 0; };
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    for (int m = 1; m <= kTargets; ++m) {
      store.FindOrAddShip(uint32_t(m))->pos_time = stale(m) ? 1000000 - 2000 : 1000000;
      store.FindOrAddPosition(m)->time = stale(m) ? 1000000 - 2000 : 1000000;
      store.FindOrAddAtoN(m)->time = stale(m) ? 1000000 - 8000 : 1000000;
    }
    store.SetFocused(kTargets - 2);  // stale, but focused: its ship and compact position stay
  }
  upkeep.RunPass();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (int m = 1; m <= kTargets; ++m) {
    const bool keepsShip = !stale(m) || m == kTargets - 2;
    EXPECT_EQ(store.FindShip(uint32_t(m)) != nullptr, keepsShip) << m;
    EXPECT_EQ(store.FindPosition(m) != nullptr, keepsShip) << m;
    EXPECT_EQ(store.FindAtoN(m) != nullptr, !stale(m)) << m;
  }
  const size_t fresh = kTargets / 3;
  ASSERT_EQ(store.Ships().size(), fresh + 1);
  ASSERT_EQ(store.Positions().size(), fresh + 1);
  ASSERT_EQ(store.AtoNs().size(), fresh);
  for (const auto& ship : store.Ships()) EXPECT_EQ(store.FindShip(ship->mmsi), ship.get());
  for (const auto& p : store.Positions()) EXPECT_EQ(store.FindPosition(p->mmsi), p.get());
  for (const auto& a : store.AtoNs()) EXPECT_EQ(store.FindAtoN(a->mmsi), a.get());
}

// The sweep takes ships in groups under one hold of the mutex and reads ahead of the ship it is at:
// among removals that move records into freed places, every track is left as cutting it alone
// leaves it, and every emptied one is freed.
TEST_F(UpkeepTest, OnePassOverManyTrackedShipsCutsEachTrackAsAloneWould) {
  constexpr int64_t kNow = 1000000;
  constexpr int kTargets = 300;
  auto stale = [](uint32_t m) { return m % 7 == 3 || m > kTargets - 4; };  // the last few too
  std::vector<std::unique_ptr<TrackPoints>> alone(kTargets + 1);
  std::vector<size_t> before(kTargets + 1, 0);
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    for (uint32_t m = 1; m <= kTargets; ++m) {
      ShipRecord* ship = store.FindOrAddShip(m);
      ship->pos_time = stale(m) ? kNow - 2000 : kNow;
      if (m % 11 == 0) continue;  // no track
      ship->track = std::make_unique<TrackPoints>();
      // Tracks of 1..40 points, a point every 5..17 s, the newest 0..250 s old: some whole, some
      // cut, some emptied.
      const int points = 1 + int(m * 13 % 40), step = 5 + int(m % 13);
      const int64_t newest = kNow - int64_t(m * 37 % 251);
      for (int i = 0; i < points; ++i) {
        const int64_t time = newest - int64_t(step) * (points - 1 - i);
        ship->track->AppendFull(time, 1000.0 * m + 3.25 * i, -500.0 * m + 1.5 * i * i, uint16_t(i * 100),
                                uint16_t(500 + i), uint16_t(i * 90), time * 1000 + i);
      }
      before[m] = ship->track->Size();
      alone[m] = std::make_unique<TrackPoints>(*ship->track);
      alone[m]->TrimByAge(kNow, 180);
    }
  }
  upkeep.RunPass();
  std::lock_guard<std::mutex> lock(store.mutex);
  int cut = 0, freed = 0;
  for (uint32_t m = 1; m <= kTargets; ++m) {
    const ShipRecord* ship = store.FindShip(m);
    ASSERT_EQ(ship != nullptr, !stale(m)) << m;
    if (stale(m)) continue;
    if (!alone[m] || alone[m]->Empty()) {
      EXPECT_EQ(ship->track, nullptr) << m;
      freed += alone[m] ? 1 : 0;
      continue;
    }
    ASSERT_NE(ship->track, nullptr) << m;
    ASSERT_EQ(ship->track->Size(), alone[m]->Size()) << m;
    if (alone[m]->Size() < before[m]) cut += 1;
    for (size_t i = 0; i < alone[m]->Size(); ++i) {
      const TrackPoint got = (*ship->track)[i], want = (*alone[m])[i];
      EXPECT_EQ(got.time, want.time) << m << " " << i;
      EXPECT_EQ(got.x, want.x) << m << " " << i;
      EXPECT_EQ(got.y, want.y) << m << " " << i;
      EXPECT_EQ(got.ms, want.ms) << m << " " << i;
    }
  }
  // The fixture holds all three kinds of track.
  EXPECT_GT(cut, 20);
  EXPECT_GT(freed, 5);
}

// Passes within one second of the target clock over a store nothing has changed skip the ship sweep:
// whatever changes the store, a track or the settings between two such passes is still acted on at
// the second one, as a full sweep would.
TEST_F(UpkeepTest, PassesInOneSecondActOnEveryChangeInBetween) {
  constexpr int64_t kNow = 1000000;
  const auto track = [](std::initializer_list<int64_t> ages) {
    auto t = std::make_unique<TrackPoints>();
    double x = 0;
    for (int64_t age : ages) t->Append(kNow - age, x += 10, 0);
    return t;
  };
  const auto ship = [&](uint32_t mmsi) { return store.FindShip(mmsi); };
  struct Case {
    const char* name;
    std::function<void()> change;  // made under the store mutex
    std::function<bool()> acted;   // read under the store mutex
  };
  const Case cases[] = {
      {"a ship known from static data only starts ageing",
       [&] { store.FindOrAddShip(3); },
       [&] { return ship(3)->pos_time == kNow; }},
      {"a ship last heard of long ago goes",
       [&] { store.FindOrAddShip(1)->pos_time = kNow - 5000; },
       [&] { return ship(1) == nullptr; }},
      {"a stale ship no longer focused goes",
       [&] { store.SetFocused(int32_t(kNoMmsi)); },
       [&] { return ship(9) == nullptr; }},
      {"a track replaced without the store counting it is cut",
       [&] { ship(2)->track = track({500, 10}); },
       [&] { return ship(2)->track->Size() == 1; }},
      {"a shorter track length cuts the tracks",
       [&] { ShipSettings::Instance().trackRecordTime = 50; },
       [&] { return ship(1)->track == nullptr && ship(2)->track->Size() == 2; }},
      {"a shorter expiry removes ships",
       [&] { ShipSettings::Instance().shipExpiry = 30; },
       [&] { return ship(1) == nullptr && ship(2) != nullptr && ship(9) != nullptr; }},
      {"a ship whose ageing starts is aged at the next pass",
       [&] {
         store.FindOrAddShip(4)->track = track({500, 400});
       },
       [&] { return ship(4)->pos_time == kNow && ship(4)->track == nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::atomic<int> clockReads{0};
    upkeep.SetClocks([&] { return wall.load(); }, [&] { return ++clockReads, kNow; });
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      store.FindOrAddShip(1)->pos_time = kNow - 60;
      ship(1)->track = track({100, 60});
      store.FindOrAddShip(2)->pos_time = kNow;
      ship(2)->track = track({30, 0});
      store.FindOrAddShip(9)->pos_time = kNow - 5000;
      store.SetFocused(9);
    }
    upkeep.RunPass();
    upkeep.RunPass();
    clockReads = 0;
    upkeep.RunPass();
    EXPECT_LT(clockReads.load(), 3) << "a settled store is walked again";
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      c.change();
    }
    upkeep.RunPass();  // a ship whose ageing starts is aged from the pass after
    upkeep.RunPass();
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_TRUE(c.acted());
  }
}

// A feed that changes a ship the sweep has passed, while the sweep runs, leaves the store unsettled:
// the next pass in the same second meets the change.
TEST_F(UpkeepTest, AChangeBehindARunningSweepIsMetByTheNextPass) {
  constexpr int64_t kNow = 1000000;
  int reads = 0;
  bool armed = false;
  // The target clock is read once as the pass begins, then with the store mutex held, once for
  // each hold of it, which takes a few ships at a time (fewer than 20): the third read comes after
  // ship 1 was met.
  constexpr uint32_t kShips = 60;
  upkeep.SetClocks([&] { return wall.load(); },
                   [&] {
                     if (armed && ++reads == 3) store.FindOrAddShip(1)->pos_time = kNow - 5000;
                     return kNow;
                   });
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    for (uint32_t m = 1; m <= kShips; ++m) store.FindOrAddShip(m)->pos_time = kNow;
  }
  upkeep.RunPass();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(kShips + 1)->pos_time = kNow;  // a change: the next pass sweeps
  }
  armed = true;
  upkeep.RunPass();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ASSERT_NE(store.FindShip(1), nullptr);
    EXPECT_EQ(store.FindShip(1)->pos_time, kNow - 5000);
  }
  armed = false;
  upkeep.RunPass();
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindShip(1), nullptr);
  EXPECT_EQ(store.Ships().size(), size_t(kShips));
}

TEST_F(UpkeepTest, CompactPositionsAndAidsHaveTheirOwnSweeps) {
  ReplayClock& replay = TargetReplayClock();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddPosition(1)->time = 1000000 - 1201;
    store.FindOrAddPosition(2)->time = 1000000 - 1201;
    store.FindOrAddAtoN(3)->time = 1000000 - 7201;
    store.FindOrAddAtoN(4)->time = 1000000 - 100;
    store.SetFocused(2);
  }
  (void)replay;
  upkeep.RunPass();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_EQ(store.FindPosition(1), nullptr);
    EXPECT_NE(store.FindPosition(2), nullptr);  // focused
    EXPECT_EQ(store.FindAtoN(3), nullptr);
    EXPECT_NE(store.FindAtoN(4), nullptr);
    store.FindOrAddPosition(5)->time = 1000000 - 1300;
    store.FindOrAddAtoN(6)->time = 1000000 - 8000;
    store.SetFocused(6);  // focus does not keep an aid
  }
  wall += 9;  // within the sweep intervals: nothing swept
  upkeep.RunPass();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_NE(store.FindPosition(5), nullptr);
    EXPECT_NE(store.FindAtoN(6), nullptr);
  }
  wall += 1;  // 10 s: compact positions swept, aids not yet
  upkeep.RunPass();
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_EQ(store.FindPosition(5), nullptr);
    EXPECT_NE(store.FindAtoN(6), nullptr);
  }
  wall += 20;
  upkeep.RunPass();
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindAtoN(6), nullptr);
}

TEST_F(UpkeepTest, ReplayAgesShipsButNotAids) {
  // The default clocks: ships by CurrentTime (the replay second), aids by the wall clock.
  ShipUpkeep real(ShipStore::Instance());
  ReplayClock& replay = TargetReplayClock();
  const int64_t now = CurrentTime();
  replay.second = now + 100000;
  replay.running = true;
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(1)->pos_time = now;
    store.FindOrAddAtoN(2)->time = now;
  }
  real.RunPass();
  replay.running = false;
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindShip(1), nullptr);
  EXPECT_NE(store.FindAtoN(2), nullptr);
}

TEST_F(UpkeepTest, StopJoinsAndEmptiesTheStore) {
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(1)->pos_time = 1000000;
    store.SetFocused(1);
  }
  upkeep.Start();
  upkeep.Start();  // a second start is ignored
  EXPECT_TRUE(upkeep.Running());
  upkeep.Stop();
  EXPECT_FALSE(upkeep.Running());
  EXPECT_EQ(store.SelectedShipId(), int32_t(kNoMmsi));
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_TRUE(store.Ships().empty());
}

// Writers add and move ships, readers walk the lists the way the ship layer does, the upkeep thread
// removes and trims; every access goes through the store mutex. Run under ThreadSanitizer as well.
// The writer goes on past its rounds until every reader has walked the store twice and the upkeep
// has ended two passes while it writes (so at least one whole walk and one whole pass lie within
// the writing), however late a loaded machine runs the readers or the upkeep.
TEST_F(UpkeepTest, ConcurrentWritersReadersAndUpkeep) {
  ShipSettings::Instance().shipExpiry = 2;
  ShipSettings::Instance().trackRecordTime = 3;
  std::atomic<int64_t> clock{1000000};
  upkeep.SetClocks([&] { return clock.load(); }, [&] { return clock.load(); });
  constexpr int kRounds = 400;
  constexpr int kReaders = 2;
  constexpr int kWalksWhileWriting = 2;
  constexpr uint64_t kPassesWhileWriting = 2;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> seen{0};
  std::array<std::atomic<int>, kReaders> walks{};
  const auto everyoneMet = [&](uint64_t passesAtStart) {
    for (const auto& w : walks)
      if (w.load() < kWalksWhileWriting) return false;
    return upkeep.Passes() >= passesAtStart + kPassesWhileWriting;
  };
  upkeep.Start();
  std::thread writer([&] {
    const uint64_t passesAtStart = upkeep.Passes();
    for (int round = 0; round < kRounds || !everyoneMet(passesAtStart); ++round) {
      clock += 1;
      std::lock_guard<std::mutex> lock(store.mutex);
      for (uint32_t m = 1; m <= 50; ++m) {
        ShipRecord* s = store.FindOrAddShip(m + uint32_t(round % 7) * 50);
        s->UpdatePosition(false, clock.load(), 121000000 + int32_t(round % kRounds) * 100,
                          31000000 + int32_t(m) * 1000, projection, 0, 100, 0, 0);
      }
    }
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      while (!stop) {
        uint64_t walked = 0;
        for (size_t i = 0;; ++i) {
          std::lock_guard<std::mutex> lock(store.mutex);
          if (i >= store.Ships().size()) break;
          const ShipRecord& s = *store.Ships()[i];
          if (s.track) walked += s.track->Size();
          walked += s.HasPosition() ? 1 : 0;
        }
        seen += walked;
        // Only a walk that met ships counts: the writer's first round may not have been made yet.
        if (walked > 0) ++walks[size_t(r)];
      }
    });
  }
  writer.join();
  for (auto& t : readers) t.join();
  upkeep.Stop();
  EXPECT_GT(seen.load(), 0u);
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_TRUE(store.Ships().empty());
}

}  // namespace
}  // namespace Vantir
