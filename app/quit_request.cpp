// SIGINT and SIGTERM as a quit request, and the wake of the user-interface thread that brings it.
#include "app/quit_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "foundation/ui_wake.h"

namespace Vantir {
namespace {

// Lock-free, so that the signal handler may store and load them.
std::atomic<int> g_quit{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The write end of the pipe whose reader wakes the UI thread; -1 until the signals are installed.
std::atomic<int> g_wakePipe{-1};

// Async-signal-safe: a store and a write.
void NoteQuit() {
  const int savedErrno = errno;
  g_quit.store(1);
  if (const int fd = g_wakePipe.load(); fd >= 0) {
    const char byte = 1;
    // A full pipe already holds a wake.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

extern "C" void OnQuitSignal(int) { NoteQuit(); }

// The UI thread's loop sleeps until input or a wake: a signal cannot wake it from the handler (the
// waker is not async-signal-safe), so this thread does, for every byte the handler writes.
void WakeOnQuitRequests(int readFd) {
  char byte = 0;
  for (;;) {
    const ssize_t n = read(readFd, &byte, 1);
    if (n == 1) {
      WakeUiThread();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void StartQuitWaker() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;  // quit requests are then seen at the loop's next tick
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  // It lives as long as the process, blocked in its read.
  std::thread(WakeOnQuitRequests, fds[0]).detach();
  g_wakePipe.store(fds[1]);
}

}  // namespace

void InstallQuitSignals() {
  static std::once_flag once;
  std::call_once(once, StartQuitWaker);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void RequestQuit() { NoteQuit(); }
bool QuitRequested() { return g_quit.load() != 0; }
void ClearQuitRequest() { g_quit.store(0); }

}  // namespace Vantir
