// Text forms of display instructions: statements separated by ';', each a two-letter keyword and
// a parenthesised, comma-separated argument list, such as "AC(CHYLW,64);LS(SOLD,1,CHGRF)".
//
// The own form is what the user-mark style catalogues keep (it also knows DP and SL); the S-52
// form is what chart data carries in SYMINS, where TX and TE strings are apostrophe-quoted and
// may hold commas. Both parsers append to the caller's list, drop statements that do not fit
// silently, and may run on any thread while the library stays loaded.
#pragma once

#include <string_view>

#include "presentation/instruction_list.h"

namespace Vantir {

void ParseInstructionText(std::string_view text, const PresentationLibrary* lib, InstructionList& list);
void ParseS52InstructionText(std::string_view text, const PresentationLibrary* lib, InstructionList& list);

// True for a plain decimal number: optional sign (first, or right after the exponent letter), at
// most one '.' before any exponent and not as the whole text, at most one 'E'/'e' neither first nor
// last, digits otherwise. A lone sign passes.
bool IsNumberText(std::string_view text);

}  // namespace Vantir
