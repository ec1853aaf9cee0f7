// The toasts of a lost and a returned AIS server feed.
#include "app/feed_watch.h"

#include "ui/core/ui_window.h"

namespace Vantir {

std::string FeedWatch::Follow(ServerFeed feed) {
  switch (feed) {
    case ServerFeed::kWaiting:
      // A connection still waiting for the server's first bytes changes nothing: a live feed whose
      // connection was made again between two looks is still the feed the operator had, and a lost
      // one is back only when data comes.
      return {};
    case ServerFeed::kLost: {
      const bool wasLive = live_;
      live_ = false;
      if (!wasLive) return {};
      lost_ = true;
      return kFeedLostText;
    }
    case ServerFeed::kLive:
      live_ = true;
      if (!lost_) return {};
      lost_ = false;
      return kFeedBackText;
    case ServerFeed::kOff:
      live_ = false;
      lost_ = false;
      return {};
  }
  return {};
}

void FeedWatch::Tick(uiWindow& root) {
  const int64_t now = root.NowMs();
  if (lastMs_ != INT64_MIN && now - lastMs_ < kFeedWatchMs) return;
  lastMs_ = now;
  const std::string toast = Follow(ServerFeedState());
  if (toast.empty()) return;
  // Both keep their time on the screen: when the whole server goes, the other services' failures
  // are told in the same moment and at every poll while they are down, and would take the toast's
  // place at once; the return, asked while the loss still has its time, would wait in the one slot
  // of the ordinary toasts until the next of those failures replaced it unseen.
  ShowFaultToast(toast);
}

}  // namespace Vantir
