// JSON form of symbols, line styles and patterns: reading, writing back, and the texts that must fail.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "presentation/presentation_library.h"
#include "tests/support/psl_fixture.h"

namespace Vantir {
namespace {

using json = nlohmann::json;

// A null argument leaves its key out of the object altogether, so a case can tell an absent pen,
// brush or path from one that is present but malformed.
json PathStroke(const char* pen, const char* brush, const char* path) {
  json j = json::object();
  if (pen) j["pen"] = pen;
  if (brush) j["brush"] = brush;
  if (path) j["path"] = path;
  return j;
}

TEST(SymbolJson, PathTextReadsIntoOpcodesAndCoordinates) {
  SkPath p;
  // Blanks and empty pieces between semicolons must be skipped. The byte after L counts points,
  // not numbers, so four numbers give 2. A splits its five numbers: 5,6,7 go to the coordinates,
  // while the flags 1 and 0 follow the opcode as bytes.
  ASSERT_TRUE(p.FromJson(PathStroke("255,CHBLK,2", nullptr, " M10,20 ; L30,20, 30,40;;Z ;A5,6,7,1,0;E1,2,3,4")));
  EXPECT_EQ(p.opcodes, (std::vector<uint8_t>{'M', 'L', 2, 'Z', 'A', 1, 0, 'E'}));
  EXPECT_EQ(p.coordinates, (std::vector<int16_t>{10, 20, 30, 20, 30, 40, 5, 6, 7, 1, 2, 3, 4}));
  ASSERT_TRUE(p.pen);
  // A pen of three pieces names no cap or join, so they take their defaults, 1 and 0. The writer
  // gives the short form back for these values, as the pen text below shows.
  EXPECT_EQ(p.pen->cap, 1);
  EXPECT_EQ(p.pen->join, 0);
  EXPECT_EQ(p.pen->width, 2);
  json out;
  p.ToJson(out);
  EXPECT_EQ(out["pen"], "255,CHBLK,2");
  // What is written is the normal form, not the text that was read: the blanks, the doubled
  // semicolons and the leading space are gone.
  EXPECT_EQ(out["path"], "M10,20;L30,20,30,40;Z;A5,6,7,1,0;E1,2,3,4");
  EXPECT_FALSE(out.contains("brush"));

  SkPath five;
  ASSERT_TRUE(five.FromJson(PathStroke("128,CHRED,3,2,1", "64,CHGRN", "L1,2")));
  json out5;
  five.ToJson(out5);
  EXPECT_EQ(out5["pen"], "128,CHRED,3,2,1");
  EXPECT_EQ(out5["brush"], "64,CHGRN");
  EXPECT_EQ(out5["path"], ";L1,2");  // a path that does not start with M or E begins with ";"

  // 300 points need two L opcodes (255 and 45).
  std::string many = "M0,0;L";
  // A comma goes before each point but the first, so the list has neither a leading nor a trailing
  // one.
  for (int i = 0; i < 300; ++i) many += (i ? "," : "") + std::to_string(i) + "," + std::to_string(-i);
  SkPath big;
  ASSERT_TRUE(big.FromJson(PathStroke(nullptr, "255,CHRED", many.c_str())));
  // The count is a single byte, so a long L has to be split: 300 = 255 + 45. The coordinates run
  // on across the split, 2 for M and 2 * 300 for the points, 602 in all.
  EXPECT_EQ(big.opcodes, (std::vector<uint8_t>{'M', 'L', 255, 'L', 45}));
  EXPECT_EQ(big.coordinates.size(), 602u);
  // An L without numbers adds nothing; numbers wider than the fields are truncated to them.
  SkPath trunc;
  // 70000 does not fit 16 bits and keeps its low ones, 70000 - 65536 = 4464; the alpha 300 keeps
  // its low byte, 300 - 256 = 44. Neither makes the read fail.
  ASSERT_TRUE(trunc.FromJson(PathStroke("300,CHBLK,1", nullptr, "M70000,-1;L")));
  EXPECT_EQ(trunc.opcodes, (std::vector<uint8_t>{'M'}));
  EXPECT_EQ(trunc.coordinates[0], static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(trunc.pen->alpha, 300 & 0xFF);
}

// Each stroke has one fault and is otherwise well formed, so a failure can be put down to the
// fault its case names.
TEST(SymbolJson, MalformedStrokesFail) {
  struct Case {
    const char* what;
    json stroke;
  } cases[] = {
      {"neither pen nor brush", PathStroke(nullptr, nullptr, "M0,0")},
      {"pen of four pieces", PathStroke("255,CHBLK,1,2", nullptr, "M0,0")},
      {"brush of three pieces", PathStroke(nullptr, "255,CHBLK,1", "M0,0")},
      {"pen not a string", json{{"pen", 5}, {"path", "M0,0"}}},
      {"path missing", PathStroke("255,CHBLK,1", nullptr, nullptr)},
      {"L with an odd count", PathStroke("255,CHBLK,1", nullptr, "M0,0;L1,2,3")},
      {"M with three numbers", PathStroke("255,CHBLK,1", nullptr, "M0,0,1")},
      {"Z followed by a number", PathStroke("255,CHBLK,1", nullptr, "M0,0;Z1")},
      {"lower-case command", PathStroke("255,CHBLK,1", nullptr, "m0,0")},
      {"letter outside the table", PathStroke("255,CHBLK,1", nullptr, "X0,0")},
  };
  for (const Case& c : cases) {
    SkPath p;
    EXPECT_FALSE(p.FromJson(c.stroke)) << c.what;
    // Several faults come after parts that read well, such as a good pen and "M0,0" before the odd
    // L. A failed read must not leave those parts in the stroke.
    EXPECT_FALSE(p.pen || p.brush || !p.opcodes.empty()) << c.what << " left data behind";
  }
}

TEST(SymbolJson, SymbolsPatternsAndCollections) {
  Symbol s;
  // The stroke has "at" and "symbolName" in place of a pen and path, which makes it a symbol call,
  // kind 2. The blank after the comma in the pivot is allowed.
  ASSERT_TRUE(s.FromJson(json{{"name", "ABC"}, {"pivot", "12, 34"}, {"strokes", json::array({json{{"at", "1,2"}, {"symbolName", "DOT"}}})}}));
  EXPECT_EQ(s.pivotX, 12);
  EXPECT_EQ(s.pivotY, 34);
  ASSERT_EQ(s.strokes.size(), 1u);
  EXPECT_EQ(s.strokes[0]->kind, 2);
  EXPECT_FALSE(s.FromJson(json{{"name", "ABC"}, {"pivot", "12;34"}, {"strokes", json::array()}}));
  EXPECT_FALSE(s.FromJson(json{{"name", "ABC"}, {"pivot", "1,2"}, {"strokes", json::array({5})}}));
  // The same symbol held "ABC" from the successful read above, so an empty name shows that a
  // failed read clears earlier contents too.
  EXPECT_TRUE(s.name.empty());

  json pattern = {{"name", "P"}, {"pivot", "0,0"}, {"strokes", json::array()}, {"fillType", 1}, {"spaceType", 0},
                  {"horzMin", 70000}, {"horzMax", 10000}, {"vertMin", 0}, {"vertMax", 0}};
  Pattern p;
  ASSERT_TRUE(p.FromJson(pattern));
  // A whole number too wide for the field wraps as path coordinates do, 70000 to 4464, but the
  // fraction tried next is refused rather than rounded.
  EXPECT_EQ(p.horzMin, static_cast<int16_t>(70000 & 0xFFFF));
  pattern["horzMin"] = 2000.5;
  EXPECT_FALSE(p.FromJson(pattern));

  // The small library writes to JSON and reads back to the same binary records.
  PresentationLibrary lib;
  TestSupport::BuildSmallLibrary(lib);
  json symbols, patterns;
  lib.symbols.WriteJson(symbols);
  lib.patterns.WriteJson(patterns);
  Symbols symbolsBack;
  Patterns patternsBack;
  ASSERT_TRUE(symbolsBack.ReadJson(symbols));
  ASSERT_TRUE(patternsBack.ReadJson(patterns));
  std::vector<uint8_t> a, b;
  lib.symbols.WriteBinary(a);
  symbolsBack.WriteBinary(b);
  // Comparing the binary records covers the fields they hold without naming each one here.
  EXPECT_EQ(a, b);
  // Emptying both buffers keeps the symbol records out of the pattern comparison.
  a.clear(), b.clear();
  lib.patterns.WriteBinary(a);
  patternsBack.WriteBinary(b);
  EXPECT_EQ(a, b);

  // A repeated name or a non-array fails and leaves the collection empty.
  symbols.push_back(symbols[0]);
  // This collection still holds the symbols read above, so a count of 0 means the failed read
  // dropped them as well as the new ones.
  EXPECT_FALSE(symbolsBack.ReadJson(symbols));
  EXPECT_EQ(symbolsBack.Count(), 0);
  EXPECT_FALSE(patternsBack.ReadJson(json::object()));
  EXPECT_EQ(patternsBack.Count(), 0);

  // A symbol without strokes writes an empty array and reads back.
  Symbol bare;
  bare.name = "BARE";
  json bareJson;
  bare.ToJson(bareJson);
  // The key has to be written even with no strokes: indexing a missing key here would add a null,
  // which is not an array.
  EXPECT_TRUE(bareJson["strokes"].is_array());
  EXPECT_TRUE(s.FromJson(bareJson));
}

}  // namespace
}  // namespace Vantir
