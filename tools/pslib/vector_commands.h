// Converts the S-52 vector commands of a symbol, line style or pattern (SP, ST, SW, PU, PD, CI, PM,
// FP, EP, SC, AA) into library strokes: pen-only paths for lines and outlines, brush-only paths for
// filled polygons, and symbol calls. Coordinates stay in 0.01 mm in the module's own frame.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "presentation/symbols.h"

namespace PslGen {

// Appends the strokes of `commands` to `out`. `colours` maps the module's colour letters to tokens.
// False with a message for a command that cannot be converted.
bool ConvertVectorCommands(const std::string& commands, const std::map<char, std::string>& colours,
                           Vantir::StrokeList& out, std::string& error);

// Library pen width (units of 0.2 mm) of an S-52 pen width (units of 0.32 mm).
uint8_t PenWidthFromS52(int sw);

}  // namespace PslGen
