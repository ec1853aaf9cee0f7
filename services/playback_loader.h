// PlaybackLoader: asks the history service for one ship's recorded track over a period and hands the
// reply (QueryTrackResult) to its owner's result callback.
//
// Threads: user-interface thread. The result is delivered in the task's finishing step, on the
// user-interface thread; a reply that arrives after the loader was destroyed is dropped (the request
// holds only a weak reference to the loader's state). A request that cannot be posted, fails, or
// brings an empty or unreadable body calls the failure callback instead, so that the owner can say so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "services/history_records.h"

namespace Vantir::OP {

class PlaybackLoader {
 public:
  using ResultFn = std::function<void(QueryTrackResult result, bool flag)>;
  using FailureFn = std::function<void(bool flag)>;

  PlaybackLoader();
  virtual ~PlaybackLoader();
  PlaybackLoader(const PlaybackLoader&) = delete;
  PlaybackLoader& operator=(const PlaybackLoader&) = delete;

  // `flag` comes back unchanged with the result.
  void RequestTrack(int32_t shipId, double start, double end, bool flag);
  void SetResultCallback(ResultFn f);
  void SetFailureCallback(FailureFn f);
  bool HasResultCallback() const { return bool(state_->callback); }

 private:
  struct State {
    ResultFn callback;
    FailureFn failure;
  };
  std::shared_ptr<State> state_;
};

}  // namespace Vantir::OP
