// Waking the user-interface thread. Its event loop sleeps until input arrives or something it
// keeps falls due; work that another thread hands it (a finished task, a frame the render thread
// has ready, a new report of the own ship) asks for a wake, so that the loop takes the work at
// once instead of at its next look.
//
// The host window registers the waker when it opens (the user-interface subsystem sits above this
// one). WakeUiThread may be called from any thread, as often as wanted: the waker folds the wakes
// that arrive before the loop runs into one.
#pragma once

namespace Vantir {

using UiWaker = void (*)();

// Registers the waker; null unregisters it.
void SetUiWaker(UiWaker waker);
// Wakes the loop through the registered waker; nothing without one.
void WakeUiThread();

}  // namespace Vantir
