// Shoreline constructions and quality of position: line styles, low-accuracy edges, point marks.
#include <gtest/gtest.h>

#include "presentation/csp_drawer.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Attrs;
using CspTest::Describe;
using CspTest::EdgeOffset;

// Runs the shoreline and coastline procedures and compares the line instructions that land on the
// edges. A test loads a feature through the fixture, with attributes and one byte per edge that
// holds a quality value plus flag bits, then calls a CspDrawer and reads its edge map, whose
// entries point to shared instruction lists. The load has to come first, since the procedures are
// handed no attributes or edges. The last test covers the mark for points and areas, which also
// depends on a viewing group in the process-wide display settings.
class QualityTest : public CspTest::CspTestBase {};

// The rows fix an order of precedence. CONDTN 1 or 2 gives the dashed width 1 line even beside
// CATSLC 6, then CATSLC 15 or 16 gives width 4 even beside WATLEV 3, and WATLEV decides last. An
// empty CONDTN counts as no condition, so CATSLC 16 still applies in that row.
TEST_F(QualityTest, ShorelineLineStyleRules) {
  struct Case {
    Attrs attrs;
    const char* style;
  } cases[] = {
      {{{"CONDTN", "1"}, {"CATSLC", "6"}}, "LS(DASH,1,CSTLN)"},
      {{{"CONDTN", "2"}}, "LS(DASH,1,CSTLN)"},
      {{{"CONDTN", ""}, {"CATSLC", "16"}}, "LS(SOLD,4,CSTLN)"},
      {{{"CATSLC", "15"}, {"WATLEV", "3"}}, "LS(SOLD,4,CSTLN)"},
      {{{"WATLEV", "2"}}, "LS(SOLD,2,CSTLN)"},
      {{{"WATLEV", "3"}}, "LS(DASH,2,CSTLN)"},
      {{{"WATLEV", "4"}}, "LS(DASH,2,CSTLN)"},
      {{{"WATLEV", "5"}}, "LS(SOLD,2,CSTLN)"},
      {{}, "LS(SOLD,2,CSTLN)"},
  };
  for (const Case& c : cases) {
    CspTest::LoadEdges(2, c.attrs, {1});
    CspDrawer drawer;
    drawer.ApplySlcons(5, {}, 77);
    ASSERT_EQ(drawer.Edges().size(), 1u);
    const EdgeEntry& e = drawer.Edges().begin()->second;
    EXPECT_EQ(Describe(*e.list), c.style);
    EXPECT_FALSE(e.lineWork);
    EXPECT_EQ(e.featureRef, 77u);
  }
}

TEST_F(QualityTest, SlconsSplitsEdgesByQualityAndSharesTwoLists) {
  // Qualities 1, 4 and 10; a fourth edge is not drawn, the fifth runs reversed.
  CspTest::LoadEdges(2, {}, {1, 4, 10, 0x10 | 4, 0x20 | 1});
  CspDrawer drawer;
  InstructionList others;
  AppendIfMade(others, MakeSY("LOWACC01"));
  AppendIfMade(others, MakeLS(kLineDotted, 1, "CHBLK"));
  // Qualities 1 and 10 take the normal style and 4 takes LC(LOWACC21), so edges 0, 2 and 4 share
  // one list and edge 1 has the other: two lists for four entries.
  drawer.ApplySlcons(5, others, 9);
  const auto& edges = drawer.Edges();
  ASSERT_EQ(edges.size(), 4u);
  // The caller passed the symbol before the dotted line, yet the merged list holds both lines
  // first and the symbol last.
  EXPECT_EQ(Describe(*edges.at(EdgeOffset(0)).list), "LS(SOLD,2,CSTLN);LS(DOTT,1,CHBLK);SY(LOWACC01)");
  EXPECT_EQ(Describe(*edges.at(EdgeOffset(1)).list), "LC(LOWACC21);LS(DOTT,1,CHBLK);SY(LOWACC01)");
  // Compares pointers, not text: both edges must refer to the very same list.
  EXPECT_EQ(edges.at(EdgeOffset(2)).list, edges.at(EdgeOffset(0)).list);
  EXPECT_EQ(edges.count(EdgeOffset(3)), 0u);
  EXPECT_TRUE(edges.at(EdgeOffset(4)).reversed);
  EXPECT_EQ(drawer.SharedListCount(), 2u);
  // The caller's instructions were copied, not taken.
  EXPECT_EQ(Describe(others), "SY(LOWACC01);LS(DOTT,1,CHBLK)");
}

TEST_F(QualityTest, UnusedLowAccuracyListIsNotInterned) {
  CspTest::LoadEdges(2, {}, {1, 1, 0});
  CspDrawer drawer;
  drawer.ApplySlcons(5, {}, 0);
  EXPECT_EQ(drawer.SharedListCount(), 1u);
  CspTest::LoadEdges(2, {{"WATLEV", "5"}}, {1, 11});  // same normal list from another feature
  // WATLEV 5 and no attributes both come to LS(SOLD,2,CSTLN), and quality 11 is not low, so this
  // second call on the same drawer finds its list present and the count stays at 1.
  drawer.ApplySlcons(5, {}, 0);
  EXPECT_EQ(drawer.SharedListCount(), 1u);
}

TEST_F(QualityTest, SlconsOnAreaBoundaries) {
  CspTest::LoadEdges(3, {{"CONDTN", "1"}}, {0, 5, 0x80, 0x10});
  CspDrawer drawer;
  drawer.SlconsLineStyle(4);
  const auto& edges = drawer.Edges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(Describe(*edges.at(EdgeOffset(0)).list), "LS(DASH,1,CSTLN)");
  EXPECT_EQ(Describe(*edges.at(EdgeOffset(1)).list), "LC(LOWACC21)");
  // ApplySlcons leaves this flag false and passes a feature reference through; SlconsLineStyle
  // sets the flag and stores reference 0.
  EXPECT_TRUE(edges.at(EdgeOffset(0)).lineWork);
  EXPECT_EQ(edges.at(EdgeOffset(0)).featureRef, 0u);
}

TEST_F(QualityTest, QualinCoastlineRadarLine) {
  struct Case {
    const char* cls;
    const char* conrad;  // null: absent
    const char* normal;
  } cases[] = {
      {"COALNE", "1", "LS(SOLD,3,CHMGF);LS(SOLD,1,CSTLN)"},
      {"COALNE", "2", "LS(SOLD,1,CSTLN)"},
      {"COALNE", nullptr, "LS(SOLD,1,CSTLN)"},
      {"SLCONS", "1", "LS(SOLD,1,CSTLN)"},
  };
  for (const Case& c : cases) {
    Attrs attrs;
    if (c.conrad) attrs.push_back({"CONRAD", c.conrad});
    CspTest::LoadEdges(2, attrs, {1, 3});
    CspDrawer drawer;
    // CONRAD 1 puts the wide CHMGF line ahead of the coastline for COALNE but changes nothing for
    // SLCONS. Quality 3 replaces the whole normal list, radar line included.
    drawer.ApplyQualin(CspTest::ClassCode(c.cls), 5, {}, 0);
    EXPECT_EQ(Describe(*drawer.Edges().at(EdgeOffset(0)).list), c.normal) << c.cls;
    EXPECT_EQ(Describe(*drawer.Edges().at(EdgeOffset(1)).list), "LC(LOWACC21)") << c.cls;
  }
}

// Qualities 2 and 9 give the mark while 1 and 10 do not, which fixes both ends of the low range.
// Quality 4 lies inside it, so the last two rows show that group 31011 must be both listed and on.
TEST_F(QualityTest, PointAndAreaQualityMark) {
  auto& groups = DisplaySettings::Instance().viewingGroups;
  struct Case {
    bool listed, on;
    uint8_t flags;
    bool mark;
  } cases[] = {
      {true, true, 9, true}, {true, true, 2, true},  {true, true, 10, false}, {true, true, 1, false},
      {false, false, 4, false}, {true, false, 4, false},
  };
  for (const Case& c : cases) {
    // The settings object outlives the pass, so without this the unlisted row would still find the
    // entry of an earlier row.
    groups.clear();
    if (c.listed) groups[31011] = c.on;
    CspTest::LoadPoint({}, {}, c.flags);
    EXPECT_EQ(QualityOfPointSymbol(1) != nullptr, c.mark) << int(c.flags);
  }
  groups[31011] = true;
  // The point loaded last has quality 4 and the group is now on, so the null result comes from the
  // argument 2 alone.
  EXPECT_EQ(QualityOfPointSymbol(2), nullptr);
  // Any edge counts for areas, even one that is not drawn.
  CspTest::LoadEdges(3, {}, {1, 0x10 | 5, 1});
  EXPECT_EQ(Describe(QualityOfPointSymbol(3).get()), "SY(LOWACC01)");
  CspTest::LoadEdges(3, {}, {1, 11});
  EXPECT_EQ(QualityOfPointSymbol(3), nullptr);
}

}  // namespace
}  // namespace Vantir
