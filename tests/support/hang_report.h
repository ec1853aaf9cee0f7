// Traces of a test that hangs: where every thread of the test process stands, and what a child
// process that does not end is doing, written to stderr, so that a test the runner ends at its
// timeout, or a child that has to be killed, leaves more behind than the name of the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Vantir::Test {

// Writes the stack of every thread of this process to stderr, each thread's own.
void ReportThreadStacks();

// Writes what is known of process `pid` to stderr: the state and wait channel of each of its
// threads and, where gdb is installed, their stacks.
void ReportProcess(pid_t pid, const char* name);

// Once `deadline` has passed without the guard going, reports the stacks of this process's threads
// (the test goes on; its runner's timeout ends it).
class HangGuard {
 public:
  explicit HangGuard(std::chrono::seconds deadline);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable over_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace Vantir::Test
