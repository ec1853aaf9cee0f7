// A real thread standing in for the render thread: it loops on the render checkpoint so that tests
// can watch PostToRenderThread park it, run a change, and let it go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Vantir::TestSupport {

// The pause state under its mutex.
int RenderPauseState();

class RenderThreadStandIn {
 public:
  // Busy: each round follows the last at once. Idle: between rounds it sleeps on the resume signal
  // without a time limit, so only a wake or a pause request gets it going again.
  enum class Mode { kBusy, kIdle };

  // Turns the render mode on and starts the thread; Stop (or the destructor) turns it off again.
  explicit RenderThreadStandIn(Mode mode);
  ~RenderThreadStandIn();
  void Stop();

  // Runs `fn` once on the stand-in thread at the start of its next round and waits for it.
  void RunOnRenderThread(std::function<void()> fn);

  // Rounds made so far.
  uint64_t Rounds() const { return rounds_.load(); }
  // Waits until at least `n` more rounds than now have been made.
  void WaitRounds(uint64_t n);

 private:
  void Loop();
  void RunTask();

  Mode mode_;
  std::atomic<uint64_t> rounds_{0};
  std::thread thread_;
  std::mutex taskMutex_;
  std::condition_variable taskCv_;
  std::function<void()> task_;
  bool taskDone_ = false;
};

}  // namespace Vantir::TestSupport
