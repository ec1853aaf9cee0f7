// Obstructions, rocks and wrecks: depth of the object, isolated dangers, symbols and line work.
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

// The obstruction, rock and wreck procedures are run on small made-up features, and their drawing
// instructions compared as text. LoadPoint or LoadEdges sets the current feature, which the
// procedures read without being handed it, so loading has to come before the call. A
// ProcedureContext goes in with starting values and comes back with priority, viewing group and
// output changed. Points write to that output, lines to the drawer's edge entries, and areas to
// both. Around packs the depths of the surrounding areas into the feature's extra bytes, from
// which the isolated-danger test takes its seabed.
std::vector<uint8_t> Around(std::vector<double> depths, uint8_t flag = 0) {
  return CspTest::ExtraBytes(CspTest::SurroundingDepths(std::move(depths), flag));
}

// These are starting values that a procedure may replace. Group 34050 is kept by an object without
// a sounding, while VALSOU moves it to 34051 and an isolated danger to 14010, so the group shows
// which path was taken.
ProcedureContext Context() {
  ProcedureContext c;
  c.priority = 4;
  c.displayCategory = 2;
  c.viewingGroup = 34050;
  c.scaleMinimum = 0;
  return c;
}

class DangersTest : public CspTest::CspTestBase {};

// The safety contour is 10 m here. A rock at 3 m with 15 m around it lies above the contour in
// deep water and becomes an isolated danger; with 8 m around it, the water is shallow too and it
// keeps its ordinary symbol.
TEST_F(DangersTest, ObstructionAndRockPoints) {
  struct Case {
    const char* name;
    const char* cls;
    Attrs attrs;
    std::vector<double> around;  // empty: no extra
    // The last two digits of a sounding symbol are place and figure: 25 m gives SOUNDG12 for the 2
    // tens and SOUNDG05 for the 5 units.
    const char* expected;
    // An isolated danger is raised to 8; other objects keep the 4 from Context.
    uint8_t priority;
    int32_t viewingGroup;
  } cases[] = {
      {"isolated rock", "UWTROC", {{"VALSOU", "3"}}, {15}, "SY(ISODGR01)", 8, 14010},
      {"isolated rock that dries", "UWTROC", {{"VALSOU", "3"}, {"WATLEV", "2"}}, {15},
       "SY(DANGER01);SYS(SOUNDS13)", 4, 14050},
      {"rock in shallow water", "UWTROC", {{"VALSOU", "3"}, {"WATLEV", "3"}}, {8}, "SY(DANGER01);SYS(SOUNDS13)", 4,
       34051},
      {"rock awash without sounding", "UWTROC", {{"WATLEV", "3"}}, {}, "SY(UWTROC03)", 4, 34050},
      {"rock covers and uncovers", "UWTROC", {{"VALSOU", "3"}, {"WATLEV", "4"}}, {}, "SY(UWTROC04)", 4, 34051},
      {"deep rock", "UWTROC", {{"VALSOU", "25"}, {"WATLEV", "4"}}, {}, "SY(DANGER02);SYS(SOUNDG12,SOUNDG05)", 4,
       34051},
      {"rock, other level", "UWTROC", {}, {}, "SY(UWTROC04)", 4, 34050},
      {"obstruction always dry", "OBSTRN", {{"WATLEV", "5"}}, {}, "SY(OBSTRN03)", 4, 34050},
      {"obstruction awash", "OBSTRN", {{"WATLEV", "3"}}, {}, "SY(OBSTRN01)", 4, 34050},
      {"obstruction covering", "OBSTRN", {{"WATLEV", "4"}}, {}, "SY(OBSTRN03)", 4, 34050},
      {"foul ground", "OBSTRN", {{"CATOBS", "6"}}, {}, "SY(OBSTRN01)", 4, 34050},
      {"dry obstruction with sounding", "OBSTRN", {{"WATLEV", "1"}, {"VALSOU", "2"}}, {}, "SY(OBSTRN11)", 4, 34051},
      {"covering obstruction with sounding", "OBSTRN", {{"WATLEV", "5"}, {"VALSOU", "2"}}, {},
       "SY(DANGER03);SYS(SOUNDS12)", 4, 34051},
      {"obstruction at 20 m", "OBSTRN", {{"VALSOU", "20"}}, {}, "SY(DANGER01);SYS(SOUNDG12,SOUNDG00)", 4, 34051},
      {"obstruction at 25 m", "OBSTRN", {{"VALSOU", "25"}}, {}, "SY(DANGER02);SYS(SOUNDG12,SOUNDG05)", 4, 34051},
      {"swept obstruction", "OBSTRN", {{"VALSOU", "4"}, {"TECSOU", "6"}}, {}, "SY(DANGER01);SYS(SOUNDSB1,SOUNDS14)",
       4, 34051},
      // A least depth of 11 m is tested instead of the 0.01 m of an awash obstruction.
      {"least depth from surroundings", "OBSTRN", {{"WATLEV", "3"}, {"EXPSOU", "1"}}, {12, 11}, "SY(OBSTRN01)", 4,
       34050},
      {"no least depth", "OBSTRN", {{"WATLEV", "3"}, {"EXPSOU", "2"}}, {12, 11}, "SY(ISODGR01)", 8, 14010},
  };
  for (const Case& c : cases) {
    // No depths means no extra bytes at all, so the procedure finds no seabed to test against.
    CspTest::LoadPoint(c.attrs, c.around.empty() ? std::vector<uint8_t>{} : Around(c.around));
    CspDrawer drawer;
    // The call overwrites priority and viewing group, so a context carried over would bring the
    // last case's results into the next one.
    ProcedureContext context = Context();
    ASSERT_TRUE(drawer.ApplyObstrn(CspTest::ClassCode(c.cls), 1, context)) << c.name;
    EXPECT_EQ(Describe(context.output), c.expected) << c.name;
    EXPECT_EQ(context.priority, c.priority) << c.name;
    EXPECT_EQ(context.viewingGroup, c.viewingGroup) << c.name;
  }
}

TEST_F(DangersTest, ObstructionRejectsOtherClassesAndHiddenFeatures) {
  // At 3 m over 15 m this would be drawn as an isolated danger, so the next two refusals come from
  // the class and from the geometry type alone. Type 1 is a point, 2 a line and 3 an area.
  CspTest::LoadPoint({{"VALSOU", "3"}}, Around({15}));
  CspDrawer drawer;
  ProcedureContext context = Context();
  EXPECT_FALSE(drawer.ApplyObstrn(CspTest::ClassCode("WRECKS"), 1, context));
  EXPECT_FALSE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 4, context));
  // The isolated-danger override moves the feature into viewing group 14010, which is off.
  DisplaySettings::Instance().viewingGroups[14010] = false;
  context = Context();
  EXPECT_FALSE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 1, context));
  EXPECT_TRUE(context.output.empty());
  // Base display: category 2 features are hidden, the category-1 isolated danger is not.
  DisplaySettings::Instance().viewingGroups.clear();
  DisplaySettings::Instance().categoryMode = 1;
  context = Context();
  EXPECT_TRUE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 1, context));
  // Without surrounding depths it is no isolated danger any more, so it stays in category 2 and
  // the base display hides it.
  CspTest::LoadPoint({{"VALSOU", "3"}});
  context = Context();
  EXPECT_FALSE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 1, context));
  // A scale minimum the pass's scale exceeds hides the feature.
  DisplaySettings::Instance().categoryMode = 2;
  // The comparison has some slack: with a scale minimum of 50000 the feature is hidden at 50001.5
  // but still drawn at 50001.0.
  drawer.scaleDenominator = 50001.5;
  context = Context();
  context.scaleMinimum = 50000;
  EXPECT_FALSE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 1, context));
  drawer.scaleDenominator = 50001.0;
  context = Context();
  context.scaleMinimum = 50000;
  EXPECT_TRUE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 1, context));
}

TEST_F(DangersTest, ObstructionLines) {
  DisplaySettings::Instance().viewingGroups[31011] = true;
  struct Case {
    const char* name;
    Attrs attrs;
    std::vector<double> around;
    const char* normal;
    const char* low;
  } cases[] = {
      {"deep", {{"VALSOU", "25"}}, {}, "LS(DASH,2,CHBLK);SYS(SOUNDG12,SOUNDG05)",
       "LC(LOWACC31);SYS(SOUNDGC2,SOUNDG12,SOUNDG05)"},
      {"shallow", {{"VALSOU", "12"}}, {}, "LS(DOTT,2,CHBLK);SYS(SOUNDG11,SOUNDG02)",
       "LC(LOWACC31);SYS(SOUNDGC2,SOUNDG11,SOUNDG02)"},
      {"no sounding", {}, {}, "LS(DOTT,2,CHBLK)", "LC(LOWACC31)"},
      {"isolated danger", {{"VALSOU", "3"}}, {15}, "LS(DOTT,2,CHBLK);SY(ISODGR01)", "LC(LOWACC41);SY(ISODGR01)"},
  };
  for (const Case& c : cases) {
    // Three edges are loaded but two entries expected: the edge flagged 0x10 is not drawn. The 5
    // marks the second edge as one of low accuracy.
    CspTest::LoadEdges(2, c.attrs, {1, 5, 0x10},
                       c.around.empty() ? std::vector<uint8_t>{} : Around(c.around));
    CspDrawer drawer;
    ProcedureContext context = Context();
    EXPECT_TRUE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 2, context));
    // A line has no fill or centre symbol, so even its sounding goes into the edge lists.
    EXPECT_TRUE(context.output.empty());
    const auto& edges = drawer.Edges();
    ASSERT_EQ(edges.size(), 2u) << c.name;
    EXPECT_EQ(Describe(*edges.at(EdgeOffset(0)).list), c.normal) << c.name;
    // For lines the accuracy mark is decided edge by edge: SOUNDGC2 joins the sounding on this
    // edge only, and the first edge's sounding stays unmarked.
    EXPECT_EQ(Describe(*edges.at(EdgeOffset(1)).list), c.low) << c.name;
    EXPECT_EQ(edges.at(EdgeOffset(0)).priority, context.priority);
  }
}

TEST_F(DangersTest, ObstructionAreas) {
  struct Case {
    const char* name;
    Attrs attrs;
    std::vector<double> around;
    // In the case with a low edge, 0x90 | 3 combines quality 3 with bits 0x10 and 0x80, each of
    // which keeps an edge from being drawn in other tests. The area's sounding still gets its
    // low-accuracy mark SOUNDSC2 from it.
    std::vector<uint8_t> edgeFlags;
    const char* fill;
    const char* boundary;
  } cases[] = {
      {"danger", {{"VALSOU", "3"}}, {15}, {1}, "AC(DEPVS);AP(FOULAR01);SY(ISODGR01)", "LS(DOTT,2,CHBLK)"},
      {"deep", {{"VALSOU", "25"}}, {}, {1}, "SYS(SOUNDG12,SOUNDG05)", "LS(DASH,2,CHGRD)"},
      {"shallow, one low edge", {{"VALSOU", "5"}}, {}, {1, 0x90 | 3}, "SYS(SOUNDSC2,SOUNDS15)", "LS(DOTT,2,CHBLK)"},
      {"foul", {{"CATOBS", "6"}}, {}, {1}, "AP(FOULAR01)", "LS(DOTT,2,CHBLK)"},
      {"dries", {{"WATLEV", "2"}}, {}, {1}, "AC(CHBRN)", "LS(SOLD,2,CSTLN)"},
      {"covers", {{"WATLEV", "4"}}, {}, {1}, "AC(DEPIT)", "LS(DASH,2,CSTLN)"},
      {"other", {}, {}, {1}, "AC(DEPVS)", "LS(DOTT,2,CHBLK)"},
  };
  for (const Case& c : cases) {
    CspTest::LoadEdges(3, c.attrs, c.edgeFlags, c.around.empty() ? std::vector<uint8_t>{} : Around(c.around));
    CspDrawer drawer;
    ProcedureContext context = Context();
    EXPECT_TRUE(drawer.ApplyObstrn(CspTest::ClassCode("OBSTRN"), 3, context));
    EXPECT_EQ(Describe(context.output), c.fill) << c.name;
    ASSERT_EQ(drawer.Edges().count(EdgeOffset(0)), 1u) << c.name;
    EXPECT_EQ(Describe(*drawer.Edges().at(EdgeOffset(0)).list), c.boundary) << c.name;
    EXPECT_TRUE(drawer.Edges().at(EdgeOffset(0)).lineWork);
  }
}

// The seabed is the shallowest surrounding depth, so 12, 8 and 30 give 8. That depth also serves
// as the object's least depth when WATLEV is 3 and EXPSOU is 3, but not when EXPSOU is 2.
TEST_F(DangersTest, LeastDepthAndSeabed) {
  struct Case {
    Attrs attrs;
    std::vector<double> around;
    // With 1 the surrounding depths don't count: the last case lists 12 and 8, yet both answers
    // are absent.
    uint8_t flag;
    bool leastAbsent;
    double least;
    bool seabedAbsent;
    double seabed;
  } cases[] = {
      {{}, {}, 0, true, 0, true, 0},
      {{}, {12, 8, 30}, 0, true, 0, false, 8},
      {{{"WATLEV", "3"}, {"EXPSOU", "3"}}, {12, 8}, 0, false, 8, false, 8},
      {{{"WATLEV", "3"}, {"EXPSOU", "2"}}, {12, 8}, 0, true, 0, false, 8},
      {{{"WATLEV", "3"}, {"EXPSOU", "1"}}, {12, 8}, 1, true, 0, true, 0},
  };
  for (const Case& c : cases) {
    CspTest::LoadPoint(c.attrs, c.around.empty() && c.flag == 0 ? std::vector<uint8_t>{} : Around(c.around, c.flag));
    // Starting from -1 and false shows that all four outputs are written even when there is no
    // depth: an absent value must come back as 0 with its flag set.
    double least = -1, seabed = -1;
    bool leastAbsent = false, seabedAbsent = false;
    LeastDepthBelowObject(&least, &leastAbsent, &seabed, &seabedAbsent);
    EXPECT_EQ(leastAbsent, c.leastAbsent);
    EXPECT_DOUBLE_EQ(least, c.least);
    EXPECT_EQ(seabedAbsent, c.seabedAbsent);
    EXPECT_DOUBLE_EQ(seabed, c.seabed);
  }
}

TEST_F(DangersTest, ShallowDangersAndScaleMinimumSwitches) {
  DisplaySettings& s = DisplaySettings::Instance();
  // 6 m of water is shallower than the 10 m safety contour, so a danger in it counts only once
  // shallowDangers is on.
  CspTest::LoadPoint({}, Around({6}));
  IsolatedDangerResult r;
  // The same result object serves every call below, so the check has to reset what the previous
  // call left in it.
  IsolatedDangerCheck(3.0, r);
  EXPECT_FALSE(r.danger);
  EXPECT_EQ(r.displayCategory, 255);
  s.shallowDangers = true;
  IsolatedDangerCheck(3.0, r);
  EXPECT_TRUE(r.danger);
  EXPECT_EQ(r.displayCategory, 2);
  EXPECT_EQ(r.viewingGroup, 24020);
  EXPECT_EQ(r.scaleMinimum, INT32_MAX);
  // WATLEV 1 rules the danger out but still picks a group, 24050 instead of 24020. In deep water
  // 14050 and 14010 pair up in the same way.
  CspTest::LoadPoint({{"WATLEV", "1"}}, Around({6}));
  IsolatedDangerCheck(3.0, r);
  EXPECT_FALSE(r.danger);
  EXPECT_EQ(r.viewingGroup, 24050);
  s.isolatedDangerNoScaleMin = true;
  CspTest::LoadPoint({}, Around({10}));  // equal to the safety contour counts as deep
  IsolatedDangerCheck(10.0, r);
  EXPECT_TRUE(r.danger);
  EXPECT_EQ(r.scaleMinimum, 0);
  IsolatedDangerCheck(10.5, r);  // deeper than the safety contour: no test
  EXPECT_FALSE(r.danger);
  // INT32_MAX means no group was chosen, unlike the WATLEV case above, where the test ran and
  // picked one.
  EXPECT_EQ(r.viewingGroup, INT32_MAX);
}

TEST_F(DangersTest, WreckPoints) {
  struct Case {
    const char* name;
    Attrs attrs;
    std::vector<double> around;
    // A decimal shifts the places up by one: 30.5 gives SOUNDG23 for the tens, SOUNDG10 for the
    // units and SOUNDG55 for the tenths.
    const char* expected;
  } cases[] = {
      {"dangerous wreck, deep seabed", {{"CATWRK", "1"}}, {100}, "SY(WRECKS05)"},
      {"dangerous wreck awash", {{"CATWRK", "1"}, {"WATLEV", "3"}}, {}, "SY(WRECKS04)"},
      {"hull showing awash", {{"CATWRK", "2"}, {"WATLEV", "3"}}, {}, "SY(WRECKS05)"},
      {"hull showing", {{"CATWRK", "5"}}, {}, "SY(WRECKS01)"},
      {"category 3 awash", {{"CATWRK", "3"}, {"WATLEV", "3"}}, {}, "SY(WRECKS05)"},
      {"always dry", {{"WATLEV", "5"}}, {}, "SY(WRECKS01)"},
      {"no attributes", {}, {}, "SY(WRECKS05)"},
      {"sounded shallow", {{"VALSOU", "7"}}, {}, "SY(DANGER01);SYS(SOUNDS17)"},
      {"sounded deep", {{"VALSOU", "30.5"}}, {}, "SY(DANGER02);SYS(SOUNDG23,SOUNDG10,SOUNDG55)"},
      {"isolated", {{"VALSOU", "7"}}, {40}, "SY(ISODGR01)"},
  };
  for (const Case& c : cases) {
    CspTest::LoadPoint(c.attrs, c.around.empty() ? std::vector<uint8_t>{} : Around(c.around));
    CspDrawer drawer;
    ProcedureContext context = Context();
    ASSERT_TRUE(drawer.ApplyWrecks(1, context)) << c.name;
    EXPECT_EQ(Describe(context.output), c.expected) << c.name;
  }
}

// The depth a wreck is tested at shows through the isolated-danger test: a dangerous wreck over
// a 100 m seabed sits at 34 m (not a danger with the safety contour at 30), over 50 m at 20.1 m.
TEST_F(DangersTest, WreckDepthFromSeabed) {
  // Both seabeds, 100 m and 50 m, are deeper than 30 m, so only the depth worked out for the wreck
  // can tell the two cases apart. At a 10 m contour neither 34 m nor 20.1 m would be tested at
  // all.
  DisplaySettings::Instance().safetyContour = 30.0;
  CspDrawer drawer;
  CspTest::LoadPoint({{"CATWRK", "1"}}, Around({100}));
  ProcedureContext context = Context();
  ASSERT_TRUE(drawer.ApplyWrecks(1, context));
  // Still the group from Context, so the isolated-danger override did not apply.
  EXPECT_EQ(context.viewingGroup, 34050);
  CspTest::LoadPoint({{"CATWRK", "1"}}, Around({50}));
  context = Context();
  ASSERT_TRUE(drawer.ApplyWrecks(1, context));
  EXPECT_EQ(context.viewingGroup, 14010);
  // Wrecks are drawn as points or areas; a line is refused.
  EXPECT_FALSE(drawer.ApplyWrecks(2, context));
}

TEST_F(DangersTest, WreckAreas) {
  struct Case {
    const char* name;
    Attrs attrs;
    std::vector<double> around;
    const char* fill;
    // The boundary is in CSTLN where only the water level decides, and in CHBLK as soon as there
    // is a sounding or an isolated danger.
    const char* boundary;
  } cases[] = {
      {"dries", {{"WATLEV", "2"}}, {}, "AC(CHBRN)", "LS(SOLD,2,CSTLN)"},
      {"covers", {{"WATLEV", "4"}}, {}, "AC(DEPIT)", "LS(DASH,2,CSTLN)"},
      {"other", {}, {}, "AC(DEPVS)", "LS(DOTT,2,CSTLN)"},
      // The second edge is of low accuracy, which marks the sounding too.
      {"shallow sounding", {{"VALSOU", "5"}}, {}, "SYS(SOUNDSC2,SOUNDS15)", "LS(DOTT,2,CHBLK)"},
      {"deep sounding", {{"VALSOU", "40"}}, {}, "SYS(SOUNDGC2,SOUNDG14,SOUNDG00)", "LS(DASH,2,CHBLK)"},
      {"isolated, sounded", {{"VALSOU", "5"}}, {20}, "SY(ISODGR01)", "LS(DOTT,2,CHBLK)"},
      {"isolated, no sounding", {{"WATLEV", "3"}}, {20}, "AC(DEPVS);SY(ISODGR01)", "LS(DOTT,2,CHBLK)"},
  };
  for (const Case& c : cases) {
    // The edge flagged 0x80 gets no boundary, which leaves two entries from three edges.
    CspTest::LoadEdges(3, c.attrs, {1, 6, 0x80}, c.around.empty() ? std::vector<uint8_t>{} : Around(c.around));
    CspDrawer drawer;
    ProcedureContext context = Context();
    ASSERT_TRUE(drawer.ApplyWrecks(3, context)) << c.name;
    EXPECT_EQ(Describe(context.output), c.fill) << c.name;
    const auto& edges = drawer.Edges();
    ASSERT_EQ(edges.size(), 2u) << c.name;
    EXPECT_EQ(Describe(*edges.at(EdgeOffset(0)).list), c.boundary) << c.name;
    // The low-accuracy line replaces the boundary style whatever the case, so the expectation is
    // the same for all of them.
    EXPECT_EQ(Describe(*edges.at(EdgeOffset(1)).list), "LC(LOWACC41)") << c.name;
    EXPECT_TRUE(edges.at(EdgeOffset(0)).lineWork);
  }
}

}  // namespace
}  // namespace Vantir
