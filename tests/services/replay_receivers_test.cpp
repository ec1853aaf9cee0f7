// Shared replay notification slots: a claim takes only an empty slot, and an owner's release
// empties only the slots it holds, whatever order the panels are created and destroyed in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/root_handlers.h"
#include "services/replay_receivers.h"

namespace Vantir {
namespace {

class ReplayReceiversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetBlockRequester([](const ReplayArea&, int64_t, int64_t, std::shared_ptr<RegionReplay::BlockClaim>) {});
  }
  // The engine reports "loading" to its message receiver when a period is set.
  void ReportLoading() { engine_.SetReplayPeriod(100, 200, ReplayArea{1, 2, 3, 4}); }

  RegionReplay engine_;
  std::vector<std::string> heard_;
};

TEST_F(ReplayReceiversTest, SecondOwnerDoesNotTakeAHeldSlot) {
  ReplayReceiverOwner first(&engine_);
  ReplayReceiverOwner second(&engine_);
  EXPECT_TRUE(first.ClaimMessage([this](const std::string& m) { heard_.push_back("first:" + m); }));
  EXPECT_FALSE(second.ClaimMessage([this](const std::string& m) { heard_.push_back("second:" + m); }));
  EXPECT_FALSE(first.ClaimMessage([](const std::string&) {}));  // a held slot is not replaced
  ReportLoading();
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0], std::string("first:") + kReplayLoading);
  EXPECT_TRUE(first.Holds(ReplaySlot::kMessage));
  EXPECT_FALSE(second.Holds(ReplaySlot::kMessage));
}

// The panel switch: the new panel is built while the old one still exists, then the old one goes.
TEST_F(ReplayReceiversTest, OldOwnersReleaseKeepsTheNewOwnersReceivers) {
  auto old = std::make_unique<ReplayReceiverOwner>(&engine_);
  ASSERT_TRUE(old->ClaimShipClick([this](int32_t) { heard_.push_back("old click"); }));
  old->ReleaseAll();  // e.g. the old panel gave its slots up when it stopped playing

  ReplayReceiverOwner fresh(&engine_);
  ASSERT_TRUE(fresh.ClaimShipClick([this](int32_t) { heard_.push_back("new click"); }));
  ASSERT_TRUE(fresh.ClaimMessage([this](const std::string&) { heard_.push_back("new message"); }));
  old.reset();  // its destructor releases again: nothing of the new owner may go

  ASSERT_TRUE(GetRootHandlerHooks().shipPicked);
  GetRootHandlerHooks().shipPicked(412000001);
  ReportLoading();
  EXPECT_EQ(heard_, (std::vector<std::string>{"new click", "new message"}));
  EXPECT_TRUE(IsReplaySlotTaken(ReplaySlot::kShipClick));
}

TEST_F(ReplayReceiversTest, DestroyedOwnerFreesItsSlotsForTheNextClaim) {
  {
    ReplayReceiverOwner panel(&engine_);
    ASSERT_TRUE(panel.ClaimMessage([this](const std::string&) { heard_.push_back("gone"); }));
    ASSERT_TRUE(panel.ClaimFollowRelease([] {}));
    ASSERT_TRUE(panel.ClaimEnd([] {}));
  }
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kMessage));
  EXPECT_FALSE(IsReplaySlotTaken(ReplaySlot::kEnd));
  EXPECT_FALSE(GetRootHandlerHooks().ownShipLockReleased);
  ReportLoading();
  EXPECT_TRUE(heard_.empty());

  ReplayReceiverOwner next(&engine_);
  EXPECT_TRUE(next.ClaimMessage([this](const std::string&) { heard_.push_back("next"); }));
  ReportLoading();
  EXPECT_EQ(heard_, std::vector<std::string>{"next"});
}

}  // namespace
}  // namespace Vantir
