// The toasts of a lost and a returned AIS server feed.
#include "app/feed_watch.h"

#include "ui/core/ui_window.h"

namespace Vantir {

std::string FeedWatch::Follow(ServerFeed feed) {
  const bool wasLive = live_;
  live_ = feed == ServerFeed::kLive;
  switch (feed) {
    case ServerFeed::kLost:
      if (!wasLive) return {};
      lost_ = true;
      return kFeedLostText;
    case ServerFeed::kLive:
      if (!lost_) return {};
      lost_ = false;
      return kFeedBackText;
    case ServerFeed::kOff:
      lost_ = false;
      return {};
  }
  return {};
}

void FeedWatch::Tick(uiWindow& root) {
  const int64_t now = root.NowMs();
  if (lastMs_ != INT64_MIN && now - lastMs_ < kFeedWatchMs) return;
  lastMs_ = now;
  const ServerFeed feed = ServerFeedState();
  const std::string toast = Follow(feed);
  if (toast.empty()) return;
  // The loss keeps its time on the screen: when the whole server goes, the other services' failures
  // are told in the same moment and would take the toast's place at once.
  if (feed == ServerFeed::kLost)
    ShowFaultToast(toast);
  else
    ShowStandardToast(toast);
}

}  // namespace Vantir
