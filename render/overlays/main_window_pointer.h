// What the generic layers read of the application's main window: the last pointer position in
// window pixels. The shell registers the source at start-up; without one there is no main window.
// User-interface thread only.
#pragma once

#include <functional>

#include "foundation/value_types.h"

namespace Vantir {

// `source` fills the position and returns true while the main window exists; empty unregisters.
void SetMainWindowPointerSource(std::function<bool(PointF* position)> source);
// False when there is no main window.
bool MainWindowPointer(PointF* position);

}  // namespace Vantir
