// The symbol indexes and object-class codes that the conditional procedures test for every feature,
// resolved once at engine start-up (after the presentation library and the object catalogue are
// loaded) and only read afterwards, on the render thread.
#pragma once

#include <cstdint>

namespace Vantir {

class DisplaySettings;

// A digit base is the library index of the 0-symbol of a set of ten digit symbols; digit d is
// base + d. An entry is -1 when the library lacks the 0-symbol, and also when the set's ten
// symbols do not follow it in digit order (the tenth past the library's end, or another name in
// between): such a set produces no digits rather than unrelated symbols.
struct CspSymbolTable {
  const DisplaySettings* settings = nullptr;
  int16_t soundingShallow[6] = {-1, -1, -1, -1, -1, -1};  // SOUNDS00 .. SOUNDS50
  int16_t soundingShallowA1 = -1;                         // drying prefix
  int16_t soundingShallowB1 = -1;                         // swept prefix
  int16_t soundingShallowC2 = -1;                         // low-accuracy prefix
  int16_t soundingDeep[6] = {-1, -1, -1, -1, -1, -1};     // SOUNDG00 .. SOUNDG50
  int16_t soundingDeepB1 = -1;
  int16_t soundingDeepC2 = -1;
  int16_t contourLabel[7] = {-1, -1, -1, -1, -1, -1, -1};  // SAFCON00 .. SAFCON60
  int32_t drgareCode = 0;
  int32_t depareCode = 0;
  int32_t coalneCode = 0;
  int32_t obstrnCode = 0;
  int32_t uwtrocCode = 0;
};

// The process-wide table (all entries unresolved until InitCspSymbolTable runs).
const CspSymbolTable& CspSymbols();

// Resolves every entry against the process-wide presentation library and object catalogue. Engine
// start-up only, before the render thread draws.
void InitCspSymbolTable();

// The display settings the procedures read.
const DisplaySettings& CspSettings();

}  // namespace Vantir
