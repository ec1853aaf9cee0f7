// The locate step of the panels that centre the chart on a picked ship: the picked ship is made the
// focused ship, and the owner's title bar calls Tick once a second until the ship turns up in the
// target store (the chart is centred on it) or three attempts have failed. The first failed attempt
// tells the operator "定位查找中", the end of the attempts "定位失败".
//
// UI thread only. The attempt counter is owned by the caller (one per panel class, shared by its
// instances), so that a new pick in another instance continues the count as the panel class does.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantir {

class uiView;

namespace UI {

inline constexpr int64_t kLocateIntervalMs = 1000;
inline constexpr int32_t kLocateAttempts = 3;
inline constexpr const char* kLocatingText = "定位查找中";
inline constexpr const char* kLocateFailedText = "定位失败";

class ShipLocator {
 public:
  enum class Step {
    kIdle,     // nothing pending
    kWaiting,  // pending: no focused ship or no window yet, or the ship is not there yet
    kFailed,   // the last attempt failed; nothing pending any more
    kFound,    // the chart is centred on the ship; nothing pending any more
  };

  ShipLocator(int32_t& attempts, bool pending) : attempts_(attempts), done_(!pending) {}

  // A ship was focused: locate it from the next tick on (the attempt count carries on).
  void Start() { done_ = false; }
  bool Done() const { return done_; }
  // One attempt; toasts go to the window of `view`.
  Step Tick(uiView* view);

 private:
  int32_t& attempts_;
  bool done_;
};

}  // namespace UI
}  // namespace Vantir
