// The demo services' stop signals, the watch on the process that started them, and the log of why
// they stop.
#include "tools/demoservices/demo_lifetime.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace Vantir::Demo {
namespace {

// How often a tied process looks whether its starter is still there.
constexpr timespec kStarterLook{1, 0};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

std::string SignalReason(int signal, const siginfo_t& info) {
  std::string reason = std::string("stopping: ") + SignalName(signal) + " received";
  // A signal sent with kill names its sender; one the terminal sends (Ctrl+C, a closed terminal)
  // has none.
  if (info.si_code == SI_USER && info.si_pid > 0) {
    reason += " from process " + std::to_string(info.si_pid);
  } else if (signal == SIGHUP) {
    reason += ": the terminal the services were started from has closed (start them with nohup or setsid "
              "to keep them serving past it)";
  }
  return reason;
}

}  // namespace

DemoLifetime::DemoLifetime(bool tiedToStarter) : starter_(getppid()), tied_(tiedToStarter) {
  sigemptyset(&stopSignals_);
  sigaddset(&stopSignals_, SIGTERM);
  sigaddset(&stopSignals_, SIGINT);
  // A starter that ignores SIGHUP (nohup) wants the services to outlive its terminal.
  struct sigaction hangUp {};
  if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN) sigaddset(&stopSignals_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals_, nullptr);
}

std::string DemoLifetime::Wait() const {
  for (;;) {
    siginfo_t info{};
    const int signal = sigtimedwait(&stopSignals_, &info, tied_ ? &kStarterLook : nullptr);
    if (signal > 0) return SignalReason(signal, info);
    // The process that started this one has gone once this one has another parent.
    if (tied_ && getppid() != starter_) {
      return "stopping: the process that started the services (process " + std::to_string(starter_) +
             ") has ended, and --stop-with-parent ties them to it";
    }
  }
}

void LogLine(const std::string& text) {
  std::printf("corvane-demo-services: %s\n", text.c_str());
  std::fflush(stdout);
}

void LogUncaughtErrors() {
  std::set_terminate([] {
    std::string what = "an unexpected error";
    if (const std::exception_ptr error = std::current_exception()) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        what += std::string(": ") + e.what();
      } catch (...) {
      }
    }
    LogLine("stopping on " + what);
    std::abort();
  });
}

}  // namespace Vantir::Demo
