// PSL file loader and writer, index lookups and the process-wide library.
#include "presentation/presentation_library.h"

#include "foundation/byte_cursor.h"
#include "foundation/resource.h"
#include "presentation/byte_io.h"

namespace Vantir {

namespace {

// Fills a library from a reader, writes it back in the same layout, and turns names into 16-bit
// indexes and back. Load and WriteBinary mirror each other, so a change to one section's order
// must be made in both. The name lookups ask the matching list for a position and pass it through
// ToIndex16; the reverse lookups return references, with one shared empty string standing in for
// an index that names nothing. The Lookup functions do the same work against the single instance
// held in ProcessSlot, which SetProcessPresentationLibrary replaces.
const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

// Narrows a list position without wrapping: 32767 stays 32767, while 32768 becomes -1 instead of
// turning into another negative number.
int16_t ToIndex16(int32_t index) { return index >= 0 && index <= INT16_MAX ? static_cast<int16_t>(index) : -1; }

const std::string& NameAt(const Symbols& list, int32_t index) {
  const Symbol* s = list.At(index);
  return s ? s->name : EmptyName();
}

std::unique_ptr<PresentationLibrary>& ProcessSlot() {
  static std::unique_ptr<PresentationLibrary> slot;
  return slot;
}

}  // namespace

void PresentationLibrary::Clear() {
  version = 0;
  symbols.Clear();
  lineStyles.Clear();
  patterns.Clear();
  colourTables.Clear();
}

bool PresentationLibrary::Load(IReader* reader) {
  if (!reader || !reader->IsOpen()) return false;
  Clear();
  uint8_t header[8];
  // Only the three letters are compared; the fourth byte may hold anything, and WriteBinary puts 0
  // there.
  if (reader->Read(header, 8) != 8 || header[0] != 'P' || header[1] != 'S' || header[2] != 'L') return false;
  int32_t readVersion = 0;
  // The cursor starts at offset 4, just past the letters and the spare byte.
  ByteCursor(header, sizeof header, 4).I32(readVersion);
  // The sections carry no tags, so each reader must start where the previous one stopped. The &&
  // chain stops at the first failure, and version is set only once all four have succeeded.
  if (colourTables.Read(*reader) && symbols.ReadBinary(*reader) && lineStyles.ReadBinary(*reader) &&
      patterns.ReadBinary(*reader)) {
    version = readVersion;
    return true;
  }
  Clear();
  return false;
}

void PresentationLibrary::WriteBinary(std::vector<uint8_t>& out) const {
  out.push_back('P');
  out.push_back('S');
  out.push_back('L');
  out.push_back(0);
  PslBytes::PutI32(out, version);
  colourTables.Write(out);
  symbols.WriteBinary(out);
  lineStyles.WriteBinary(out);
  patterns.WriteBinary(out);
}

int16_t PresentationLibrary::ColourIndex(std::string_view token) const {
  return ToIndex16(colourTables.TokenIndex(token));
}
int16_t PresentationLibrary::SymbolIndex(std::string_view name) const { return ToIndex16(symbols.IndexOf(name)); }
int16_t PresentationLibrary::LinestyleIndex(std::string_view name) const {
  return ToIndex16(lineStyles.IndexOf(name));
}
int16_t PresentationLibrary::PatternIndex(std::string_view name) const { return ToIndex16(patterns.IndexOf(name)); }

const std::string& PresentationLibrary::ColourName(int32_t index) const {
  const std::string* name = colourTables.TokenName(index);
  return name ? *name : EmptyName();
}
const std::string& PresentationLibrary::SymbolName(int32_t index) const { return NameAt(symbols, index); }
const std::string& PresentationLibrary::LinestyleName(int32_t index) const { return NameAt(lineStyles, index); }
const std::string& PresentationLibrary::PatternName(int32_t index) const { return NameAt(patterns, index); }

PresentationLibrary* ProcessPresentationLibrary() { return ProcessSlot().get(); }

void SetProcessPresentationLibrary(std::unique_ptr<PresentationLibrary> library) {
  // Assigning destroys the library that was installed before, so pointers from
  // ProcessPresentationLibrary and name references into it dangle from here on.
  ProcessSlot() = std::move(library);
}

int16_t LookupColourIndex(std::string_view token) {
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  return lib ? lib->ColourIndex(token) : -1;
}
int16_t LookupSymbolIndex(std::string_view name) {
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  return lib ? lib->SymbolIndex(name) : -1;
}
int16_t LookupLinestyleIndex(std::string_view name) {
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  return lib ? lib->LinestyleIndex(name) : -1;
}
int16_t LookupPatternIndex(std::string_view name) {
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  return lib ? lib->PatternIndex(name) : -1;
}

bool LoadEmbeddedPresentationLibrary(PresentationLibrary& library) {
  ResourceBlock block;
  // A resource of zero bytes counts as missing. One that holds data settles the result: if Load
  // rejects it, the file below is not tried.
  if (LoadModuleResource(&block, nullptr, u"IDR_VANTIR_PSLB", u"VANTIR_RES") && block.Size() > 0) {
    MemReader reader(block.Data(), block.Size());
    return library.Load(&reader);
  }
  std::string path = FindFallbackFile("vantir.pslb");
  if (path.empty()) return false;
  FileReader file;
  if (!file.OpenMode(path, "rb")) return false;
  return library.Load(&file);
}

}  // namespace Vantir
