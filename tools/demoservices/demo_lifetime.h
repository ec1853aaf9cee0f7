// How the demo services' process comes to its end, and its log saying why. It stops on SIGTERM, on
// SIGINT, on SIGHUP (its terminal closed) unless it was started with that signal ignored (nohup),
// and, only when tied to it, when the process that started it ends. Started by hand from a script
// that returns, the services therefore keep serving; the run script ties them to itself.
//
// Construct first thing in main, before any other thread starts: the stop signals are blocked in
// every thread from then on and only Wait takes them.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace Vantir::Demo {

class DemoLifetime {
 public:
  // `tiedToStarter`: the end of the process that started this one (its parent now) ends it too.
  explicit DemoLifetime(bool tiedToStarter);

  // Waits until the process is to stop and returns why, as a line for the log.
  std::string Wait() const;

 private:
  sigset_t stopSignals_;
  pid_t starter_;
  bool tied_;
};

// Writes "corvane-demo-services: <text>" as a line of the log (standard output) at once.
void LogLine(const std::string& text);

// An error that escapes everything ends the process through std::terminate: it is written to the log
// as the reason of the stop before the process aborts.
void LogUncaughtErrors();

}  // namespace Vantir::Demo
