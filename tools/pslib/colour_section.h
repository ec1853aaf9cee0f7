// The colour tokens and the day, dusk and night palettes written into the generated library.
#pragma once

#include "presentation/colour_tables.h"

namespace PslGen {

// Fills `tables` with the 67 tokens and palettes 0 (day), 1 (dusk) and 2 (night).
void BuildColourSection(Vantir::ColourTables& tables);

}  // namespace PslGen
