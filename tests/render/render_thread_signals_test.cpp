// The render thread's pause handshake and wake signals, with a real thread standing in for the
// render thread: changes posted from other threads run while it is parked at its checkpoint, or at
// once when no render thread runs.
#include "render/thread/render_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/render_handoff.h"
#include "tests/support/render_stand_in.h"

namespace Vantir {
namespace {

using TestSupport::RenderThreadStandIn;

int32_t PauseState() { return RenderThread::PauseState(); }

class RenderThreadSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetRenderInvalidateHook({});
    RenderSignals& sig = RenderThread::Signals();
    RenderThread::LeaveRenderMode();
    sig.stopRequested.store(false);
    sig.wakeRequested.store(false);
  }
};

TEST_F(RenderThreadSignalsTest, WithoutRenderThreadChangesRunAtOnceAndNothingInterrupts) {
  int ran = 0;
  RenderThread::RunPaused([&] { ran = PauseState() == 0 ? 1 : -1; });
  EXPECT_EQ(ran, 1);
  RenderThread::Wake();
  EXPECT_FALSE(RenderThread::Signals().wakeRequested.load());
  EXPECT_FALSE(RenderThread::IsInterrupted());
}

TEST_F(RenderThreadSignalsTest, PostedChangeRunsWhileTheThreadIsParked) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kBusy);
  render.WaitRounds(3);

  int stateInAction = -1, stateInHook = -1;
  uint64_t roundsAtStart = 0, roundsAtEnd = 0;
  SetRenderInvalidateHook([&] { stateInHook = PauseState(); });
  PostToRenderThread(
      [&] {
        stateInAction = PauseState();
        roundsAtStart = render.Rounds();
        // A render loop that was not parked would make rounds while this yields.
        for (int i = 0; i < 2000; ++i) std::this_thread::yield();
        roundsAtEnd = render.Rounds();
      },
      {});

  EXPECT_EQ(stateInAction, 2);
  EXPECT_EQ(stateInHook, 2);
  EXPECT_EQ(roundsAtStart, roundsAtEnd);
  EXPECT_EQ(PauseState(), 0);
  render.WaitRounds(3);  // and it goes on afterwards
}

TEST_F(RenderThreadSignalsTest, PauseWakesAnIdleRenderThread) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kIdle);
  render.WaitRounds(1);
  // The stand-in sleeps without a time limit: this returns only if the request wakes it.
  int state = -1;
  RenderThread::RunPaused([&] { state = PauseState(); });
  EXPECT_EQ(state, 2);
}

TEST_F(RenderThreadSignalsTest, PauseFromTheRenderThreadOrFromInsideAChangeDoesNotWaitForItself) {
  RenderThreadStandIn render(RenderThreadStandIn::Mode::kIdle);
  int ranOnRender = 0;
  render.RunOnRenderThread([&] { PostToRenderThread([&] { ++ranOnRender; }, {}); });
  EXPECT_EQ(ranOnRender, 1);
  render.RunOnRenderThread([&] { RenderThread::RunPaused([&] { ++ranOnRender; }); });
  EXPECT_EQ(ranOnRender, 2);

  int inner = 0;
  RenderThread::RunPaused([&] { RenderThread::RunPaused([&] { inner = PauseState(); }); });
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(PauseState(), 0);
}

TEST_F(RenderThreadSignalsTest, ConcurrentRequestersAreServedOneAtATime) {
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

TEST_F(RenderThreadSignalsTest, ReleasingThePauseFreesARequesterWhoseThreadNeverParks) {
  // Render mode is on but the thread never reaches a checkpoint (stuck in a long frame, then stopped).
  RenderThread::EnterRenderMode();
  std::atomic<bool> ran{false};
  std::thread requester([&] { RenderThread::RunPaused([&] { ran = true; }); });
  while (PauseState() != 1) std::this_thread::yield();
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(RenderThread::IsInterrupted());  // the request asks the frame in progress to end
  RenderThread::ReleasePause();
  requester.join();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(PauseState(), 0);
}

TEST_F(RenderThreadSignalsTest, WakeNotifiesOnlyARunningThreadAndSetsTheInterrupt) {
  RenderThread::EnterRenderMode();
  RenderThread::Wake();
  EXPECT_TRUE(RenderThread::IsInterrupted());
  // A wake never releases a parked thread: with the state at 2 it leaves the state alone.
  {
    RenderSignals& sig = RenderThread::Signals();
    std::lock_guard<std::mutex> lock(sig.pauseMutex);
    sig.pauseState = 2;
  }
  RenderThread::Wake();
  EXPECT_EQ(PauseState(), 2);
  RenderThread::LeaveRenderMode();
  EXPECT_EQ(PauseState(), 0);
  EXPECT_FALSE(RenderThread::IsInterrupted());
}

}  // namespace
}  // namespace Vantir
