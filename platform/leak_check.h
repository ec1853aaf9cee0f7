// A pause of the leak checker for the one-time start-up of system libraries. Fontconfig (its
// configuration parse), SDL's video start (its X display and D-Bus connection) keep blocks until
// the process ends that no pointer of theirs reaches; blocks allocated by this thread while a pause
// is held are never reported. Only library start-up calls go inside a pause, never code of ours.
// Without the address sanitizer it costs nothing.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(CORVANE_LEAK_CHECK)
#define CORVANE_LEAK_CHECK 1
#endif

#ifdef CORVANE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace Vantir::Platform {

class LeakCheckPause {
 public:
#ifdef CORVANE_LEAK_CHECK
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#else
  // User-provided, so that a pause held only for its scope is not an unused variable.
  LeakCheckPause() {}
  ~LeakCheckPause() {}
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

}  // namespace Vantir::Platform
