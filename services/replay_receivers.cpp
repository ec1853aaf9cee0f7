// Ownership of the shared replay and chart notification slots.
#include "services/replay_receivers.h"

#include <atomic>
#include <mutex>

#include "app/root_handlers.h"

namespace Vantir {
namespace {

// Arbitrates which owner may install a receiver in the replay engine's four callbacks and the
// chart's two hooks. One process-wide table records the holder's token per slot: a claim first
// reserves the slot there and then installs the receiver, while a release removes the receiver
// before freeing the entry. The table is keyed by slot alone, so owners built on different engines
// still compete for the same slots.
constexpr size_t kSlots = size_t(ReplaySlot::kCount);

// Which owner holds each slot; 0 for none.
struct SlotTable {
  std::mutex mutex;
  uint64_t holder[kSlots] = {};
};

SlotTable& Slots() {
  static SlotTable table;
  return table;
}

uint64_t NextToken() {
  // Counting starts at 1, so the first owners get 1, 2, 3 and none matches the 0 that marks a free
  // slot.
  static std::atomic<uint64_t> next{1};
  return next++;
}

// Empties the slot in the engine or the chart's hooks.
void Uninstall(RegionReplay& engine, ReplaySlot slot) {
  // A slot added to the enum needs its case here; otherwise ReleaseAll would free the entry while
  // the receiver stays installed.
  switch (slot) {
    case ReplaySlot::kProgress: engine.SetSecondCallback(nullptr); break;
    case ReplaySlot::kMessage: engine.SetMessageCallback(nullptr); break;
    case ReplaySlot::kFollow: engine.SetPositionCallback(nullptr); break;
    case ReplaySlot::kEnd: engine.SetFinishedCallback(nullptr); break;
    case ReplaySlot::kShipClick: GetRootHandlerHooks().shipPicked = nullptr; break;
    case ReplaySlot::kFollowRelease: GetRootHandlerHooks().ownShipLockReleased = nullptr; break;
    case ReplaySlot::kCount: break;
  }
}

}  // namespace

bool IsReplaySlotTaken(ReplaySlot slot) {
  SlotTable& t = Slots();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.holder[size_t(slot)] != 0;
}

// The engine is pointed to, not owned, and the destructor calls into it for engine slots still
// held, so it has to outlive them.
ReplayReceiverOwner::ReplayReceiverOwner(RegionReplay* engine)
    : engine_(engine ? engine : &RegionReplay::Instance()), token_(NextToken()) {}

ReplayReceiverOwner::~ReplayReceiverOwner() { ReleaseAll(); }

bool ReplayReceiverOwner::Take(ReplaySlot slot) {
  SlotTable& t = Slots();
  std::lock_guard<std::mutex> lock(t.mutex);
  // The test and the write share one lock, so two claims cannot both find the slot empty.
  if (t.holder[size_t(slot)] != 0) return false;
  t.holder[size_t(slot)] = token_;
  return true;
}

bool ReplayReceiverOwner::Holds(ReplaySlot slot) const {
  SlotTable& t = Slots();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.holder[size_t(slot)] == token_;
}

bool ReplayReceiverOwner::ClaimProgress(RegionReplay::SecondFn f) {
  if (!Take(ReplaySlot::kProgress)) return false;
  engine_->SetSecondCallback(std::move(f));
  return true;
}

bool ReplayReceiverOwner::ClaimMessage(RegionReplay::MessageFn f) {
  if (!Take(ReplaySlot::kMessage)) return false;
  engine_->SetMessageCallback(std::move(f));
  return true;
}

bool ReplayReceiverOwner::ClaimFollow(RegionReplay::PositionFn f) {
  if (!Take(ReplaySlot::kFollow)) return false;
  engine_->SetPositionCallback(std::move(f));
  return true;
}

bool ReplayReceiverOwner::ClaimEnd(RegionReplay::FinishedFn f) {
  if (!Take(ReplaySlot::kEnd)) return false;
  engine_->SetFinishedCallback(std::move(f));
  return true;
}

bool ReplayReceiverOwner::ClaimShipClick(std::function<void(int32_t)> f) {
  if (!Take(ReplaySlot::kShipClick)) return false;
  GetRootHandlerHooks().shipPicked = std::move(f);
  return true;
}

bool ReplayReceiverOwner::ClaimFollowRelease(std::function<void()> f) {
  if (!Take(ReplaySlot::kFollowRelease)) return false;
  GetRootHandlerHooks().ownShipLockReleased = std::move(f);
  return true;
}

void ReplayReceiverOwner::ReleaseAll() {
  SlotTable& t = Slots();
  for (size_t i = 0; i < kSlots; ++i) {
    bool mine = false;
    {
      std::lock_guard<std::mutex> lock(t.mutex);
      mine = t.holder[i] == token_;
    }
    // A released slot no longer carries this token, so a second call, such as the destructor's
    // after an explicit release, leaves a later holder's receiver alone.
    if (!mine) continue;
    // The slot is emptied in its place first and only then given up, so that a new claim never
    // installs a receiver that this release would then remove.
    Uninstall(*engine_, ReplaySlot(i));
    std::lock_guard<std::mutex> lock(t.mutex);
    t.holder[i] = 0;
  }
}

}  // namespace Vantir
