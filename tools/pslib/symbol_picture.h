// Draws a library symbol, line style or pattern into a PNG with Cairo, so that a conversion can be
// checked by eye: the ink box, the pivot marked with a small cross.
#pragma once

#include <string>

#include "presentation/presentation_library.h"

namespace PslGen {

// `pixelsPerMm` sets the picture's scale; `palette` selects day (0), dusk (1) or night (2).
bool DrawSymbolPng(const Vantir::PresentationLibrary& library, const Vantir::Symbol& symbol, double pixelsPerMm,
                   uint8_t palette, const std::string& path);

}  // namespace PslGen
