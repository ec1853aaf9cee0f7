// SIGINT and SIGTERM as a quit request.
#include "app/quit_request.h"

#include <atomic>
#include <csignal>

namespace Vantir {
namespace {

// Lock-free, so that the signal handler may store it.
std::atomic<int> g_quit{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int) { g_quit.store(1); }

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void RequestQuit() { g_quit.store(1); }
bool QuitRequested() { return g_quit.load() != 0; }
void ClearQuitRequest() { g_quit.store(0); }

}  // namespace Vantir
