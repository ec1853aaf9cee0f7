// Name <-> index lookups into the loaded presentation library, in the signed 16-bit form that display
// instructions keep. -1 stands for a name the library does not hold (or no library at all).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vantir {

class PresentationLibrary;

int16_t ColourIndexOf(const PresentationLibrary* lib, std::string_view token);
int16_t SymbolIndexOf(const PresentationLibrary* lib, std::string_view name);
int16_t LineStyleIndexOf(const PresentationLibrary* lib, std::string_view name);
int16_t PatternIndexOf(const PresentationLibrary* lib, std::string_view name);

// The name at an index; empty when the index is negative or not below the list's length.
std::string_view ColourNameAt(const PresentationLibrary* lib, int16_t index);
std::string_view SymbolNameAt(const PresentationLibrary* lib, int16_t index);
std::string_view LineStyleNameAt(const PresentationLibrary* lib, int16_t index);
std::string_view PatternNameAt(const PresentationLibrary* lib, int16_t index);

}  // namespace Vantir
