// The conditional symbology framework: start-up table, reading attribute numbers, the drawer's
// edge rule and shared lists, dispatch by procedure id, and SYMINS.
#include <gtest/gtest.h>

#include "presentation/csp_dispatch.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Attrs;
using CspTest::Describe;
using CspTest::EdgeOffset;

// Tests the framework from the bottom up: the resolved table and the number readers, then the
// drawer's edges and shared lists, then which procedure a pass picks, and last whole dispatches
// for points, lines and areas. Instruction lists are parsed from text with the process library,
// and results are compared as Describe text or, where ownership matters, by list address.
// Procedures read the current feature, so each test loads one before it runs them.
InstructionList Own(const char* text) {
  InstructionList list;
  ParseInstructionText(text, ProcessPresentationLibrary(), list);
  return list;
}

// Uses the S-52 parser, whose TX carries more fields than the text Describe prints, such as the
// font string and the text group.
InstructionList S52(const char* text) {
  InstructionList list;
  ParseS52InstructionText(text, ProcessPresentationLibrary(), list);
  return list;
}

// Each call builds a separate list with equal content, which lets the sharing tests tell equality
// of content from identity of address.
InstructionList OneLine(const char* colour) {
  InstructionList list;
  list.push_back(MakeLS(kLineSolid, 2, colour));
  return list;
}

class FrameworkTest : public CspTest::CspTestBase {};

TEST_F(FrameworkTest, TableResolvesDigitSetsAndClassCodes) {
  const CspSymbolTable& t = CspSymbols();
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  for (int k = 0; k < 6; ++k) {
    // Stops the test on a negative base, because the next line adds 7 to it and would otherwise
    // look up an unrelated symbol.
    ASSERT_GE(t.soundingShallow[k], 0);
    // A set is stored as one base number, and the digit is added to it. For k = 2 the base plus 7
    // must be SOUNDS27, which holds only if the library numbers the digits of a set consecutively.
    EXPECT_EQ(lib->SymbolName(t.soundingShallow[k] + 7), "SOUNDS" + std::to_string(k) + "7");
    ASSERT_GE(t.soundingDeep[k], 0);
  }
  for (int k = 0; k < 7; ++k) EXPECT_EQ(lib->SymbolName(t.contourLabel[k] + 9), "SAFCON" + std::to_string(k) + "9");
  EXPECT_EQ(lib->SymbolName(t.soundingShallowA1), "SOUNDSA1");
  EXPECT_EQ(lib->SymbolName(t.soundingDeepC2), "SOUNDGC2");
  EXPECT_EQ(t.depareCode, CspTest::ClassCode("DEPARE"));
  for (int32_t code : {t.drgareCode, t.depareCode, t.coalneCode, t.obstrnCode, t.uwtrocCode}) EXPECT_GT(code, 0);
  // The table points at the live settings, so a change a test makes is visible through it without
  // resolving the table again.
  EXPECT_EQ(t.settings, &DisplaySettings::Instance());
}

// Needs no engine or settings, hence the plain TEST. Both readers take the longest number at the
// start and ignore the rest, and give 0 when there is none.
TEST(CspNumbers, LeadingNumbersAndValueLists) {
  struct IntCase {
    const char* text;
    // Values out of range stop at the int32 limits instead of wrapping, and 4.9 is cut to 4, not
    // rounded.
    int32_t value;
  } ints[] = {{"7a", 7}, {"", 0}, {"-12", -12}, {"+3", 3}, {"x5", 0}, {"99999999999", INT32_MAX},
              {"-99999999999", INT32_MIN}, {"4.9", 4}};
  for (const IntCase& c : ints) EXPECT_EQ(LeadingInt(c.text), c.value) << c.text;
  struct NumberCase {
    const char* text;
    // An exponent without digits is dropped, so 2e reads as 2. An overflowing 1e999 becomes the
    // largest finite double, not infinity.
    double value;
  } numbers[] = {{"12.5", 12.5}, {"-0.75m", -0.75}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0}, {"2e", 2.0},
                 {"abc", 0.0},   {"", 0.0},         {"-", 0.0},  {"1e999", 1.7976931348623157e308}};
  for (const NumberCase& c : numbers) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
  // The empty item and 40 are left out, and the others keep their order. The next case shows that
  // a slash separates values as a comma does.
  EXPECT_EQ(ParseValueSequence("1, 3 ,,40,4"), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ParseValueSequence("6/1"), (std::vector<int>{6, 1}));
  EXPECT_EQ(ParseValueSequence(" 11 "), (std::vector<int>{11}));
  EXPECT_TRUE(ParseValueSequence("  ").empty());
}

// Entries are keyed by edge offset, so features sharing an edge compete for it. Priority 5 is
// offered first, then 4, then 5 again; the last taker replaces the list, the reference and the
// direction.
TEST_F(FrameworkTest, EdgePriorityRule) {
  CspDrawer drawer;
  InstructionList a = OneLine("CHBLK"), b = OneLine("CHGRD");
  EXPECT_TRUE(drawer.AddFeature(10, 32, false, false, 5, &a, 1));
  EXPECT_FALSE(drawer.AddFeature(10, 64, true, true, 4, &b, 2));  // lower priority refused
  // The refused call must leave the entry as it was, still pointing at the first list.
  EXPECT_EQ(drawer.Edges().at(10).list, &a);
  EXPECT_TRUE(drawer.AddFeature(10, 64, true, true, 5, &b, 3));  // equal priority takes the edge
  const EdgeEntry& e = drawer.Edges().at(10);
  EXPECT_EQ(e.list, &b);
  EXPECT_EQ(e.size, 32u);  // the first writer's size stays
  EXPECT_EQ(e.featureRef, 3u);
  EXPECT_TRUE(e.reversed);
}

// Flag 0x10 takes an edge out for areas and lines alike, 0x80 only for areas, and 0x20 marks it
// reversed. Of the four area edges, numbers 0 and 3 therefore remain.
TEST_F(FrameworkTest, AddFeatureListSkipsEdgesByPrimitive) {
  InstructionList a = OneLine("CHBLK");
  CspTest::LoadEdges(3, {}, {0, 0x10, 0x80, 0x20});
  CspDrawer drawer;
  EXPECT_TRUE(drawer.AddFeatureList(3, true, 3, &a, 0));
  EXPECT_EQ(drawer.Edges().size(), 2u);
  EXPECT_TRUE(drawer.Edges().at(EdgeOffset(3)).reversed);
  // A point has no edges to add, so primitive 1 is refused.
  EXPECT_FALSE(drawer.AddFeatureList(1, true, 3, &a, 0));
  CspTest::LoadEdges(2, {}, {0, 0x10, 0x80});
  CspDrawer lines;
  EXPECT_TRUE(lines.AddFeatureList(2, false, 3, &a, 0));
  EXPECT_EQ(lines.Edges().size(), 2u);  // bit 7 does not matter for lines
  CspTest::LoadEdges(2, {}, {0x10});
  // The result speaks for this call alone: its one edge is skipped, so it is false although the
  // drawer still holds two edges from before.
  EXPECT_FALSE(lines.AddFeatureList(2, false, 3, &a, 0));
}

// The inner blocks matter, because SharedListUse hands its list to the drawer when it goes out of
// scope. The checks after each block see the outcome.
TEST_F(FrameworkTest, SharedListsAreInternedOnceAndUnusedListsDropped) {
  CspDrawer drawer;
  const InstructionList* first = nullptr;
  {
    SharedListUse use(drawer, OneLine("CHBLK"));
    // Kept for comparison after the block. Interning must not change the address, since the edge
    // entry has already stored this pointer.
    first = use.List();
    EXPECT_TRUE(use.AddEdge(10, 16, false, false, 5, 0));
    EXPECT_EQ(drawer.FindSharedInstructionList(OneLine("CHBLK")), nullptr);  // not yet: taken at the end
  }
  EXPECT_EQ(drawer.SharedListCount(), 1u);
  EXPECT_EQ(drawer.FindSharedInstructionList(OneLine("CHBLK")), first);
  {
    SharedListUse use(drawer, OneLine("CHBLK"));
    EXPECT_EQ(use.List(), first);  // the equal list is reused, the new one destroyed
    use.AddEdge(20, 16, false, false, 5, 0);
  }
  EXPECT_EQ(drawer.SharedListCount(), 1u);
  EXPECT_EQ(drawer.Edges().at(20).list, first);
  {
    // Refused on priority: a list no edge took is not interned.
    SharedListUse use(drawer, OneLine("CHGRD"));
    // Edge 10 is held at priority 5, so 1 loses.
    EXPECT_FALSE(use.AddEdge(10, 16, false, false, 1, 0));
  }
  EXPECT_EQ(drawer.SharedListCount(), 1u);
  EXPECT_EQ(drawer.FindSharedInstructionList(OneLine("CHGRD")), nullptr);
  {
    SharedListUse empty(drawer, InstructionList{});
    EXPECT_EQ(empty.List(), nullptr);
    // Edge 30 is free and the priority is high, so only the missing list can be the reason for the
    // refusal.
    EXPECT_FALSE(empty.AddEdge(30, 16, false, false, 9, 0));
  }
  EXPECT_EQ(drawer.Edges().count(30), 0u);
  drawer.Clear();
  EXPECT_EQ(drawer.SharedListCount(), 0u);
  EXPECT_TRUE(drawer.Edges().empty());
}

// A drawer that, like the per-frame pass, never takes line work.
class NoLineWorkDrawer : public CspDrawer {
 public:
  bool AddFeature(uint32_t offset, uint32_t size, bool lineWork, bool reversed, uint8_t priority,
                  const InstructionList* list, uint32_t ref) override {
    // Returning false tells the caller that no entry points at its list. Other work still goes
    // through the base class and its priority rule.
    if (lineWork) return false;
    return CspDrawer::AddFeature(offset, size, lineWork, reversed, priority, list, ref);
  }
};

// The restricted area yields a centred symbol as well as boundary lines. The symbol must come out
// although both edges are refused, and the refused line list must not stay in the shared store.
TEST_F(FrameworkTest, ListsRefusedByThePassFilterAreNotKept) {
  NoLineWorkDrawer drawer;
  CspTest::LoadEdges(3, {{"RESTRN", "7"}}, {0, 0});
  InstructionList out;
  uint8_t priority = 3;
  drawer.ApplyResare(out, priority);
  EXPECT_EQ(Describe(out), "SY(ENTRES51)");
  EXPECT_TRUE(drawer.Edges().empty());
  EXPECT_EQ(drawer.SharedListCount(), 0u);
}

TEST_F(FrameworkTest, DecidingProcedures) {
  struct Case {
    const char* list;
    uint8_t areaLevel;
    // The numbers are procedure ids, with 0 for none. With SLCONS03 and QUAPOS01 in one list, the
    // later call decides for lines and tile points, giving 12 or 19 by order, while the tile area
    // gets 19 either way.
    uint8_t frameArea, tileArea, line, framePoint, tilePoint;
  } cases[] = {
      {"CS(RESTRN01);CS(RESARE02)", 15, 16, 0, 0, 0, 0},
      {"CS(SEABED01);CS(DEPARE01)", 3, 0, 0, 0, 0, 0},
      {"CS(WRECKS02);CS(OBSTRN04)", 28, 0, 0, 0, 0, 0},
      {"CS(SLCONS03);CS(QUAPOS01)", 0, 0, 19, 12, 0, 12},
      {"CS(QUAPOS01);CS(SLCONS03)", 0, 0, 19, 19, 0, 19},
      {"CS(SYMINS01);CS(RESTRN01)", 0, 16, 23, 23, 23, 23},
      {"CS(LIGHTS05);CS(TOPMAR01)", 0, 0, 0, 0, 7, 24},
      {"CS(LITDSN01)", 0, 0, 0, 0, 0, 0},
      {"CS(DEPCNT02);LS(SOLD,1,CHBLK)", 0, 0, 0, 4, 0, 0},
  };
  for (const Case& c : cases) {
    InstructionList list = Own(c.list);
    EXPECT_EQ(AreaLevelProcedure(list), c.areaLevel) << c.list;
    EXPECT_EQ(PrimitiveProcedure(CspPass::kFrame, 3, list), c.frameArea) << c.list;
    EXPECT_EQ(PrimitiveProcedure(CspPass::kTile, 3, list), c.tileArea) << c.list;
    EXPECT_EQ(PrimitiveProcedure(CspPass::kFrame, 2, list), c.line) << c.list;
    // Shares the column with the line above because the choice for lines is the same in both
    // passes.
    EXPECT_EQ(PrimitiveProcedure(CspPass::kTile, 2, list), c.line) << c.list;
    EXPECT_EQ(PrimitiveProcedure(CspPass::kFrame, 1, list), c.framePoint) << c.list;
    EXPECT_EQ(PrimitiveProcedure(CspPass::kTile, 1, list), c.tilePoint) << c.list;
  }
  // Shows that LITDSN01 does parse to a procedure call, so the zeros in its row come from the
  // choice and not from an empty list.
  EXPECT_EQ(Own("CS(LITDSN01)")[0]->type, kInstCS);
  // An area-level procedure may also serve other primitives, depending on the pass: this one
  // serves points per tile but not per frame.
  EXPECT_TRUE(AreaLevelProcedureServes(CspPass::kTile, kCspObstrn, 1));
  EXPECT_FALSE(AreaLevelProcedureServes(CspPass::kFrame, kCspObstrn, 1));
  EXPECT_FALSE(AreaLevelProcedureServes(CspPass::kTile, kCspWrecks, 2));
  EXPECT_FALSE(AreaLevelProcedureServes(CspPass::kTile, kCspResare, 2));
  EXPECT_TRUE(AreaLevelProcedureServes(CspPass::kFrame, kCspDepare, 3));
}

// Texts are left to the frame pass, and line work and fills to the tile pass. A plain symbol goes
// per tile on a point, but per frame on a line or area.
TEST_F(FrameworkTest, PassesConsiderRecordsByInstructionKinds) {
  struct Case {
    const char* list;
    bool framePoint, frameLine, tilePoint, tileLine, tileArea;
  } cases[] = {
      {"TX(OBJNAM,1,2,3,'15110',0,0,CHBLK,26)", true, true, false, false, false},
      {"SY(LOWACC01)", false, true, true, false, false},
      {"LS(SOLD,1,CHBLK)", false, false, false, true, true},
      {"AC(DEPVS)", false, false, false, false, true},
      {"CS(LIGHTS05)", true, true, true, true, true},
      {"CS(QUAPOS01)", false, false, true, true, true},
      {"CS(RESTRN01)", false, true, true, true, false},
  };
  for (const Case& c : cases) {
    InstructionList list = S52(c.list);
    // Text that fails to parse would leave an empty list and make the checks below meaningless, so
    // the test ends here instead.
    ASSERT_EQ(list.size(), 1u) << c.list;
    EXPECT_EQ(PassConsidersRecord(CspPass::kFrame, 1, list), c.framePoint) << c.list;
    EXPECT_EQ(PassConsidersRecord(CspPass::kFrame, 2, list), c.frameLine) << c.list;
    // Lines and areas share one column in the frame pass, while the tile pass has one for each.
    EXPECT_EQ(PassConsidersRecord(CspPass::kFrame, 3, list), c.frameLine) << c.list;
    EXPECT_EQ(PassConsidersRecord(CspPass::kTile, 1, list), c.tilePoint) << c.list;
    EXPECT_EQ(PassConsidersRecord(CspPass::kTile, 2, list), c.tileLine) << c.list;
    EXPECT_EQ(PassConsidersRecord(CspPass::kTile, 3, list), c.tileArea) << c.list;
  }
}

TEST_F(FrameworkTest, PointDispatch) {
  CspDrawer drawer;
  InstructionList out;
  // A light procedure on a buoy draws nothing in either pass.
  CspTest::LoadPoint({{"COLOUR", "1"}});
  const InstructionList lights = Own("CS(LIGHTS05)");
  // The class comes from the argument and not from the loaded record, so the same feature serves
  // here as a buoy and below as a light.
  RunPointProcedure(CspPass::kFrame, drawer, CspTest::ClassCode("BOYLAT"), lights, out);
  RunPointProcedure(CspPass::kTile, drawer, CspTest::ClassCode("BOYLAT"), lights, out);
  EXPECT_TRUE(out.empty());
  // On a light: texts per frame, symbols per tile.
  RunPointProcedure(CspPass::kFrame, drawer, kLightsClassCode, lights, out);
  EXPECT_EQ(Describe(out), "TX('LITDSN',2,2,0,CHBLK,DEPMD)");
  // Procedures append to the list, so it is emptied before the next pass is checked.
  out.clear();
  RunPointProcedure(CspPass::kTile, drawer, kLightsClassCode, lights, out);
  EXPECT_EQ(Describe(out), "SYD(LIGHTS13,135)");
  out.clear();

  // Low-accuracy mark: SLCONS without a viewing-group test, QUAPOS only with 31011 on.
  auto& groups = DisplaySettings::Instance().viewingGroups;
  // A reference into the live settings; TearDown puts the groups back.
  groups[31011] = false;
  // Point flag 4 is what brings out the low-accuracy mark in the calls below.
  CspTest::LoadPoint({}, {}, 4);
  RunPointProcedure(CspPass::kTile, drawer, 1, Own("CS(SLCONS03)"), out);
  EXPECT_EQ(Describe(out), "SY(LOWACC01)");
  out.clear();
  RunPointProcedure(CspPass::kTile, drawer, 1, Own("CS(QUAPOS01)"), out);
  EXPECT_TRUE(out.empty());
  groups[31011] = true;
  RunPointProcedure(CspPass::kTile, drawer, 1, Own("CS(QUAPOS01)"), out);
  EXPECT_EQ(Describe(out), "SY(LOWACC01)");
  out.clear();
  // The group is on and the flag still set, so the empty result comes from the pass alone.
  RunPointProcedure(CspPass::kFrame, drawer, 1, Own("CS(QUAPOS01)"), out);
  EXPECT_TRUE(out.empty());

  CspTest::LoadPoint({{"TOPSHP", "3"}});
  RunPointProcedure(CspPass::kTile, drawer, 1, Own("CS(TOPMAR01)"), out);
  EXPECT_EQ(Describe(out), "SY(TOPMAR30)");
}

TEST_F(FrameworkTest, LineDispatch) {
  CspDrawer drawer;
  // Only the style's line work is combined with the SYMINS instructions. Its symbol is left out,
  // and the fill from the attribute is sorted to the front.
  const InstructionList style = Own("LS(DASH,1,CHGRD);SY(LOWACC01);CS(SYMINS01)");
  CspTest::LoadEdges(2, {{"SYMINS", "LC(LOWACC21);AC(DEPVS)"}}, {0, 0});
  RunLineProcedure(CspPass::kTile, drawer, 1, 5, style, 44);
  ASSERT_EQ(drawer.Edges().size(), 2u);
  const EdgeEntry& e = drawer.Edges().at(EdgeOffset(0));
  EXPECT_EQ(Describe(*e.list), "AC(DEPVS);LS(DASH,1,CHGRD);LC(LOWACC21)");
  EXPECT_TRUE(e.lineWork);
  EXPECT_EQ(e.featureRef, 44u);
  // Both edges use one list, so it is stored once.
  EXPECT_EQ(drawer.SharedListCount(), 1u);

  // Without a procedure the style list itself is handed over; QUAPOS after SLCONS runs QUALIN.
  CspDrawer plain;
  // Named, not temporary, because the drawer keeps the address of this very list. The call with
  // both procedures further down can pass a temporary, as its edges get a list made by the
  // procedure.
  const InstructionList lines = Own("LS(SOLD,1,CHBLK)");
  RunLineProcedure(CspPass::kTile, plain, 1, 5, lines, 0);
  EXPECT_EQ(plain.Edges().at(EdgeOffset(0)).list, &lines);
  CspDrawer quality;
  RunLineProcedure(CspPass::kTile, quality, 1, 5, Own("CS(SLCONS03);CS(QUAPOS01)"), 0);
  EXPECT_EQ(Describe(*quality.Edges().at(EdgeOffset(0)).list), "LS(SOLD,1,CSTLN)");
}

TEST_F(FrameworkTest, AreaDispatch) {
  // ResetSettings left no text groups listed, so group 26 has to be switched on for the first
  // SYMINS text to appear.
  DisplaySettings::Instance().textGroups[26] = true;
  CspDrawer drawer;
  AreaProcedureOutput out;
  CspTest::LoadEdges(3, {{"RESTRN", "24"}}, {0});
  RunAreaProcedure(CspPass::kFrame, drawer, 3, Own("AC(DEPVS);CS(RESTRN01)"), 0, out);
  EXPECT_EQ(Describe(out.centred), "SY(FSHRES51)");
  // The output collects across calls, so a fresh one keeps the earlier symbol out of the next
  // check.
  out = AreaProcedureOutput();
  CspTest::LoadEdges(3, {}, {0});
  RunAreaProcedure(CspPass::kFrame, drawer, 3, Own("CS(RESTRN01)"), 0, out);
  EXPECT_TRUE(out.centred.empty());

  CspTest::LoadEdges(3, {{"SYMINS", "SY(LOWACC01);TX('a',1,2,3,'15110',0,0,CHBLK,26);"
                                    "TX('b',1,2,3,'15110',0,0,CHBLK,27);LS(DOTT,2,CHBLK);AP(DIAMOND1)"}},
                     {0, 0});
  out = AreaProcedureOutput();
  // The frame pass takes the symbol and the texts from SYMINS and leaves the line and the pattern
  // to the tile pass below.
  RunAreaProcedure(CspPass::kFrame, drawer, 3, Own("CS(SYMINS01)"), 0, out);
  EXPECT_EQ(Describe(out.centred), "SY(LOWACC01)");
  ASSERT_EQ(out.texts.size(), 1u);  // text group 27 is not on
  EXPECT_TRUE(drawer.Edges().empty());

  out = AreaProcedureOutput();
  RunAreaProcedure(CspPass::kTile, drawer, 3, Own("CS(SYMINS01)"), 0, out);
  EXPECT_EQ(Describe(out.fills), "AP(DIAMOND1)");
  ASSERT_EQ(drawer.Edges().size(), 2u);
  EXPECT_EQ(Describe(*drawer.Edges().at(EdgeOffset(0)).list), "LS(DOTT,2,CHBLK)");
  // The style's own line work wins over the SYMINS lines.
  CspDrawer own;
  const InstructionList style = Own("LS(SOLD,1,CHBLK);CS(SYMINS01)");
  RunAreaProcedure(CspPass::kTile, own, 3, style, 0, out);
  // Compares addresses: the edge must hold the style list itself, which is also why no shared list
  // is made.
  EXPECT_EQ(own.Edges().at(EdgeOffset(0)).list, &style);
  EXPECT_EQ(own.SharedListCount(), 0u);
}

TEST_F(FrameworkTest, SyminsAppendsSortedAndDropsProcedureCalls) {
  CspDrawer drawer;
  InstructionList out;
  AppendIfMade(out, MakeLS(kLineSolid, 1, "CHBLK"));
  CspTest::LoadPoint({{"SYMINS", "TX('x',1,2,3,'15110',0,0,CHBLK,26);CS(LIGHTS05);SY(LOWACC01)"}});
  drawer.ApplySymins(out);
  // The existing line stays, the CS call is gone, and the symbol now precedes the text although it
  // was written last.
  EXPECT_EQ(Describe(out), "LS(SOLD,1,CHBLK);SY(LOWACC01);TX('x',2,0,0,CHBLK,-)");
  // Empty or absent: unchanged and unsorted.
  InstructionList unsorted;
  AppendIfMade(unsorted, MakeSY("LOWACC01"));
  AppendIfMade(unsorted, MakeAC("DEPVS"));
  // Sorting would put the fill before the symbol, so the unchanged order proves that an attribute
  // without content returns early.
  for (const Attrs& attrs : {Attrs{{"SYMINS", ""}}, Attrs{}}) {
    CspTest::LoadPoint(attrs);
    drawer.ApplySymins(unsorted);
    EXPECT_EQ(Describe(unsorted), "SY(LOWACC01);AC(DEPVS)");
  }
}

}  // namespace
}  // namespace Vantir
