// The presentation library: colour tokens and palettes, vector symbols, complex line styles and area
// patterns, loaded from one PSL file ("PSL", a spare byte, int32 version, then the colour, symbol,
// line-style and pattern sections). One process-wide instance is installed at engine start and read
// by every drawing and portrayal path, from the render and interface threads, without locks; nothing
// modifies it after loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/reader.h"
#include "presentation/area_patterns.h"
#include "presentation/colour_tables.h"
#include "presentation/line_styles.h"
#include "presentation/symbols.h"

namespace Vantir {

class PresentationLibrary {
 public:
  PresentationLibrary() = default;
  ~PresentationLibrary() { Clear(); }
  PresentationLibrary(const PresentationLibrary&) = delete;
  PresentationLibrary& operator=(const PresentationLibrary&) = delete;

  // Reads a whole PSL file. A null or closed reader answers false and leaves the library as it was;
  // any other failure leaves it empty with version 0.
  bool Load(IReader* reader);
  // Appends the PSL file form of the library (the writer of Load's format).
  void WriteBinary(std::vector<uint8_t>& out) const;
  void Clear();

  int32_t version = 0;
  ColourTables colourTables;
  Symbols symbols;
  Linestyles lineStyles;
  Patterns patterns;

  // Name to signed 16-bit library index; -1 when the name is absent (or beyond the int16 range).
  int16_t ColourIndex(std::string_view token) const;
  int16_t SymbolIndex(std::string_view name) const;
  int16_t LinestyleIndex(std::string_view name) const;
  int16_t PatternIndex(std::string_view name) const;
  // Index to name; empty when the index is outside the list.
  const std::string& ColourName(int32_t index) const;
  const std::string& SymbolName(int32_t index) const;
  const std::string& LinestyleName(int32_t index) const;
  const std::string& PatternName(int32_t index) const;
};

// The process-wide library: null until the engine installs one, null again after it is released.
PresentationLibrary* ProcessPresentationLibrary();
// Installs `library` as the process-wide one (null releases it). Engine start and stop only, while
// no other thread reads the library.
void SetProcessPresentationLibrary(std::unique_ptr<PresentationLibrary> library);

// Lookups against the process-wide library; -1 when there is none or the name is absent.
int16_t LookupColourIndex(std::string_view token);
int16_t LookupSymbolIndex(std::string_view name);
int16_t LookupLinestyleIndex(std::string_view name);
int16_t LookupPatternIndex(std::string_view name);

// Loads `library` from the embedded resource "IDR_VANTIR_PSLB" of type "VANTIR_RES"; only when that
// resource is missing, from the file "vantir.pslb" beside the program or in one of its four nearest
// parent folders. False when no source is found or the load fails.
bool LoadEmbeddedPresentationLibrary(PresentationLibrary& library);

}  // namespace Vantir
