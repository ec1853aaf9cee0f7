// Small presentation libraries for tests.
#include "tests/support/psl_fixture.h"

namespace Vantir::TestSupport {

// Assembles strokes, symbols, a line style and a pattern in memory and can write the result out as
// bytes. MakePath and MakeCall each return one owned stroke, which BuildSmallLibrary moves into a
// named object before that object is itself appended to the library.
std::unique_ptr<SkPath> MakePath(const std::string& penColour, uint8_t penWidth, const std::string& brushColour,
                                 std::vector<uint8_t> opcodes, std::vector<int16_t> coordinates) {
  auto path = std::make_unique<SkPath>();
  // An empty pen colour leaves the pen unset and `penWidth` unused, as for DOT, which passes 0.
  if (!penColour.empty()) {
    path->pen = std::make_unique<SkPen>();
    path->pen->colour = penColour;
    path->pen->width = penWidth;
  }
  if (!brushColour.empty()) {
    path->brush = std::make_unique<SkBrush>();
    path->brush->colour = brushColour;
  }
  path->opcodes = std::move(opcodes);
  path->coordinates = std::move(coordinates);
  return path;
}

std::unique_ptr<SkSC> MakeCall(int16_t x, int16_t y, const std::string& name) {
  auto call = std::make_unique<SkSC>();
  call->atX = x;
  call->atY = y;
  call->symbolName = name;
  return call;
}

void BuildSmallLibrary(PresentationLibrary& library) {
  library.Clear();
  library.version = 20170405;
  library.colourTables.SetTokens({"CHBLK", "CHRED", "CHGRN"});
  // Each palette lists its colours in token order: CHRED is (238, 90, 108) here and (92, 40, 43)
  // in palette 1.
  library.colourTables.AddPalette(0, {Color::FromRgb(7, 7, 7), Color::FromRgb(238, 90, 108), Color::FromRgb(124, 240, 91)});
  library.colourTables.AddPalette(1, {Color::FromRgb(68, 75, 68), Color::FromRgb(92, 40, 43), Color::FromRgb(51, 92, 37)});
  library.colourTables.AddPalette(2, {Color::FromRgb(45, 49, 43), Color::FromRgb(71, 27, 9), Color::FromRgb(36, 50, 5)});

  auto dot = std::make_unique<Symbol>();
  dot->name = "DOT";
  dot->pivotX = 50;
  dot->pivotY = 50;
  dot->strokes.push_back(MakePath("", 0, "CHRED", {'E'}, {0, 0, 100, 100}));
  library.symbols.Append(std::move(dot));

  auto box = std::make_unique<Symbol>();
  box->name = "BOX";
  // The byte after 'L' is a count: four coordinate pairs are one for 'M' and three for 'L'. The
  // two have to be changed together.
  box->strokes.push_back(MakePath("CHBLK", 1, "", {'M', 'L', 3, 'Z'}, {0, 0, 200, 0, 200, 200, 0, 200}));
  library.symbols.Append(std::move(box));

  auto caller = std::make_unique<Symbol>();
  caller->name = "CALLER";
  caller->strokes.push_back(MakeCall(100, 0, "DOT"));
  library.symbols.Append(std::move(caller));

  auto dashes = std::make_unique<Linestyle>();
  dashes->name = "DASHES";
  // Puts the pivot at the height of the dash, which runs from x 0 to 300 at y 100; the DOT call
  // follows 150 units after its end.
  dashes->pivotY = 100;
  dashes->strokes.push_back(MakePath("CHBLK", 2, "", {'M', 'L', 1}, {0, 100, 300, 100}));
  dashes->strokes.push_back(MakeCall(450, 100, "DOT"));
  library.lineStyles.Append(std::move(dashes));

  auto grid = std::make_unique<Pattern>();
  grid->name = "GRID";
  grid->fillType = 1;
  grid->strokes.push_back(MakePath("CHGRN", 1, "", {'M', 'L', 3, 'Z'}, {0, 0, 200, 0, 200, 200, 0, 200}));
  library.patterns.Append(std::move(grid));
}

std::vector<uint8_t> SmallLibraryBytes() {
  PresentationLibrary library;
  BuildSmallLibrary(library);
  std::vector<uint8_t> bytes;
  library.WriteBinary(bytes);
  return bytes;
}

}  // namespace Vantir::TestSupport
