// The notification slots the playback panels share: the replay engine's progress, message, follow
// and end callbacks, and the chart's ship-click and follow-release hooks. Each slot holds one
// receiver. A panel claims slots through its own ReplayReceiverOwner: a claim succeeds only on an
// empty slot, and an owner releases only the slots it holds, so a panel that is created before the
// previous one is destroyed never loses its receivers to the old panel's clean-up.
//
// Claims and releases are made on the user-interface thread. The engine calls the progress and end
// receivers on its replay thread: a receiver must not touch views directly (see the panels, which
// hand such calls to the window's delayed calls).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/region_replay.h"

namespace Vantir {

enum class ReplaySlot : int32_t { kProgress = 0, kMessage, kFollow, kEnd, kShipClick, kFollowRelease, kCount };

class ReplayReceiverOwner {
 public:
  // Claims on `engine`'s callbacks (the process-wide engine by default).
  explicit ReplayReceiverOwner(RegionReplay* engine = nullptr);
  // Releases every slot this owner holds.
  ~ReplayReceiverOwner();
  ReplayReceiverOwner(const ReplayReceiverOwner&) = delete;
  ReplayReceiverOwner& operator=(const ReplayReceiverOwner&) = delete;

  // Each installs the receiver when the slot is empty (true); a slot held by anyone else, this
  // owner included, is left as it is (false).
  bool ClaimProgress(RegionReplay::SecondFn f);
  bool ClaimMessage(RegionReplay::MessageFn f);
  bool ClaimFollow(RegionReplay::PositionFn f);
  bool ClaimEnd(RegionReplay::FinishedFn f);
  bool ClaimShipClick(std::function<void(int32_t mmsi)> f);
  bool ClaimFollowRelease(std::function<void()> f);

  bool Holds(ReplaySlot slot) const;
  // Empties the slots this owner holds; the others keep their receivers.
  void ReleaseAll();

 private:
  bool Take(ReplaySlot slot);

  RegionReplay* engine_;
  uint64_t token_;
};

// Whether any owner holds the slot (for tests and diagnostics).
bool IsReplaySlotTaken(ReplaySlot slot);

}  // namespace Vantir
