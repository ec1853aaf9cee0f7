// The request to quit that SIGINT and SIGTERM make: the signal handler only raises a flag, and the
// main window's loop (or the start-up, before the window exists) sees it and leaves through the
// same shut-down as the close button.
#pragma once

namespace Vantir {

// Installs the SIGINT and SIGTERM handlers (once).
void InstallQuitSignals();
// Raises the flag (any thread, also from a signal handler).
void RequestQuit();
bool QuitRequested();
// Lowers the flag (tests).
void ClearQuitRequest();

}  // namespace Vantir
