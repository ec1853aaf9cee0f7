// The render-thread hand-off: the steps of a posted change, their order, the registered pause
// runner and the pending refresh. The pause handshake itself is tested with the render thread.
#include "foundation/render_handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantir {
namespace {

std::vector<std::string>* g_steps = nullptr;

// A pause runner that records that it was asked and runs the change in between two marks.
void RecordingRunner(const std::function<void()>& change) {
  g_steps->push_back("pause");
  change();
  g_steps->push_back("resume");
}

class RenderHandoffTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetRenderInvalidateHook({});
    SetRenderPauseRunner(nullptr);
    GetPendingRefresh().flag.store(0);
    g_steps = nullptr;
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
}

TEST_F(RenderHandoffTest, ChangesGoThroughTheRegisteredPauseRunnerOnceEvenWhenNested) {
  std::vector<std::string> steps;
  g_steps = &steps;
  SetRenderPauseRunner(&RecordingRunner);
  SetRenderInvalidateHook([&] { steps.push_back("invalidate"); });

  PostToRenderThread(
      [&] {
        steps.push_back("action");
        // Posted from inside a change: already under the pause, so it runs at once.
        PostToRenderThread([&] { steps.push_back("inner"); }, {});
      },
      [&] { steps.push_back("after"); });

  EXPECT_EQ(steps, (std::vector<std::string>{"pause", "action", "inner", "invalidate", "invalidate", "after",
                                             "resume"}));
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

}  // namespace
}  // namespace Vantir
