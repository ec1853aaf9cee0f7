// Builds small presentation libraries in memory for tests: a few colour tokens with three palettes,
// symbols with paths and calls, a line style and a pattern, written with the library's own writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presentation/presentation_library.h"

namespace Vantir::TestSupport {

// A path stroke from a pen and/or brush and a program; colours empty mean none.
std::unique_ptr<SkPath> MakePath(const std::string& penColour, uint8_t penWidth, const std::string& brushColour,
                                 std::vector<uint8_t> opcodes, std::vector<int16_t> coordinates);
std::unique_ptr<SkSC> MakeCall(int16_t x, int16_t y, const std::string& name);

// Tokens CHBLK, CHRED, CHGRN; palettes 0, 1, 2. Symbols "DOT" (a filled circle), "BOX" (a pen
// square) and "CALLER" (calls "DOT" at (100, 0)); line style "DASHES" (one dash and a call of
// "DOT"); pattern "GRID" (the box, linear, 0/0 spacing). Version 20170405.
void BuildSmallLibrary(PresentationLibrary& library);

// The PSL bytes of BuildSmallLibrary.
std::vector<uint8_t> SmallLibraryBytes();

}  // namespace Vantir::TestSupport
