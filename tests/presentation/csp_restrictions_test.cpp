// Restricted areas: centred symbol, priority and boundary by RESTRN and CATREA.
#include <gtest/gtest.h>

#include "chartdata/feature_record.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Attrs;
using CspTest::Describe;

// Checks how the RESTRN and CATREA values of an area become a centred symbol, a priority and a
// boundary line. ApplyResare hands back the symbol through an instruction list, changes the
// caller's priority in place and puts the boundary on the drawer's edges, so the results are read
// from three places. Whether the boundary is symbolized or plain comes from the process-wide
// display settings. RestrictionSymbol is tested apart, because it works from a set of restriction
// values without a category.
class RestrictedAreaTest : public CspTest::CspTestBase {};

// One restriction picks the symbol family and others change its suffix: 7 alone gives ENTRES51, 7
// with 1 gives ENTRES61 because 7 wins over 1, and 14 with 9 gives ENTRES71. CATREA can change the
// suffix too, as 8 with CATREA 1 gives ENTRES61. Without RESTRN, CATREA alone chooses the symbol.
TEST_F(RestrictedAreaTest, ResareSymbolPriorityAndBoundary) {
  struct Case {
    Attrs attrs;
    const char* symbol;
    uint8_t priority;
    const char* boundary;
  } cases[] = {
      {{{"RESTRN", "7"}}, "SY(ENTRES51)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "7,1"}}, "SY(ENTRES61)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "8"}, {"CATREA", "1"}}, "SY(ENTRES61)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "14,9"}}, "SY(ENTRES71)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "14"}, {"CATREA", "4"}}, "SY(ENTRES71)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "1"}, {"CATREA", "22"}}, "SY(ACHRES71)", 6, "LC(ACHRES51)"},
      {{{"RESTRN", "1"}}, "SY(ACHRES51)", 6, "LC(ACHRES51)"},
      {{{"RESTRN", "2,3"}}, "SY(ACHRES61)", 6, "LC(ACHRES51)"},
      {{{"RESTRN", "2"}, {"CATREA", "9"}}, "SY(ACHRES61)", 6, "LC(ACHRES51)"},
      {{{"RESTRN", "24"}}, "SY(FSHRES61)", 6, "LC(FSHRES51)"},
      {{{"RESTRN", "3"}}, "SY(FSHRES51)", 6, "LC(FSHRES51)"},
      {{{"RESTRN", "4,10"}}, "SY(FSHRES71)", 6, "LC(FSHRES51)"},
      {{{"RESTRN", "5"}, {"CATREA", "12"}}, "SY(FSHRES61)", 6, "LC(FSHRES51)"},
      {{{"RESTRN", "13"}}, "SY(CTYARE51)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "16,22"}}, "SY(CTYARE71)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "27"}, {"CATREA", "20"}}, "SY(CTYARE71)", 6, "LC(CTYARE51)"},
      {{{"RESTRN", "9"}}, "SY(INFARE51)", 3, "LC(CTYARE51)"},
      {{{"RESTRN", ""}}, "SY(RSRDEF51)", 3, "LC(CTYARE51)"},
      {{{"RESTRN", "28"}}, "SY(RSRDEF51)", 3, "LC(CTYARE51)"},
      {{{"CATREA", "1,4"}}, "SY(CTYARE71)", 3, "LC(CTYARE51)"},
      {{{"CATREA", "1"}}, "SY(CTYARE51)", 3, "LC(CTYARE51)"},
      {{{"CATREA", "4"}}, "SY(INFARE51)", 3, "LC(CTYARE51)"},
      {{{"CATREA", "2"}}, "SY(RSRDEF51)", 3, "LC(CTYARE51)"},
      {{}, "SY(RSRDEF51)", 3, "LC(CTYARE51)"},
  };
  for (const Case& c : cases) {
    CspTest::LoadEdges(3, c.attrs, {0, 0});
    CspDrawer drawer;
    InstructionList out;
    // Goes in as 3 and may be raised in place: RESTRN 1, 3, 7 or 13 brings back 6, while 9, 28 or
    // an empty value leaves 3.
    uint8_t priority = 3;
    drawer.ApplyResare(out, priority);
    // The last row has no attributes, so the first one may be read only after the empty check.
    const std::string label = c.attrs.empty() ? "none" : c.attrs[0].first + "=" + c.attrs[0].second;
    EXPECT_EQ(Describe(out), c.symbol) << label;
    EXPECT_EQ(priority, c.priority) << label;
    // Ends the test on a wrong count, so begin() below is not dereferenced on an empty map.
    ASSERT_EQ(drawer.Edges().size(), 2u) << label;
    const EdgeEntry& e = drawer.Edges().begin()->second;
    EXPECT_EQ(Describe(*e.list), c.boundary) << label;
    EXPECT_TRUE(e.lineWork);
    // The edge carries the priority after the raise, not the 3 that was passed in.
    EXPECT_EQ(e.priority, c.priority);
    EXPECT_EQ(e.featureRef, 0u);
  }
}

TEST_F(RestrictedAreaTest, PlainBoundariesAndSharingAcrossAreas) {
  // With symbolized boundaries off, RESTRN 1 and 3 no longer get LC(ACHRES51) and LC(FSHRES51);
  // both come to LS(DASH,2,CHMGD), which is why one shared list serves both areas below.
  DisplaySettings::Instance().symbolizedBoundaries = false;
  CspDrawer drawer;
  InstructionList out;
  uint8_t priority = 3;
  CspTest::LoadEdges(3, {{"RESTRN", "1"}}, {0, 0x10, 0x80});
  drawer.ApplyResare(out, priority);
  // Edges that are not drawn, or not drawn as boundary, get nothing.
  ASSERT_EQ(drawer.Edges().size(), 1u);
  EXPECT_EQ(Describe(*drawer.Edges().at(CspTest::EdgeOffset(0)).list), "LS(DASH,2,CHMGD)");
  CspTest::LoadEdges(3, {{"RESTRN", "3"}}, {0});  // another area, same plain boundary
  drawer.ApplyResare(out, priority);
  EXPECT_EQ(drawer.SharedListCount(), 1u);
}

// Other values raise the suffix here as well: 2 with 24 gives ACHRES61 and 1 with 9 gives
// ACHRES71. The rules are not those of ApplyResare, though: 24 alone gives FSHRES51 here and
// FSHRES61 there. The empty set and a value outside the families, such as 30, both fall back to
// RSRDEF51.
TEST_F(RestrictedAreaTest, RestrictionSymbolWithoutCategory) {
  struct Case {
    uint32_t set;
    const char* symbol;
  } cases[] = {
      {ValueSet({7}), "SY(ENTRES51)"},         {ValueSet({7, 1}), "SY(ENTRES61)"},
      {ValueSet({8, 11}), "SY(ENTRES71)"},     {ValueSet({1}), "SY(ACHRES51)"},
      {ValueSet({2, 24}), "SY(ACHRES61)"},     {ValueSet({1, 9}), "SY(ACHRES71)"},
      {ValueSet({24}), "SY(FSHRES51)"},        {ValueSet({6, 17}), "SY(FSHRES61)"},
      {ValueSet({3, 19}), "SY(FSHRES71)"},     {ValueSet({25}), "SY(CTYARE51)"},
      {ValueSet({26, 15}), "SY(CTYARE71)"},    {ValueSet({21}), "SY(INFARE51)"},
      {0, "SY(RSRDEF51)"},                     {ValueSet({30}), "SY(RSRDEF51)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(RestrictionSymbol(c.set).get()), c.symbol) << c.set;
}

}  // namespace
}  // namespace Vantir
