// The usable processors follow the affinity mask, as `taskset` leaves it, not the machine's count.
#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace Vantir::Platform
