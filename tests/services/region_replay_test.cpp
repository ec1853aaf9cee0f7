// The region replay engine against the services fixture, with an injected step clock: a region
// replay (blocks fetched ahead, statics applied, seek, hold, speed changes, stop from every state),
// a single-ship playback with its interpolated track and following box, and the retries of a
// block whose request failed, at growing pauses and told once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "ais/ship_upkeep.h"
#include "ais/target_clock.h"
#include "services/region_replay.h"
#include "tests/services/services_test_env.h"
#include "tests/support/allocation_meter.h"
#include "tools/fixtures/history_writer.h"

namespace Vantir {
namespace {

namespace vt = ::Vantir::Test;

using vt::FixtureReply;
using vt::FixtureRequest;
using vt::PackedValue;

constexpr int64_t kT0 = 1700000000;
constexpr int kShips = 20;

struct BlockAsked {
  double minLon, minLat, maxLon, maxLat;
  int64_t start, end;
};

BlockAsked Decode(const FixtureRequest& r) {
  PackedValue v;
  BlockAsked b{};
  if (vt::UnpackForTest(r.body, &v) && v.items.size() == 6)
    b = BlockAsked{v.items[0].number, v.items[1].number, v.items[2].number, v.items[3].number,
                   int64_t(v.items[4].number), int64_t(v.items[5].number)};
  return b;
}

class RegionReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env_.Start());
    ShipStore::Instance().Clear();
    {
      std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
      OwnShip::Instance().record.Reset();
    }
    env_.fixture.SetHandler("/replay", [this](const FixtureRequest& r) {
      const BlockAsked b = Decode(r);
      auto records = vt::MakeFleetRecords(kShips, b.start, std::min(b.end, kT0 + 1000));
      for (auto& extra : extraRecords_)
        if (extra.point.time >= b.start && extra.point.time <= b.end) records.push_back(extra);
      FixtureReply reply;
      reply.body = vt::PackReplayReply(0, double(b.start), double(b.end), records);
      return reply;
    });
    AnswerShips(0);
    engine_ = std::make_unique<RegionReplay>();
    engine_->SetStepClock([this] { return clockMs_.load(); });
    engine_->SetSecondCallback([this](int64_t s) {
      std::lock_guard<std::mutex> lock(mutex_);
      seconds_.push_back(s);
    });
    engine_->SetMessageCallback([this](const std::string& m) {
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(m);
    });
    engine_->SetFinishedCallback([this] { ++finished_; });
  }

  void TearDown() override {
    engine_->StopReplay();
    env_.fixture.ReleaseStalls();
    ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); });
    engine_.reset();
    ShipStore::Instance().Clear();
    TargetReplayClock().running.store(false);
  }

  // "/ships" answers a static record for every id asked for: named "SHIP" and the id, with a call
  // sign of nine characters, a length of 150 m and the time `stamp`.
  void AnswerShips(double stamp) {
    env_.fixture.SetHandler("/ships", [stamp](const FixtureRequest& r) {
      PackedValue v;
      std::vector<ShipStaticRecord> out;
      if (vt::UnpackForTest(r.body, &v) && !v.items.empty())
        for (const PackedValue& id : v.items[0].items) {
          ShipStaticRecord s;
          s.id = id.text;
          s.name = "SHIP" + id.text;
          s.callSign = "CALLSIGN9";
          s.length = 1500;
          s.time = stamp;
          out.push_back(s);
        }
      FixtureReply reply;
      reply.body = vt::PackShipsReply(0, out);
      return reply;
    });
  }

  size_t SecondCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seconds_.size();
  }
  int64_t LastSecond() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seconds_.empty() ? -1 : seconds_.back();
  }
  bool SawMessage(const std::string& m) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(messages_.begin(), messages_.end(), m) != messages_.end();
  }
  // Lets the replay clock move on by one step and waits until that step has been applied.
  void Step() {
    const size_t n = SecondCount();
    clockMs_ += engine_->StepMilliseconds();
    engine_->ClockAdvanced();
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return SecondCount() > n; }));
  }
  void WaitForSeconds(size_t n) { ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return SecondCount() >= n; })); }
  // Moves the step clock on by `ms` and waits until the replay thread, waiting to ask again for a
  // missing block, has looked at the clock since.
  void AdvanceRetryClock(int64_t ms) {
    clockMs_ += ms;
    engine_->ClockAdvanced();
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->RetryClockSeen() >= clockMs_.load(); }))
        << "the thread saw " << engine_->RetryClockSeen() << " ms, the clock is at " << clockMs_.load();
  }
  size_t MessageCount(const std::string& m) {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count(messages_.begin(), messages_.end(), m));
  }
  std::vector<BlockAsked> Blocks() {
    std::vector<BlockAsked> out;
    for (const auto& r : env_.fixture.Requests("/replay")) out.push_back(Decode(r));
    return out;
  }
  int32_t ShipLon(uint32_t mmsi) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const ShipRecord* s = ShipStore::Instance().FindShip(mmsi);
    return s ? s->lon : 0;
  }
  std::string ShipName(uint32_t mmsi) {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    const ShipRecord* s = ShipStore::Instance().FindShip(mmsi);
    return s ? s->GetName() : "";
  }

  ServicesTestEnv env_;
  // Claims of requests a test never answers; they go after the engine.
  std::vector<std::shared_ptr<RegionReplay::BlockClaim>> unanswered_;
  std::unique_ptr<RegionReplay> engine_;
  std::atomic<int64_t> clockMs_{0};
  std::mutex mutex_;
  std::vector<int64_t> seconds_;
  std::vector<std::string> messages_;
  std::atomic<int> finished_{0};
  std::vector<ReplayRecord> extraRecords_;
};

TEST_F(RegionReplayTest, PlaysARegionFetchingBlocksAhead) {
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 60), ReplayArea{121, 31, 122, 32});
  EXPECT_TRUE(SawMessage(kReplayLoading));
  engine_->StartReplay();
  EXPECT_FALSE(engine_->IsReplayStopped());
  WaitForSeconds(1);
  EXPECT_EQ(LastSecond(), kT0);
  EXPECT_EQ(CurrentTime(), kT0);
  EXPECT_EQ(ShipLon(412000000), 121000000);
  ASSERT_EQ(Blocks().size(), 1u);
  EXPECT_EQ(Blocks()[0].start, kT0);
  EXPECT_EQ(Blocks()[0].end, kT0 + 10);
  EXPECT_EQ(Blocks()[0].maxLon, 122);

  // The next block is asked for once the clock is more than half a block past the last one.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(Blocks().size(), 1u);
  Step();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().size() == 2; }));
  EXPECT_EQ(Blocks()[1].start, kT0 + 10);
  EXPECT_EQ(LastSecond(), kT0 + 6);
  EXPECT_EQ(ShipLon(412000000), 121000060);

  // Static data from "/ships": names arrive, the call sign is cut to 7 characters.
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->HasStatic("412000003"); }));
  EXPECT_FALSE(engine_->HasStatic("2147483647"));  // no followed ship: not asked for
  Step();
  EXPECT_EQ(ShipName(412000003), "SHIP412000003");
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    EXPECT_STREQ(ShipStore::Instance().FindShip(412000003)->call_sign, "CALLSIG");
  }
  for (const auto& r : env_.fixture.Requests("/ships")) EXPECT_EQ(r.body.find("2147483647"), std::string::npos);
}

// A static record tells when a ship was heard of, not where it is. However it is stamped (long
// before the period, as a history keeping one record per ship from its first day may have it;
// inside the period; after the second replayed), a replayed ship keeps the time of its latest
// position when the record is applied, and the upkeep, ageing ships by the replay clock, keeps it
// pass after pass.
TEST_F(RegionReplayTest, StaticDataNeverMakesAReplayedShipOlder) {
  struct Case {
    const char* name;
    int64_t stamp;
  };
  const Case cases[] = {
      {"stamped eighteen hours before the period", kT0 - 18 * 3600},
      {"stamped inside the period", kT0 + 3},
      {"stamped after the second replayed", kT0 + 100000},
  };
  ShipUpkeep upkeep(ShipStore::Instance());  // ages ships by CurrentTime, the replay second
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerShips(double(c.stamp));
    engine_->SetReplayPeriod(double(kT0), double(kT0 + 60), ReplayArea{121, 31, 122, 32});
    engine_->StartReplay();
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->HasStatic(std::to_string(412000000 + kShips - 1)); }));
    // The step that applies the static records to the unnamed ships, then the upkeep, while the
    // replay clock stands on that second.
    Step();
    const int64_t second = LastSecond();
    for (int pass = 0; pass < 3; ++pass) upkeep.RunPass();
    {
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      EXPECT_EQ(ShipStore::Instance().Ships().size(), size_t(kShips));
      for (int i = 0; i < kShips; ++i) {
        const ShipRecord* ship = ShipStore::Instance().FindShip(uint32_t(412000000 + i));
        ASSERT_NE(ship, nullptr) << "ship " << i << " was dropped as old";
        EXPECT_EQ(ship->GetName(), "SHIP" + std::to_string(412000000 + i));
        EXPECT_EQ(ship->pos_time, second) << "ship " << i;
      }
    }
    engine_->StopReplay();
    ShipStore::Instance().Clear();
  }
}

TEST_F(RegionReplayTest, SeekHoldAndSpeed) {
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 100), ReplayArea{121, 31, 122, 32});
  engine_->StartReplay();
  WaitForSeconds(1);

  engine_->SeekReplay(50);
  EXPECT_EQ(engine_->CurrentSecond(), kT0 + 50);
  EXPECT_TRUE(SawMessage(kReplayBuffering));
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return !Blocks().empty() && Blocks().back().start == kT0 + 50; }));
  // The step under way ends; the next applied second is the one sought.
  Step();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return LastSecond() == kT0 + 50; }));

  // Held: the clock does not move whatever the pause clock does or whichever blocks arrive.
  engine_->HoldReplay(true);
  const size_t before = SecondCount();
  clockMs_ += 10000;
  engine_->ClockAdvanced();
  engine_->SeekReplay(60);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().back().start == kT0 + 60; }));
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(SecondCount(), before);
  engine_->HoldReplay(false);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return LastSecond() == kT0 + 60; }));
  EXPECT_EQ(SecondCount(), before + 1);  // nothing was skipped or applied twice

  // A speed change asks for a block of the new length at the current second.
  engine_->SetReplaySpeed(8);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().back().end - Blocks().back().start == 80; }));
  EXPECT_EQ(engine_->StepMilliseconds(), 125);
}

TEST(RegionReplaySpeed, ClampedBlockLengthAndStep) {
  RegionReplay engine;
  struct Case {
    float speed;
    float expected;
    int64_t block;
    int ms;
  };
  const Case cases[] = {{1, 1, 10, 1000},     {8, 8, 80, 125},    {64, 64, 640, 15},  {100, 64, 640, 15},
                        {0.5f, 0.5f, 1, 2000}, {0, 0.5f, 1, 2000}, {-3, 0.5f, 1, 2000}, {NAN, 0.5f, 1, 2000}};
  for (const Case& c : cases) {
    engine.SetReplaySpeed(c.speed);
    EXPECT_EQ(engine.Speed(), c.expected) << c.speed;
    EXPECT_EQ(engine.BlockLength(), c.block) << c.speed;
    EXPECT_EQ(engine.StepMilliseconds(), c.ms) << c.speed;
  }
}

TEST_F(RegionReplayTest, StopsFromEveryState) {
  // Never started.
  engine_->StopReplay();
  EXPECT_TRUE(engine_->IsReplayStopped());

  // Waiting for a block that stalls.
  env_.fixture.SetFault("/replay", vt::ServiceFault::Stall);
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 5), ReplayArea{121, 31, 122, 32});
  engine_->StartReplay();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return env_.fixture.StalledCount("/replay") == 1; }));
  engine_->StopReplay();
  EXPECT_TRUE(engine_->IsReplayStopped());
  EXPECT_FALSE(TargetReplayClock().running.load());
  env_.fixture.SetFault("/replay", vt::ServiceFault::None);
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));

  // Playing, in the pause between two steps; the loaded blocks stay, so a new start plays at once
  // from the start second.
  engine_->StartReplay();
  engine_->HoldReplay(false);
  WaitForSeconds(1);
  Step();
  engine_->StopReplay();
  EXPECT_EQ(engine_->CurrentSecond(), kT0);
  const size_t n = SecondCount();
  engine_->StartReplay();
  engine_->HoldReplay(false);
  WaitForSeconds(n + 1);
  EXPECT_EQ(LastSecond(), kT0);

  // Finished: the end second itself is applied, then the finished callback comes once.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(LastSecond(), kT0 + 5);
  clockMs_ += 1000;
  engine_->ClockAdvanced();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return finished_ == 1; }));
  EXPECT_TRUE(engine_->IsReplayStopped());
  engine_->HoldReplay(false);  // a wake after the end does not report the end again
  engine_->StopReplay();
  EXPECT_EQ(finished_.load(), 1);

  // Stopped by its own finished callback, on the replay thread: no deadlock, and it starts again.
  std::atomic<int> stops{0};
  engine_->SetFinishedCallback([&] {
    engine_->StopReplay();
    ++stops;
  });
  engine_->SeekReplay(100);
  const size_t before = SecondCount();
  engine_->StartReplay();
  engine_->HoldReplay(false);
  WaitForSeconds(before + 1);
  clockMs_ += 1000;
  engine_->ClockAdvanced();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return stops == 1; }));
  EXPECT_TRUE(engine_->IsReplayStopped());
  engine_->SetFinishedCallback(nullptr);
  engine_->SeekReplay(0);
  engine_->StartReplay();
  engine_->HoldReplay(false);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return LastSecond() == kT0; }));
}

TEST_F(RegionReplayTest, FailedBlockIsAskedAgain) {
  env_.fixture.SetFault("/replay", vt::ServiceFault::Reset);
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 30), ReplayArea{121, 31, 122, 32});
  engine_->StartReplay();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().size() >= 1 && TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(SecondCount(), 0u);
  EXPECT_EQ(MessageCount(kReplayFetchFailed), 1u);
  env_.fixture.SetFault("/replay", vt::ServiceFault::None);
  // The thread waits on the missing second and, after its pause, asks for the block again.
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->RetryClockSeen() >= 0; }));
  AdvanceRetryClock(kFirstRetryMs);
  WaitForSeconds(1);
  EXPECT_EQ(LastSecond(), kT0);
  EXPECT_GE(Blocks().size(), 2u);
  EXPECT_EQ(Blocks().back().start, kT0);

  // A reply that cannot be read is treated the same way.
  env_.fixture.SetFault("/replay", vt::ServiceFault::DamagedBody);
  // Counted before the seek: its request may reach the fixture before the next line runs.
  const size_t asked = Blocks().size();
  engine_->SeekReplay(50);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().size() > asked && TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(MessageCount(kReplayFetchFailed), 2u);  // a new outage, told again
  env_.fixture.SetFault("/replay", vt::ServiceFault::None);
  Step();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] {
    if (LastSecond() == kT0 + 15) return true;  // half of 30 s
    clockMs_ += 100;
    engine_->ClockAdvanced();
    return false;
  }));
}

// A block longer than any real one fails as a block that never came: its records are not taken.
TEST_F(RegionReplayTest, ABlockLongerThanAnyRealOneIsAFailedFetch) {
  env_.fixture.SetHandler("/replay", [](const FixtureRequest& r) {
    const BlockAsked b = Decode(r);
    FixtureReply reply;
    reply.body = vt::PackReplayReply(0, double(b.start), double(b.end), vt::MakeFleetRecords(kShips, b.start, b.end));
    reply.body.append(ReplayReplyLimit() + 1 - reply.body.size(), '\0');  // bytes no reader looks at
    return reply;
  });
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 30), ReplayArea{121, 31, 122, 32});
  engine_->StartReplay();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().size() >= 1 && TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(SecondCount(), 0u);
  EXPECT_EQ(MessageCount(kReplayFetchFailed), 1u);
}

// A block request that ends without settling its block gives the block back: the replay, waiting
// at the block's first second, asks for it again after its first pause and plays it when it comes.
class UnansweredBlockTest : public RegionReplayTest {
 protected:
  // Plays a period whose first block request ends unanswered: its task's finish throws (a reply
  // handler that failed half way), or the task is dropped before it finishes (`drop`).
  void PlayWithFirstRequestEnding(bool drop) {
    std::vector<std::pair<int64_t, int64_t>> asked;  // user-interface and replay threads, under mutex_
    engine_->SetBlockRequester([&](const ReplayArea&, int64_t start, int64_t end,
                                   std::shared_ptr<RegionReplay::BlockClaim> claim) {
      bool first = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        first = asked.empty();
        asked.emplace_back(start, end);
      }
      auto* task = new TaskBase;
      if (first && drop) {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        task->SetCancelRequest([cancelled] { *cancelled = true; });
        task->SetCancelledTest([cancelled] { return cancelled->load(); });
      }
      task->SetFinish([this, start, end, first, claim] {
        if (first) throw std::runtime_error("a reply its handler could not take");
        engine_->StoreReplayBlock(double(start), double(end), vt::MakeFleetRecords(kShips, start, end));
      });
      TaskManager::Instance().Post(task);
      if (first && drop) TaskManager::Instance().CancelAll();
    });
    const auto askedCount = [&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return asked.size();
    };
    engine_->SetReplayPeriod(double(kT0), double(kT0 + 60), ReplayArea{121, 31, 122, 32});
    engine_->StartReplay();
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
    ASSERT_EQ(askedCount(), 1u);
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->RetryClockSeen() >= 0; }))
        << "the replay does not wait to ask again";
    AdvanceRetryClock(kFirstRetryMs);
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return askedCount() >= 2; }));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      EXPECT_EQ(asked[1], asked[0]) << "the same block, asked for again";
    }
    WaitForSeconds(1);
    EXPECT_EQ(LastSecond(), kT0);
    EXPECT_EQ(ShipLon(412000000), 121000000);
    engine_->StopReplay();
    engine_->SetBlockRequester(nullptr);
  }
};

TEST_F(UnansweredBlockTest, ReplyHandlerThrows) { PlayWithFirstRequestEnding(false); }
TEST_F(UnansweredBlockTest, TaskDroppedUnfinished) { PlayWithFirstRequestEnding(true); }

// With the history service down the missing block is asked for again after 1, 2, 4, 8 and 16 s
// and then every 30 s of the step clock, and the operator is told once; a block that arrives
// resumes the replay at once and ends the outage: the pause starts again from 1 s.
TEST_F(RegionReplayTest, AMissingBlockIsAskedForAgainAtGrowingBoundedIntervals) {
  std::mutex askedMutex;
  std::vector<int64_t> askedAt;  // the step clock as the replay thread saw it at each request
  engine_->SetBlockRequester([&](const ReplayArea&, int64_t start, int64_t end, std::shared_ptr<RegionReplay::BlockClaim>) {
    const int64_t seen = engine_->RetryClockSeen();
    engine_->OnReplayFailed(double(start), double(end));  // no connection
    // Counted once the failure is handled: a request the test has counted is over.
    std::lock_guard<std::mutex> lock(askedMutex);
    askedAt.push_back(seen);
  });
  auto asked = [&] {
    std::lock_guard<std::mutex> lock(askedMutex);
    return askedAt;
  };
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 600), ReplayArea{121, 31, 122, 32});
  engine_->StartReplay();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->RetryClockSeen() >= 0; }));
  const size_t atStart = asked().size();  // the period's request and the thread's first look
  for (int step = 0; step < 2 * 121; ++step) AdvanceRetryClock(500);
  // The thread has seen the last move of the clock; its request at that moment may still be under
  // way.
  const std::vector<int64_t> expected{1000, 3000, 7000, 15000, 31000, 61000, 91000, 121000};
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return asked().size() >= atStart + expected.size(); }))
      << asked().size() - atStart << " requests";

  const std::vector<int64_t> all = asked();
  const std::vector<int64_t> retries(all.begin() + std::ptrdiff_t(atStart), all.end());
  EXPECT_EQ(retries, expected);
  EXPECT_EQ(engine_->RetryDelayMs(), kMaxRetryMs);
  EXPECT_EQ(MessageCount(kReplayFetchFailed), 1u);
  EXPECT_EQ(SecondCount(), 0u);

  // The block comes while the thread waits out a 30 s pause: it steps at once, the clock unmoved.
  engine_->StoreReplayBlock(double(kT0), double(kT0 + 10), vt::MakeFleetRecords(3, kT0, kT0 + 10));
  WaitForSeconds(1);
  EXPECT_EQ(LastSecond(), kT0);
  EXPECT_EQ(engine_->RetryDelayMs(), kFirstRetryMs);

  // The next outage is told again, but only once the replay needs the failed block: a block
  // fetched ahead may still come in time.
  engine_->OnReplayFailed(double(kT0 + 300), double(kT0 + 310));
  EXPECT_EQ(MessageCount(kReplayFetchFailed), 1u);
  const int64_t now = engine_->CurrentSecond();
  engine_->OnReplayFailed(double(now), double(now + 10));
  EXPECT_EQ(MessageCount(kReplayFetchFailed), 2u);
}

// A single-ship playback at a second its track does not hold asks for the track's bounds, here
// 4 degrees wide: "查询区域太大" is said once, not at every attempt, and nothing is requested.
TEST_F(RegionReplayTest, ATooLargeAreaIsToldOnce) {
  std::atomic<int> requests{0};
  engine_->SetBlockRequester([&](const ReplayArea&, int64_t, int64_t, std::shared_ptr<RegionReplay::BlockClaim> claim) {
    ++requests;
    std::lock_guard<std::mutex> lock(mutex_);
    unanswered_.push_back(std::move(claim));  // never answered
  });
  std::vector<HistoryPoint> track(2);
  track[0].lon = 120000000;
  track[0].lat = 31000000;
  track[0].time = double(kT0 + 100);
  track[1] = track[0];
  track[1].lon = 124000000;
  track[1].time = double(kT0 + 200);
  engine_->LoadShipPlayback(412000001, double(kT0), double(kT0 + 600), track);
  EXPECT_EQ(requests.load(), 1);  // the box around the track's first point
  engine_->StartReplay();
  engine_->RefreshReplayStep();  // the clock stands at the period's start, before the track
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->RetryClockSeen() >= 0; }));
  for (int step = 0; step < 2 * 121; ++step) AdvanceRetryClock(500);
  EXPECT_EQ(MessageCount(kReplayAreaTooLarge), 1u);
  EXPECT_EQ(requests.load(), 1);
  EXPECT_EQ(engine_->RetryDelayMs(), kMaxRetryMs);

  // A new track is a new start: the next attempt tells it again.
  engine_->LoadShipPlayback(412000001, double(kT0), double(kT0 + 600), track);
  AdvanceRetryClock(kMaxRetryMs);
  EXPECT_EQ(MessageCount(kReplayAreaTooLarge), 2u);
}

TEST_F(RegionReplayTest, SingleShipPlaybackFollowsItsTrack) {
  const int32_t followed = 412000001;  // also in the region data: those records are ignored
  std::vector<HistoryPoint> track(3);
  track[0].lon = 121800000;
  track[0].lat = 31200000;
  track[0].time = double(kT0 + 10);
  track[1].lon = 121810000;
  track[1].lat = 31200000;
  track[1].time = double(kT0 + 40);
  track[2] = track[1];  // the same place later: no interpolation
  track[2].time = double(kT0 + 50);
  std::atomic<int> positions{0};
  engine_->SetPositionCallback([&](double, double) { ++positions; });
  extraRecords_.push_back(ReplayRecord{"ABC", track[0]});  // an id that is not an MMSI
  extraRecords_.back().point.time = double(kT0 + 10);

  engine_->LoadShipPlayback(followed, double(kT0), double(kT0 + 100), track);
  EXPECT_TRUE(engine_->SingleShipMode());
  size_t held = 0;
  for (int64_t s = kT0; s <= kT0 + 100; ++s) {
    HistoryPoint p;
    held += engine_->TrackPositionAt(s, &p);
  }
  EXPECT_EQ(held, 29u + 2u + 1u);
  EXPECT_EQ(engine_->CurrentSecond(), kT0);
  EXPECT_EQ(engine_->FetchPosition(), kT0 + 10);
  EXPECT_EQ(positions.load(), 1);
  const ReplayArea area = engine_->Area();
  EXPECT_NEAR(area.minLon, 121.75, 1e-9);
  EXPECT_NEAR(area.maxLon, 121.86, 1e-9);
  // The first block is asked for around the ship: whole degrees 121 and 31, plus and minus 1.5.
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().size() == 1; }));
  EXPECT_EQ(Blocks()[0].minLon, 119.5);
  EXPECT_EQ(Blocks()[0].maxLat, 32.5);
  EXPECT_EQ(Blocks()[0].start, kT0 + 10);
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    EXPECT_EQ(OwnShip::Instance().record.lon, 121800000);
  }

  // Halfway between the two points the own ship stands halfway.
  engine_->SeekReplay(25);
  EXPECT_EQ(engine_->CurrentSecond(), kT0 + 25);
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    EXPECT_NEAR(OwnShip::Instance().record.lon, 121805000, 2);
  }
  // Between two points at one place the ship stays at the earlier one.
  engine_->SeekReplay(45);
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    EXPECT_EQ(OwnShip::Instance().record.lon, 121810000);
  }
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_NE(env_.fixture.Requests("/ships").front().body.find(std::to_string(followed)), std::string::npos);
  for (const auto& r : env_.fixture.Requests("/ships")) EXPECT_EQ(r.body.find("ABC"), std::string::npos);

  // Play a few seconds from 45: region ships move, the followed ship's region records do not count.
  engine_->StartReplay();
  engine_->HoldReplay(false);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return LastSecond() == kT0 + 45; }));
  EXPECT_EQ(ShipLon(412000000), 121000000 + 450);
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    EXPECT_EQ(ShipStore::Instance().FindShip(uint32_t(followed)), nullptr);
    EXPECT_EQ(ShipStore::Instance().FindShip(0), nullptr);
  }

  // A region period afterwards follows no ship any more.
  engine_->StopReplay();
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 20), ReplayArea{121, 31, 122, 32});
  EXPECT_EQ(engine_->FollowedShipId(), kNoFollowedShip);
  EXPECT_FALSE(engine_->HasShipTrack());
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().back().start == kT0 && Blocks().back().maxLon == 122; }));
}

// A track reply of a few points days apart, or of many points, costs what its points cost and the
// one stretch between two of them that the replay stands in: a few megabytes at most, from loading
// it to seeking through it, whatever seconds it spans. Points outside the period asked for are left
// out.
TEST_F(RegionReplayTest, ATrackHoldsItsPointsNotTheSecondsBetweenThem) {
  if (!TestSupport::AllocationMeter::Available()) GTEST_SKIP() << "allocations are not counted in this build";
  constexpr int64_t kDay = 86400;
  constexpr size_t kFewMegabytes = size_t{6} << 20;
  std::vector<HistoryPoint> backAndForth = vt::MakePointsApart(kT0, 40, 2 * kDay);
  for (size_t i = 0; i < backAndForth.size(); ++i) backAndForth[i].time = double(kT0 + int64_t(i % 2) * 2 * kDay);
  struct Case {
    const char* name;
    std::vector<HistoryPoint> track;
    int64_t start, end;
  };
  const Case cases[] = {
      {"12 points two days apart (189 bytes)", vt::MakePointsApart(kT0, 12, 2 * kDay), kT0, kT0 + 22 * kDay},
      {"66 points two days apart (1 KB)", vt::MakePointsApart(kT0, 66, 2 * kDay), kT0, kT0 + 130 * kDay},
      {"40 points back and forth over two days", backAndForth, kT0, kT0 + 2 * kDay},
      {"4,500 points in a week", vt::MakePointsApart(kT0, 4500, 134), kT0, kT0 + 7 * kDay},
      {"4,500 points two days apart, an hour asked for", vt::MakePointsApart(kT0, 4500, 2 * kDay), kT0, kT0 + 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::AllocationMeter meter;
    engine_->LoadShipPlayback(412000001, double(c.start), double(c.end), c.track);
    // Seeks to the start, into the middle of a stretch, and to the end of the period.
    for (int64_t s : {c.start, c.start + (c.end - c.start) / 2 + 7, c.end}) engine_->ApplySecondNow(s);
    ASSERT_LE(meter.PeakBytes(), kFewMegabytes);
  }
  // The hour asked for holds one point: the area asked for is the box around it alone.
  const ReplayArea area = engine_->Area();
  EXPECT_NEAR(area.maxLon - area.minLon, 0.1, 1e-9);
}

// A track with points stamped far outside the period (damaged time stamps): they are not played,
// so neither the area nor the first block asked for follows them.
TEST_F(RegionReplayTest, OnlyThePointsOfThePeriodArePlayed) {
  const auto point = [](int32_t lon, int32_t lat, int64_t time) {
    HistoryPoint p;
    p.lon = lon;
    p.lat = lat;
    p.time = double(time);
    return p;
  };
  const std::vector<HistoryPoint> track = {
      point(125000000, 35000000, kT0 - 180 * 86400),  // half a year before the period
      point(121800000, 31200000, kT0 + 10), point(121810000, 31200000, kT0 + 40),
      point(118000000, 28000000, kT0 + 1000000),  // a million seconds after it
  };
  engine_->LoadShipPlayback(412000001, double(kT0), double(kT0 + 100), track);
  EXPECT_EQ(engine_->FetchPosition(), kT0 + 10);
  const ReplayArea area = engine_->Area();
  EXPECT_NEAR(area.minLon, 121.75, 1e-9);
  EXPECT_NEAR(area.maxLon, 121.86, 1e-9);
  EXPECT_NEAR(area.minLat, 31.15, 1e-9);
  EXPECT_NEAR(area.maxLat, 31.25, 1e-9);
  HistoryPoint p;
  EXPECT_FALSE(engine_->TrackPositionAt(kT0 + 1000000, &p));
  EXPECT_FALSE(engine_->TrackPositionAt(kT0 - 180 * 86400, &p));
  // Past the last point of the period the ship stays where that point put it.
  engine_->ApplySecondNow(kT0 + 100);
  EXPECT_EQ(engine_->FollowedPosition().first, 121.81);
}

// A "/replay" reply for a block whose records also hold other ships stamped around a second a
// million seconds later: those records are dropped and their ships not asked about, and when the
// replay reaches that second it asks for its traffic.
TEST_F(RegionReplayTest, RecordsOfSecondsOutsideTheBlockAreDropped) {
  constexpr int64_t kEnd = kT0 + 1000000;
  env_.fixture.SetHandler("/replay", [](const FixtureRequest& r) {
    const BlockAsked b = Decode(r);
    std::vector<ReplayRecord> records = vt::MakeFleetRecords(3, b.start, b.end);
    if (b.start < kEnd - 20)
      for (ReplayRecord later : vt::MakeFleetRecords(5, kEnd - 20, kEnd + 20)) {
        later.id = "413" + later.id.substr(3);
        records.push_back(later);
      }
    FixtureReply reply;
    reply.body = vt::PackReplayReply(0, double(b.start), double(b.end), records);
    return reply;
  });
  engine_->SetReplayPeriod(double(kT0), double(kEnd), ReplayArea{121, 31, 122, 32});
  ASSERT_TRUE(ServicesTestEnv::PumpUntil(
      [&] { return !env_.fixture.Requests("/ships").empty() && TaskManager::Instance().IsIdle(); }));
  EXPECT_TRUE(engine_->IsSecondCached(kT0 + 5));
  for (int64_t s = kEnd - 20; s <= kEnd + 20; ++s) EXPECT_FALSE(engine_->IsSecondCached(s)) << s;
  for (const auto& r : env_.fixture.Requests("/ships")) EXPECT_EQ(r.body.find("413000000"), std::string::npos);

  const size_t asked = Blocks().size();
  engine_->SeekReplay(100);
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  ASSERT_EQ(Blocks().size(), asked + 1);
  EXPECT_EQ(Blocks().back().start, kEnd);
}

// A "/ships" reply with records of ships it was not asked about: only those of the ships asked
// about are kept.
TEST_F(RegionReplayTest, StaticRecordsOfShipsNotAskedAboutAreDropped) {
  env_.fixture.SetHandler("/ships", [](const FixtureRequest& r) {
    PackedValue v;
    std::vector<ShipStaticRecord> out;
    if (vt::UnpackForTest(r.body, &v) && !v.items.empty())
      for (size_t i = 0; i < v.items[0].items.size(); ++i) {
        ShipStaticRecord s;
        // Every other record names a ship that was not asked about.
        s.id = i % 2 == 0 ? v.items[0].items[i].text : std::to_string(999000000 + i);
        s.name = "SHIP" + s.id;
        out.push_back(s);
      }
    FixtureReply reply;
    reply.body = vt::PackShipsReply(0, out);
    return reply;
  });
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 60), ReplayArea{121, 31, 122, 32});
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return engine_->HasStatic("412000000"); }));
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  for (int i = 0; i < kShips; ++i) {
    EXPECT_EQ(engine_->HasStatic(std::to_string(412000000 + i)), i % 2 == 0) << i;
    EXPECT_FALSE(engine_->HasStatic(std::to_string(999000000 + i))) << i;
  }
}

TEST_F(RegionReplayTest, EmptyTrackAndTooLargeArea) {
  engine_->LoadShipPlayback(7, double(kT0), double(kT0 + 60), {});
  EXPECT_TRUE(SawMessage(kReplayNoData));
  EXPECT_FALSE(engine_->SingleShipMode());

  engine_->SetReplayPeriod(double(kT0), double(kT0 + 60), ReplayArea{120, 30, 123.0001, 31});
  EXPECT_TRUE(SawMessage(kReplayAreaTooLarge));
  engine_->SetReplayPeriod(double(kT0), double(kT0 + 60), ReplayArea{120, 30, 123, 33});
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return Blocks().size() == 1; }));
}

TEST(ShipIdText, OnlyDecimalMmsis) {
  int32_t id = 0;
  EXPECT_TRUE(ParseShipIdText("412000001", &id));
  EXPECT_EQ(id, 412000001);
  for (const char* bad : {"", "ABC", "12a", "-5", "0", "2147483647", "99999999999", " 1"})
    EXPECT_FALSE(ParseShipIdText(bad, &id)) << bad;
}

}  // namespace
}  // namespace Vantir
