// The usable processors follow the affinity mask, as `taskset` leaves it, not the machine's count;
// threads holding a processor of their own keep to different processors of it while they hold them.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "platform/processors.h"
#include "tests/support/pinned_processors.h"

namespace Vantir::Platform {
namespace {

using TestSupport::PinnedProcessors;

TEST(ProcessorsTest, UsableProcessorsAreThoseOfTheAffinityMask) {
  const int all = PinnedProcessors::InMask();
  ASSERT_GT(all, 0);
  EXPECT_EQ(UsableProcessors(), all);
  for (const int count : {1, 2, 3}) {
    PinnedProcessors pinned(count);
    if (!pinned.Pinned()) continue;  // a machine with fewer processors
    EXPECT_EQ(UsableProcessors(), count);
    // A thread started meanwhile inherits the mask.
    int seen = 0;
    std::thread([&] { seen = UsableProcessors(); }).join();
    EXPECT_EQ(seen, count);
  }
  EXPECT_EQ(UsableProcessors(), all) << "the mask was not given back";
}

TEST(ProcessorsTest, ThreadsHoldingAProcessorOfTheirOwnKeepToDifferentOnesUntilTheyLetGo) {
  PinnedProcessors pinned(2);
  if (!pinned.Pinned()) GTEST_SKIP() << "a machine of one processor";
  const std::vector<int32_t> pair = PinnedProcessors::MaskProcessors();
  ASSERT_EQ(pair.size(), 2u);
  struct Seen {
    int32_t own = -2;
    std::vector<int32_t> held, after;
  };
  Seen seen[2];
  // Both hold theirs at once before either lets go.
  std::latch holding(2);
  const auto hold = [&](Seen& s) {
    {
      const OwnProcessor own;
      s.own = own.Processor();
      s.held = PinnedProcessors::MaskProcessors();
      holding.arrive_and_wait();
    }
    s.after = PinnedProcessors::MaskProcessors();
  };
  std::thread first(hold, std::ref(seen[0])), second(hold, std::ref(seen[1]));
  first.join();
  second.join();
  for (const Seen& s : seen) {
    EXPECT_EQ(s.held, std::vector<int32_t>{s.own}) << "the thread keeps to the processor it was given";
    EXPECT_TRUE(s.own == pair[0] || s.own == pair[1]) << s.own << " is not in the mask";
    EXPECT_EQ(s.after, pair) << "the mask was not given back";
  }
  EXPECT_NE(seen[0].own, seen[1].own) << "two threads were given the same processor of two";
  EXPECT_EQ(PinnedProcessors::MaskProcessors(), pair) << "the creating thread's mask changed";

  // Let go, the processors are free again: a thread of a one-processor mask is left alone.
  PinnedProcessors one(1);
  ASSERT_TRUE(one.Pinned());
  int32_t alone = -2;
  std::thread([&] { alone = OwnProcessor().Processor(); }).join();
  EXPECT_EQ(alone, -1);
}

}  // namespace
}  // namespace Vantir::Platform
