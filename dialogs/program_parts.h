// The program's composition: every subsystem's layers, widgets, panels, forms and hooks handed to the
// application shell before it starts. The entry point calls it once; the integration tests call it to
// build the same main window the program shows.
#pragma once

namespace Vantir {

// Registers every part of the program with the shell. Call once, before the application is built.
void RegisterProgramParts();

}  // namespace Vantir
