// The feed watch's toasts for runs of feed states as the window's looks find them: a loss only of a
// feed that was live, a return only after a told loss, and a connection on which the server has
// said nothing yet counting neither way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/feed_watch.h"

namespace Vantir {
namespace {

using Look = std::pair<ServerFeed, std::string>;  // the state found and the toast it gives

TEST(FeedWatchTest, TellsALossOfALiveFeedAndItsReturnOnly) {
  const ServerFeed off = ServerFeed::kOff, waiting = ServerFeed::kWaiting, live = ServerFeed::kLive,
                   lost = ServerFeed::kLost;
  const std::string none, gone = kFeedLostText, back = kFeedBackText;
  const struct {
    const char* name;
    std::vector<Look> looks;
  } cases[] = {
      {"live, lost, back", {{live, none}, {lost, gone}, {lost, none}, {live, back}, {live, none}}},
      {"lost from the start", {{lost, none}, {live, none}, {lost, gone}}},
      {"a peer that never spoke", {{waiting, none}, {lost, none}, {waiting, none}, {live, none}}},
      {"reconnected between two looks, then silent", {{live, none}, {waiting, none}, {lost, gone}}},
      {"reconnected between two looks, then data", {{live, none}, {waiting, none}, {live, none}}},
      {"back only with data", {{live, none}, {lost, gone}, {waiting, none}, {lost, none}, {live, back}}},
      {"switched off while lost", {{live, none}, {lost, gone}, {off, none}, {live, none}, {lost, gone}}},
      {"switched off while live", {{live, none}, {off, none}, {lost, none}, {live, none}}},
  };
  for (const auto& c : cases) {
    FeedWatch watch;
    for (size_t i = 0; i < c.looks.size(); ++i)
      EXPECT_EQ(watch.Follow(c.looks[i].first), c.looks[i].second) << c.name << ", look " << i;
  }
}

}  // namespace
}  // namespace Vantir
