// Presentation library and damaged byte forms for the display-instruction tests.
#include "tests/support/instruction_fixture.h"

#include <string>

namespace Vantir::TestSupport {

namespace {

// Fills a caller's presentation library with elements that have a name and otherwise default
// contents, and cuts byte strings short for damage tests. AddNamed creates each element and moves
// its ownership into the matching collection. The library is cleared first, so building twice does
// not add the names twice.
template <typename Element, typename Collection>
void AddNamed(Collection& collection, const char* name) {
  auto element = std::make_unique<Element>();
  element->name = name;
  collection.Append(std::move(element));
}

}  // namespace

void BuildInstructionLibrary(PresentationLibrary& library) {
  library.Clear();
  library.version = 1;
  std::vector<std::string> tokens = {"NODTA", "CHBLK", "CHYLW", "CHGRF", "CHGRD", "CHMGD", "CHBRN",
                                     "ADINF", "NINFO", "TRFCD", "LANDF", "DEPDW", "CSTLN"};
  std::vector<Color> colours;
  // Red is ten times the index, so a colour identifies its token: CHYLW at index 2 gets 20, CSTLN
  // at index 12 gets 120.
  for (size_t i = 0; i < tokens.size(); ++i)
    colours.push_back(Color::FromRgb(static_cast<uint8_t>(i * 10), 0, 0));
  library.colourTables.SetTokens(tokens);
  library.colourTables.AddPalette(0, colours);
  for (const char* name : {"LIGHTS11", "RDOCAL02", "BRIDGE01", "CTNARE51", "SOUNDG10"})
    AddNamed<Symbol>(library.symbols, name);
  for (const char* name : {"DWRTCL05", "NAVARE51"}) AddNamed<Linestyle>(library.lineStyles, name);
  for (const char* name : {"TSSJCT02", "DIAMOND1"}) AddNamed<Pattern>(library.patterns, name);
}

std::vector<std::vector<uint8_t>> TruncatedForms(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<uint8_t>> forms;
  // Three bytes give forms of 0, 1 and 2 bytes; empty input gives no forms.
  for (size_t n = 0; n < bytes.size(); ++n) forms.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  return forms;
}

}  // namespace Vantir::TestSupport
