// Depth areas (fill, dredged areas, safety-contour edges) and depth contours.
#include <gtest/gtest.h>

#include "presentation/csp_drawer.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Attrs;
using CspTest::Describe;
using CspTest::EdgeOffset;

// Depth areas and contours are drawn from small features, and both the fill and the edge entries
// are checked. ApplyDepare appends the fill to the list it is given when its first argument is
// true, and looks for safety-contour edges when its third is true. Those edges come from a table
// in the feature's extra bytes: each edge has a code, and the code says how many depths to take
// from one shared run of values. Entries gather in the drawer under the edge's offset, and edges
// with the same instructions share one list.
class DepthTest : public CspTest::CspTestBase {};

TEST_F(DepthTest, SeabedFillBands) {
  struct Case {
    // The two ends of the depth range. With contours at 5, 10 and 20 m, a range from 5 to 10 is
    // DEPMS, from 10 to 20 DEPMD and from 20 on DEPDW.
    double a, b;
    // Two shades leave only the 10 m split above the drying line. The pattern is added to ranges
    // shallower than that contour: 5 to 10 gets it, 10 to 20 does not.
    bool twoShades, pattern;
    const char* fill;
  } cases[] = {
      {5, 10, false, false, "AC(DEPMS)"},   {10, 20, false, false, "AC(DEPMD)"},
      {0, 2, false, false, "AC(DEPVS)"},    {-2, 0, false, false, "AC(DEPIT)"},
      {20, 50, false, false, "AC(DEPDW)"},  {5, 10, true, false, "AC(DEPVS)"},
      {10, 20, true, false, "AC(DEPDW)"},   {-2, 0, false, true, "AC(DEPIT);AP(DIAMOND1)"},
      {0, 2, false, true, "AC(DEPVS);AP(DIAMOND1)"}, {5, 10, false, true, "AC(DEPMS);AP(DIAMOND1)"},
      {10, 20, false, true, "AC(DEPMD)"},   {25, 30, false, true, "AC(DEPDW)"},
      {4.9999995, 10, false, false, "AC(DEPMS)"},  // reaches the shallow contour within 1e-6
  };
  DisplaySettings& s = DisplaySettings::Instance();
  for (const Case& c : cases) {
    s.twoShades = c.twoShades;
    s.shallowPattern = c.pattern;
    InstructionList out;
    SeabedFill(c.a, c.b, out);
    EXPECT_EQ(Describe(out), c.fill) << c.a << ".." << c.b;
  }
}

TEST_F(DepthTest, DepareFillDefaultsAndDredgedAreas) {
  const int32_t depare = CspTest::ClassCode("DEPARE");
  const int32_t drgare = CspTest::ClassCode("DRGARE");
  CspDrawer drawer;
  InstructionList out;
  CspTest::LoadEdges(3, {}, {0});
  drawer.ApplyDepare(true, 3, false, depare, out);
  EXPECT_EQ(Describe(out), "AC(DEPIT)");  // -1 .. -0.99
  EXPECT_TRUE(drawer.Edges().empty());

  out.clear();
  // The second edge, flagged 0x80, gets no dredged boundary, so one entry is expected.
  CspTest::LoadEdges(3, {{"DRVAL1", "5"}, {"RESTRN", "7"}}, {0, 0x80});
  drawer.ApplyDepare(true, 3, false, drgare, out);
  EXPECT_EQ(Describe(out), "AC(DEPMS);AP(DRGARE01);SY(ENTRES51)");
  ASSERT_EQ(drawer.Edges().size(), 1u);
  EXPECT_EQ(Describe(*drawer.Edges().at(EdgeOffset(0)).list), "LS(DASH,1,CHGRF)");
  EXPECT_TRUE(drawer.Edges().at(EdgeOffset(0)).lineWork);

  out.clear();
  // Entries stay in the drawer between calls; without this the boundary drawn above would still be
  // there and fail the empty check.
  drawer.Clear();
  drawer.ApplyDepare(false, 3, false, drgare, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(drawer.Edges().empty());

  // Another class draws nothing.
  drawer.ApplyDepare(true, 3, true, CspTest::ClassCode("LNDARE"), out);
  EXPECT_TRUE(out.empty());
}

// An edge depth table: 4-bit codes, then the values in edge order.
ExtraEdgeDepths EdgeTable(const std::vector<uint8_t>& codes, std::vector<double> values, int32_t count = -1) {
  ExtraEdgeDepths e;
  e.edgeCount = count >= 0 ? count : int32_t(codes.size());
  e.codes.assign((codes.size() + 1) / 2, 0);
  // Even edges take the low half of a byte and odd ones the high half: codes 1, 1, 2 become 0x11,
  // 0x02.
  for (size_t j = 0; j < codes.size(); ++j) e.codes[j / 2] |= uint8_t(codes[j] << ((j % 2) * 4));
  e.values = std::move(values);
  return e;
}

TEST_F(DepthTest, SafetyEdgesFromEdgeDepthTable) {
  struct Case {
    const char* name;
    double drval1;
    double safety;
    // Code 1 brings the edge's contour, drawn if it equals the safety contour. Code 2 brings the
    // neighbour's depth, drawn if the safety contour falls between the two sides. Code 3 brings
    // both: 7 is not 10, but 5 and 12 lie on either side of it, so the edge is drawn and labelled
    // 7. Code 4 brings none and goes by the area's own depth, 10 passing and 9 not. 1.7e308 stands
    // for a depth not given.
    uint8_t code;
    std::vector<double> values;
    uint8_t flags;
    const char* list;  // "" for no safety edge
  } cases[] = {
      {"contour at safety", 5, 10, 1, {10}, 0, "LS(SOLD,2,DEPSC);SYS(SAFCON21,SAFCON10)"},
      {"contour elsewhere", 5, 10, 1, {5}, 0, ""},
      {"contour not given", 5, 0, 1, {1.7e308}, 0, "LS(SOLD,2,DEPSC);SYS(SAFCON00)"},
      {"shallow beside deep", 5, 10, 2, {12}, 0, "LS(SOLD,2,DEPSC)"},
      {"deep beside shallow", 12, 10, 2, {5}, 0, "LS(SOLD,2,DEPSC)"},
      {"both deeper than safety", 5, 4, 2, {12}, 0, ""},
      {"neighbour not given", 12, 10, 2, {1.7e308}, 0, "LS(SOLD,2,DEPSC)"},
      {"contour off, neighbour decides", 5, 10, 3, {7, 12}, 0, "LS(SOLD,2,DEPSC);SYS(SAFCON07)"},
      {"other boundary, deep", 10, 10, 4, {}, 0, "LS(SOLD,2,DEPSC)"},
      {"other boundary, shallow", 9, 10, 4, {}, 0, ""},
      {"other boundary that does not count", 12, 10, 12, {}, 0, ""},
      {"no code", 12, 10, 0, {}, 0, ""},
      {"low accuracy dashes", 5, 10, 2, {12}, 4, "LS(DASH,2,DEPSC)"},
      {"quality 11 solid", 5, 10, 2, {12}, 11, "LS(SOLD,2,DEPSC)"},
  };
  const int32_t depare = CspTest::ClassCode("DEPARE");
  for (const Case& c : cases) {
    DisplaySettings::Instance().safetyContour = c.safety;
    ExtraEdgeDepths table = EdgeTable({c.code}, c.values);
    CspTest::LoadEdges(3, {{"DRVAL1", std::to_string(c.drval1)}}, {c.flags}, CspTest::ExtraBytes(table));
    CspDrawer drawer;
    InstructionList out;
    drawer.ApplyDepare(false, 3, true, depare, out);
    EXPECT_TRUE(out.empty());
    if (*c.list == 0) {
      EXPECT_TRUE(drawer.Edges().empty()) << c.name;
      continue;
    }
    ASSERT_EQ(drawer.Edges().size(), 1u) << c.name;
    const EdgeEntry& e = drawer.Edges().begin()->second;
    EXPECT_EQ(Describe(*e.list), c.list) << c.name;
    EXPECT_EQ(e.priority, 8) << c.name;
    EXPECT_FALSE(e.lineWork);
  }
}

TEST_F(DepthTest, SafetyEdgeWalkConsumesValuesOfSkippedEdges) {
  // Edge 0 (not drawn) and edge 1 both carry a contour value; edge 1 must read its own.
  ExtraEdgeDepths table = EdgeTable({1, 1, 2}, {10, 7, 12});
  CspTest::LoadEdges(3, {{"DRVAL1", "5"}}, {0x10, 0x20, 0}, CspTest::ExtraBytes(table));
  CspDrawer drawer;
  InstructionList out;
  drawer.ApplyDepare(true, 3, true, CspTest::ClassCode("DEPARE"), out);
  const auto& edges = drawer.Edges();
  EXPECT_EQ(edges.count(EdgeOffset(0)), 0u);
  EXPECT_EQ(edges.count(EdgeOffset(1)), 0u);  // 7 is not the safety contour, no neighbour value
  ASSERT_EQ(edges.count(EdgeOffset(2)), 1u);
  EXPECT_EQ(Describe(*edges.at(EdgeOffset(2)).list), "LS(SOLD,2,DEPSC)");
}

TEST_F(DepthTest, SafetyEdgeWalkStopsWhenValuesRunOut) {
  // Codes ask for three values, the table holds two.
  ExtraEdgeDepths table = EdgeTable({2, 2, 2}, {12, 12});
  // Stored in a cell, such a table is dropped by the reader: no safety edges at all.
  CspTest::LoadEdges(3, {{"DRVAL1", "5"}}, {0, 0, 0}, CspTest::ExtraBytes(table));
  CspDrawer drawer;
  InstructionList out;
  drawer.ApplyDepare(false, 3, true, CspTest::ClassCode("DEPARE"), out);
  EXPECT_TRUE(drawer.Edges().empty());
  // Handed over in memory, the walk draws the edges it has values for and stops there.
  drawer.DrawSafetyEdges(table, 5.0);
  EXPECT_EQ(drawer.Edges().size(), 2u);
  EXPECT_EQ(drawer.Edges().count(EdgeOffset(2)), 0u);
  // Both edges carry the same instructions, so they point to one list.
  EXPECT_EQ(drawer.SharedListCount(), 1u);
}

TEST_F(DepthTest, EdgeTableOfAnotherCountIsIgnored) {
  // The table agrees with itself, two codes and two values, but the feature has three edges. It is
  // dropped whole and not applied to the first two.
  ExtraEdgeDepths table = EdgeTable({2, 2}, {12, 12}, 2);
  CspTest::LoadEdges(3, {{"DRVAL1", "5"}}, {0, 0, 0}, CspTest::ExtraBytes(table));
  CspDrawer drawer;
  InstructionList out;
  drawer.ApplyDepare(false, 3, true, CspTest::ClassCode("DEPARE"), out);
  EXPECT_TRUE(drawer.Edges().empty());
}

// The label needs viewing group 33022. A contour without VALDCO is labelled as 0, and one of 120 m
// gets no label even with the group on.
TEST_F(DepthTest, DepthContoursLabelledOnlyWithViewingGroup) {
  auto& groups = DisplaySettings::Instance().viewingGroups;
  struct Case {
    Attrs attrs;
    bool groupOn;
    const char* solid;
    const char* dashed;
  } cases[] = {
      {{{"VALDCO", "15.5"}}, true, "LS(SOLD,1,DEPCN);SYS(SAFCON21,SAFCON15,SAFCON55)",
       "LS(DASH,1,DEPCN);SYS(SAFCON21,SAFCON15,SAFCON55)"},
      {{}, true, "LS(SOLD,1,DEPCN);SYS(SAFCON00)", "LS(DASH,1,DEPCN);SYS(SAFCON00)"},
      {{{"VALDCO", "15.5"}}, false, "LS(SOLD,1,DEPCN)", "LS(DASH,1,DEPCN)"},
      {{{"VALDCO", "120"}}, true, "LS(SOLD,1,DEPCN)", "LS(DASH,1,DEPCN)"},
  };
  for (const Case& c : cases) {
    groups.clear();
    if (c.groupOn) groups[33022] = true;
    CspTest::LoadEdges(2, c.attrs, {1, 4, 0x10, 0x20});
    CspDrawer drawer;
    drawer.ApplyDepcnt(4);
    const auto& edges = drawer.Edges();
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(Describe(*edges.at(EdgeOffset(0)).list), c.solid);
    EXPECT_EQ(Describe(*edges.at(EdgeOffset(1)).list), c.dashed);
    // The same list, not an equal copy: direction is kept in the entry, so a reversed edge can
    // share the instructions of a forward one.
    EXPECT_EQ(edges.at(EdgeOffset(3)).list, edges.at(EdgeOffset(0)).list);
    EXPECT_TRUE(edges.at(EdgeOffset(3)).reversed);
    EXPECT_EQ(edges.at(EdgeOffset(0)).priority, 4);
    EXPECT_EQ(drawer.SharedListCount(), 2u);
  }
}

}  // namespace
}  // namespace Vantir
