// Tells the operator when the AIS server's feed is lost and when it is back: a toast on the main
// window at each change, while the status bar shows the loss in its alert colour for as long as it
// lasts. A feed that has not been live since the program started (or since it was switched on) is
// not reported as lost, and switching it off or pausing it is no loss. A connection on which the
// server has sent no whole frame yet is not live: neither its start nor its silence is a return or a
// loss (the status bar shows the silence once it has lasted the quiet time).
//
// User-interface thread only; the main window's tick keeps one.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_facade.h"

namespace Vantir {

class uiWindow;

inline constexpr const char* kFeedLostText = "船位服务中断，船舶位置不再更新";
inline constexpr const char* kFeedBackText = "船位服务已恢复";
// How often the feed is looked at, in milliseconds of the window's clock.
inline constexpr int64_t kFeedWatchMs = 500;

class FeedWatch {
 public:
  // The toast for the feed's state now, or empty when the operator is told nothing: the loss when a
  // live feed is lost, the return when a lost feed is live again.
  std::string Follow(ServerFeed feed);
  // Looks at the server feed when kFeedWatchMs have passed since the last look and shows the toast
  // on the main window as a fault toast, which keeps its time (the return as well as the loss).
  void Tick(uiWindow& root);

 private:
  bool live_ = false;  // live at the last look that found it live, lost or off
  bool lost_ = false;  // the loss was told and the return not yet
  int64_t lastMs_ = INT64_MIN;
};

}  // namespace Vantir
