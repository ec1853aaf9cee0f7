// The request to quit that SIGINT and SIGTERM make: the signal handler only raises a flag and wakes
// the user-interface thread's loop, and the main window's loop (or the start-up's screen-size
// question, before the window exists) sees it and leaves through the same shut-down as the close
// button.
#pragma once

namespace Vantir {

// Installs the SIGINT and SIGTERM handlers, and once the thread through which a request wakes the
// UI thread (foundation/ui_wake.h); before, a request is seen at the loop's next tick.
void InstallQuitSignals();
// Raises the flag and wakes the UI thread (any thread, also from a signal handler).
void RequestQuit();
bool QuitRequested();
// Lowers the flag (tests).
void ClearQuitRequest();

}  // namespace Vantir
