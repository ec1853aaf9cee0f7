// The render-thread hand-off: changes run while a real thread standing in for the render thread is
// parked at its checkpoint, or at once when no render thread runs.
#include "foundation/render_handoff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/render_stand_in.h"

namespace Vantir {
namespace {

using TestSupport::RenderThreadStandIn;

int PauseState() { return TestSupport::RenderPauseState(); }

class RenderHandoffTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetRenderInvalidateHook({});
    RenderSignals& sig = GetRenderSignals();
    sig.renderMode.store(0);
    sig.stopRequested.store(false);
    sig.wakeRequested.store(false);
    ReleaseRenderPause();
    GetPendingRefresh().flag.store(0);
  }
};

TEST_F(RenderHandoffTest, WithoutRenderThreadStepsRunAtOnceInOrder) {
  std::vector<std::string> steps;
  SetRenderInvalidateHook([&] { steps.push_back("invalidate"); });
  GetPendingRefresh().Request();
  int64_t before = SteadyClockNs();

  PostToRenderThread([&] { steps.push_back("action"); }, [&] { steps.push_back("after"); });

  EXPECT_EQ(steps, (std::vector<std::string>{"action", "invalidate", "after"}));
  EXPECT_EQ(GetPendingRefresh().flag.load(), 0);
  EXPECT_GE(GetPendingRefresh().timeNs.load(), before);

  // Empty callables are allowed; the invalidation still happens.
  steps.clear();
  PostToRenderThread({}, {});
  EXPECT_EQ(steps, (std::vector<std::string>{"invalidate"}));
  EXPECT_FALSE(IsRenderInterrupted());
}

TEST_F(RenderHandoffTest, ActionRunsWhileRenderThreadIsParked) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kBusy);
  render.WaitRounds(3);

  int stateInAction = -1, stateInHook = -1;
  uint64_t roundsAtStart = 0, roundsAtEnd = 0;
  SetRenderInvalidateHook([&] { stateInHook = PauseState(); });
  PostToRenderThread(
      [&] {
        stateInAction = PauseState();
        roundsAtStart = render.Rounds();
        // A running render loop would make thousands of rounds meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        roundsAtEnd = render.Rounds();
      },
      {});

  EXPECT_EQ(stateInAction, 2);
  EXPECT_EQ(stateInHook, 2);
  EXPECT_EQ(roundsAtStart, roundsAtEnd);
  EXPECT_EQ(PauseState(), 0);
  // And it goes on afterwards.
  render.WaitRounds(3);
}

TEST_F(RenderHandoffTest, PauseWakesAnIdleRenderThread) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kIdle);
  render.WaitRounds(1);
  // The stand-in sleeps without a time limit: this returns only if the request wakes it.
  int state = -1;
  PostToRenderThread([&] { state = PauseState(); }, {});
  EXPECT_EQ(state, 2);
}

TEST_F(RenderHandoffTest, PostFromTheRenderThreadOrFromInsideAChangeDoesNotWaitForItself) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kIdle);
  int ranOnRender = 0;
  render.RunOnRenderThread([&] { PostToRenderThread([&] { ++ranOnRender; }, {}); });
  EXPECT_EQ(ranOnRender, 1);

  int inner = 0;
  PostToRenderThread([&] { PostToRenderThread([&] { inner = PauseState(); }, {}); }, {});
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(PauseState(), 0);
}

TEST_F(RenderHandoffTest, ConcurrentRequestersAreServedOneAtATime) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kBusy);
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false}, notParked{false};
  int total = 0;  // written only inside changes
  auto requester = [&] {
    for (int i = 0; i < 200; ++i) {
      PostToRenderThread(
          [&] {
            if (inside.fetch_add(1) != 0) overlap = true;
            if (PauseState() != 2) notParked = true;
            ++total;
            inside.fetch_sub(1);
          },
          {});
    }
  };
  std::thread a(requester), b(requester);
  a.join();
  b.join();
  EXPECT_FALSE(overlap.load());
  EXPECT_FALSE(notParked.load());
  EXPECT_EQ(total, 400);
}

TEST_F(RenderHandoffTest, StoppingTheRenderThreadReleasesAWaitingRequester) {
  // Render mode is on but the thread never reaches a checkpoint (stuck in a long frame, then stopped).
  GetRenderSignals().renderMode.store(1);
  std::atomic<bool> ran{false};
  std::thread requester([&] { PostToRenderThread([&] { ran = true; }, {}); });
  while (PauseState() != 1) std::this_thread::yield();
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(IsRenderInterrupted());  // the request asks the frame in progress to end
  ReleaseRenderPause();
  requester.join();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(PauseState(), 0);
}

TEST_F(RenderHandoffTest, PendingRefreshIsDueOnlyAfterQuietPeriod) {
  PendingRefresh& p = GetPendingRefresh();
  EXPECT_FALSE(p.IsDue(SteadyClockNs() + 10'000'000'000, 1'001'000'000));
  p.Request();
  int64_t t = p.timeNs.load();
  EXPECT_FALSE(p.IsDue(t + 1'001'000'000, 1'001'000'000));
  EXPECT_TRUE(p.IsDue(t + 1'001'000'001, 1'001'000'000));
  PostToRenderThread({}, {});
  EXPECT_FALSE(p.IsDue(t + 5'000'000'000, 1'001'000'000));
}

TEST_F(RenderHandoffTest, WakeAndInterruptDoNothingWithoutRenderThread) {
  WakeRenderThread();
  EXPECT_FALSE(GetRenderSignals().wakeRequested.load());
  EXPECT_FALSE(IsRenderInterrupted());
}

}  // namespace
}  // namespace Vantir
