// Name <-> index lookups for display instructions, tolerant of a missing library.
#include "presentation/library_index.h"

#include "presentation/presentation_library.h"

namespace Vantir {

// Guards the loaded library's lookups so that callers need not test the library pointer: without a
// library, or for an empty name, the way to an index gives -1, and without a library the way back
// gives an empty name.
int16_t ColourIndexOf(const PresentationLibrary* lib, std::string_view token) {
  return lib && !token.empty() ? lib->ColourIndex(token) : int16_t{-1};
}
int16_t SymbolIndexOf(const PresentationLibrary* lib, std::string_view name) {
  return lib && !name.empty() ? lib->SymbolIndex(name) : int16_t{-1};
}
int16_t LineStyleIndexOf(const PresentationLibrary* lib, std::string_view name) {
  return lib && !name.empty() ? lib->LinestyleIndex(name) : int16_t{-1};
}
int16_t PatternIndexOf(const PresentationLibrary* lib, std::string_view name) {
  return lib && !name.empty() ? lib->PatternIndex(name) : int16_t{-1};
}

// Only the missing library is caught here; a negative or too large index is passed on to the
// library's accessor. The view owns no characters, so copy the name to keep it beyond the
// library's life.
std::string_view ColourNameAt(const PresentationLibrary* lib, int16_t index) {
  return lib ? std::string_view(lib->ColourName(index)) : std::string_view{};
}
std::string_view SymbolNameAt(const PresentationLibrary* lib, int16_t index) {
  return lib ? std::string_view(lib->SymbolName(index)) : std::string_view{};
}
std::string_view LineStyleNameAt(const PresentationLibrary* lib, int16_t index) {
  return lib ? std::string_view(lib->LinestyleName(index)) : std::string_view{};
}
std::string_view PatternNameAt(const PresentationLibrary* lib, int16_t index) {
  return lib ? std::string_view(lib->PatternName(index)) : std::string_view{};
}

}  // namespace Vantir
