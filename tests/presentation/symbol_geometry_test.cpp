// Symbol geometry: path boxes, ink boxes, arc boxes, symbol calls (including cycles) and the path
// walker's refusal to read past a path's arrays.
#include <gtest/gtest.h>

#include "presentation/presentation_library.h"
#include "tests/support/psl_fixture.h"

namespace Vantir {
namespace {

using TestSupport::MakeCall;
using TestSupport::MakePath;

TEST(SymbolGeometry, PathBoxAndInkBox) {
  auto line = MakePath("CHBLK", 1, "", {'M', 'L', 1}, {0, 0, 100, 0});
  EXPECT_EQ(line->Bounds(nullptr), (RectS{0, 0, 100, 0}));
  EXPECT_EQ(line->InkBounds(nullptr), (RectS{-10, -10, 110, 10}));

  struct Case {
    uint8_t width, join;
    int16_t grow;
  } cases[] = {{0, 0, 10}, {1, 0, 10}, {2, 0, 20}, {3, 0, 31}, {2, 1, 200}};
  for (const Case& c : cases) {
    line->pen->width = c.width;
    line->pen->join = c.join;
    RectS ink = line->InkBounds(nullptr);
    EXPECT_EQ(ink.left, -c.grow) << int(c.width) << "/" << int(c.join);
    EXPECT_EQ(ink.bottom, c.grow) << int(c.width) << "/" << int(c.join);
  }

  // A brush-only path inks exactly its geometry; an ellipse spans its box; a path that does not start
  // with M or E has the origin in its box.
  auto disc = MakePath("", 0, "CHRED", {'E'}, {10, 20, 110, 220});
  EXPECT_EQ(disc->InkBounds(nullptr), (RectS{10, 20, 110, 220}));
  auto noMove = MakePath("", 0, "CHRED", {'L', 1}, {50, 60});
  EXPECT_EQ(noMove->Bounds(nullptr), (RectS{0, 0, 50, 60}));
  auto empty = MakePath("CHBLK", 1, "", {}, {});
  EXPECT_EQ(empty->Bounds(nullptr), RectS{});
}

TEST(SymbolGeometry, ArcBoxes) {
  struct Case {
    int16_t x0, y0, x1, y1, r;
    bool large, ccw;
    RectS box;
  } cases[] = {
      {0, 0, 200, 0, 100, false, false, {0, -100, 200, 0}},
      {0, 0, 200, 0, 100, false, true, {0, 0, 200, 100}},
      {0, 0, 200, 0, 50, false, false, {0, 0, 200, 0}},   // chord longer than the diameter
      {0, 0, 200, 0, 0, false, false, {0, 0, 200, 0}},    // radius 0
      {0, 0, 100, 100, 100, false, false, {0, 0, 100, 100}},  // quarter circle about (100, 0)... spans ends
      {0, 0, 100, 0, 100, true, false, {-50, -187, 150, 0}},  // large arc reaches round the far side
  };
  for (const Case& c : cases) {
    RectS box = ArcBounds(c.x0, c.y0, c.x1, c.y1, c.r, c.large, c.ccw);
    EXPECT_EQ(box, c.box) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " r" << c.r << " large "
                          << c.large << " ccw " << c.ccw << ": got " << box.left << "," << box.top << ","
                          << box.right << "," << box.bottom;
  }
  // The arc opcode feeds the same box into a path's bounds.
  auto arc = MakePath("CHBLK", 1, "", {'M', 'A', 0, 0}, {0, 0, 200, 0, 100});
  EXPECT_EQ(arc->Bounds(nullptr), (RectS{0, -100, 200, 0}));
}

// A program that asks for more coordinates than the path holds, or lacks its parameter bytes, ends
// the path there: nothing is read past the arrays (the sanitizers watch) and what came before counts.
TEST(SymbolGeometry, ShortProgramsEndThePath) {
  struct Case {
    const char* what;
    std::vector<uint8_t> ops;
    std::vector<int16_t> xy;
    RectS box;
    int commands;
  } cases[] = {
      {"L asks for more points than remain", {'M', 'L', 5}, {0, 0, 10, 10}, {0, 0, 0, 0}, 1},
      {"L lacks its count byte", {'M', 'L'}, {5, 5, 10, 10}, {5, 5, 5, 5}, 1},
      {"A lacks its flag bytes", {'M', 'A', 0}, {5, 5, 10, 10, 3}, {5, 5, 5, 5}, 1},
      {"E lacks a corner", {'M', 'E'}, {1, 2, 3, 4, 5}, {1, 2, 1, 2}, 1},
      {"C after a complete M", {'M', 'C'}, {0, 0, 1, 1, 2, 2}, {0, 0, 0, 0}, 1},
      {"unknown opcodes take no coordinates", {'M', 'X', 'Z', 'L', 1}, {0, 0, 7, 9}, {0, 0, 7, 9}, 4},
  };
  for (const Case& c : cases) {
    auto path = MakePath("CHBLK", 1, "", c.ops, c.xy);
    EXPECT_EQ(path->Bounds(nullptr), c.box) << c.what;
    PathWalker walker(*path);
    PathCommand cmd;
    int n = 0;
    while (walker.Next(cmd)) ++n;
    EXPECT_EQ(n, c.commands) << c.what;
    EXPECT_FALSE(walker.Next(cmd)) << c.what;  // stays ended
  }
}

TEST(SymbolGeometry, SymbolCallIsPlacedByItsPivot) {
  PresentationLibrary lib;
  TestSupport::BuildSmallLibrary(lib);
  // DOT: ellipse 0..100 with pivot (50, 50); CALLER puts that pivot at (100, 0).
  const Symbol* caller = lib.symbols.At(lib.symbols.IndexOf("CALLER"));
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(SymbolBounds(caller->strokes, &lib), (RectS{50, -50, 150, 50}));
  EXPECT_EQ(caller->strokes[0]->Bounds(&lib), (RectS{50, -50, 150, 50}));
  // Without a library, or to a missing name, a call measures as nothing.
  EXPECT_EQ(caller->strokes[0]->Bounds(nullptr), RectS{});
  EXPECT_EQ(MakeCall(0, 0, "NOSUCH")->InkBounds(&lib), RectS{});
  EXPECT_EQ(SymbolBounds(StrokeList{}, &lib), RectS{});
}

// Symbols calling themselves, directly or in a ring, must still measure in finite time.
TEST(SymbolGeometry, CallCyclesAreCutByTheDepthLimit) {
  PresentationLibrary lib;
  auto self = std::make_unique<Symbol>();
  self->name = "SELF";
  self->strokes.push_back(MakePath("", 0, "CHRED", {'E'}, {0, 0, 10, 10}));
  self->strokes.push_back(MakeCall(10, 0, "SELF"));
  lib.symbols.Append(std::move(self));
  auto a = std::make_unique<Symbol>();
  a->name = "RINGA";
  a->strokes.push_back(MakeCall(0, 0, "RINGB"));
  lib.symbols.Append(std::move(a));
  auto b = std::make_unique<Symbol>();
  b->name = "RINGB";
  b->strokes.push_back(MakeCall(0, 0, "RINGA"));
  lib.symbols.Append(std::move(b));

  const Symbol* s = lib.symbols.At(lib.symbols.IndexOf("SELF"));
  RectS box = SymbolBounds(s->strokes, &lib);
  // Each level shifts the disc 10 to the right; the walk stops after kMaxSymbolCallDepth calls.
  EXPECT_EQ(box, (RectS{0, 0, static_cast<int16_t>(10 + 10 * kMaxSymbolCallDepth), 10}));
  EXPECT_EQ(SymbolBounds(lib.symbols.At(lib.symbols.IndexOf("RINGA"))->strokes, &lib), RectS{});
}

}  // namespace
}  // namespace Vantir
