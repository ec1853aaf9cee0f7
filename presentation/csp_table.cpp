// Start-up resolution of the conditional procedures' symbol indexes and object-class codes.
#include "presentation/csp_table.h"

#include <string>

#include "chartdata/s57_catalogue.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"

namespace Vantir {

namespace {

// Holds the one table as a function-local static, so it is built on first use, even by a reader
// that runs during static initialisation. Only this file can reach it for writing; others get the
// const reference from CspSymbols.
CspSymbolTable& MutableTable() {
  static CspSymbolTable table;
  return table;
}

int16_t ResolveSymbol(const PresentationLibrary* lib, const char* name) {
  return lib ? lib->SymbolIndex(name) : int16_t(-1);
}

// The 0-symbol of a digit set, kept only when the nine symbols after it are the set's digits 1..9.
int16_t ResolveDigitSet(const PresentationLibrary* lib, const char* zeroName) {
  // A null library also ends here, because ResolveSymbol returns -1 for it, so the loop below can
  // use lib without a test. If SOUNDS10 sits at index 200, then 201 must be named SOUNDS11 and so
  // on up to 209, SOUNDS19.
  const int16_t base = ResolveSymbol(lib, zeroName);
  if (base < 0) return -1;
  std::string expected(zeroName);
  for (int d = 1; d <= 9; ++d) {
    // Replaces the last character only, so zeroName has to end in the digit 0.
    expected.back() = char('0' + d);
    // SymbolName gives an empty name past the end of the list.
    if (lib->SymbolName(int32_t(base) + d) != expected) return -1;
  }
  return base;
}

}  // namespace

const CspSymbolTable& CspSymbols() { return MutableTable(); }

// Fills the table in place, so references taken earlier from CspSymbols see the resolved values.
// The prefix symbols stand alone and need just a name lookup, while digit sets must also pass the
// check for consecutive names.
void InitCspSymbolTable() {
  CspSymbolTable& t = MutableTable();
  t.settings = &DisplaySettings::Instance();
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  static const char* const kShallow[6] = {"SOUNDS00", "SOUNDS10", "SOUNDS20", "SOUNDS30", "SOUNDS40", "SOUNDS50"};
  static const char* const kDeep[6] = {"SOUNDG00", "SOUNDG10", "SOUNDG20", "SOUNDG30", "SOUNDG40", "SOUNDG50"};
  static const char* const kContour[7] = {"SAFCON00", "SAFCON10", "SAFCON20", "SAFCON30",
                                          "SAFCON40", "SAFCON50", "SAFCON60"};
  for (int k = 0; k < 6; ++k) t.soundingShallow[k] = ResolveDigitSet(lib, kShallow[k]);
  t.soundingShallowA1 = ResolveSymbol(lib, "SOUNDSA1");
  t.soundingShallowB1 = ResolveSymbol(lib, "SOUNDSB1");
  t.soundingShallowC2 = ResolveSymbol(lib, "SOUNDSC2");
  for (int k = 0; k < 6; ++k) t.soundingDeep[k] = ResolveDigitSet(lib, kDeep[k]);
  t.soundingDeepB1 = ResolveSymbol(lib, "SOUNDGB1");
  t.soundingDeepC2 = ResolveSymbol(lib, "SOUNDGC2");
  for (int k = 0; k < 7; ++k) t.contourLabel[k] = ResolveDigitSet(lib, kContour[k]);
  t.drgareCode = ObjectCodeForAcronym("DRGARE");
  t.depareCode = ObjectCodeForAcronym("DEPARE");
  t.coalneCode = ObjectCodeForAcronym("COALNE");
  t.obstrnCode = ObjectCodeForAcronym("OBSTRN");
  t.uwtrocCode = ObjectCodeForAcronym("UWTROC");
}

const DisplaySettings& CspSettings() {
  const DisplaySettings* s = CspSymbols().settings;
  // The settings pointer is null until InitCspSymbolTable has run; the fallback gives earlier
  // callers the same object.
  return s ? *s : DisplaySettings::Instance();
}

}  // namespace Vantir
