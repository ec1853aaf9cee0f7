// How the user marks and the chart corrections join the program: their layers in the chart's
// layer stack, their start-up and shut-down steps, and the mark-editing input handlers. The
// composition root calls RegisterUserMarks once before the main window opens.
#pragma once

namespace Vantir {

// Registers the corrections, user-mark, edited-mark and selected-marks layers (the last reading
// the selection of the main window's plot list), the engine steps (start: the style catalogues,
// the user-mark store, the corrections list and its file callbacks; stop: both emptied) and the
// pointer handlers of mark editing.
void RegisterUserMarks();

}  // namespace Vantir
