// Topmark symbols by shape for floating and fixed structures.
#include <gtest/gtest.h>

#include "presentation/csp_procedures.h"
#include "tests/presentation/csp_fixture.h"

namespace Vantir {
namespace {

using CspTest::Describe;

// Checks which topmark symbol ApplyTopmar picks from the TOPSHP attribute and the extra bytes
// loaded with the point. FloatingExtra packs one byte, where 1 means a floating structure and 0 a
// fixed one. The point must be loaded before the call, which takes no arguments.
std::vector<uint8_t> FloatingExtra(uint8_t value) {
  ExtraByte e;
  e.value = value;
  return CspTest::ExtraBytes(e);
}

class TopmarkTest : public CspTest::CspTestBase {};

// Shapes without a symbol, such as 0, 34, -2 or an empty value, fall back to TMARDEF2 when
// floating and TMARDEF1 when fixed. A trailing letter does not void the number, as "7a" still
// finds a shape. A missing attribute gives QUESMRK1 for both structures.
TEST_F(TopmarkTest, ShapeAndStructureChooseSymbol) {
  struct Case {
    const char* shape;  // null: no TOPSHP
    const char* floating;
    const char* fixed;
  } cases[] = {
      {"3", "SY(TOPMAR10)", "SY(TOPMAR30)"}, {"15", "SY(TMARDEF2)", "SY(TOPMAR88)"},
      {"16", "SY(TMARDEF2)", "SY(TOPMAR87)"}, {"12", "SY(TOPMAR14)", "SY(TOPMAR14)"},
      {"31", "SY(TOPMAR14)", "SY(TOPMAR14)"}, {"0", "SY(TMARDEF2)", "SY(TMARDEF1)"},
      {"34", "SY(TMARDEF2)", "SY(TMARDEF1)"}, {"-2", "SY(TMARDEF2)", "SY(TMARDEF1)"},
      {"", "SY(TMARDEF2)", "SY(TMARDEF1)"},   {"7a", "SY(TOPMAR65)", "SY(TOPMAR85)"},
      {"28", "SY(TOPMAR18)", "SY(TOPMAR89)"}, {"33", "SY(TMARDEF2)", "SY(TMARDEF1)"},
      {nullptr, "SY(QUESMRK1)", "SY(QUESMRK1)"},
  };
  for (const Case& c : cases) {
    CspTest::Attrs attrs;
    if (c.shape) attrs.push_back({"TOPSHP", c.shape});
    CspTest::LoadPoint(attrs, FloatingExtra(1));
    EXPECT_EQ(Describe(ApplyTopmar().get()), c.floating) << (c.shape ? c.shape : "none");
    CspTest::LoadPoint(attrs, FloatingExtra(0));
    EXPECT_EQ(Describe(ApplyTopmar().get()), c.fixed) << (c.shape ? c.shape : "none");
    // No extra bytes at all must give the same symbol as an explicit 0.
    CspTest::LoadPoint(attrs);
    EXPECT_EQ(Describe(ApplyTopmar().get()), c.fixed) << (c.shape ? c.shape : "none");
  }
}

TEST_F(TopmarkTest, ExtrasOfOtherKindsMeanFixed) {
  ExtraDepthList depths = CspTest::SurroundingDepths({5.0});
  CspTest::LoadPoint({{"TOPSHP", "3"}}, CspTest::ExtraBytes(depths));
  EXPECT_EQ(Describe(ApplyTopmar().get()), "SY(TOPMAR30)");
  ExtraPairList pairs;
  pairs.pairs = {{1.0, 2.0}};
  CspTest::LoadPoint({{"TOPSHP", "3"}}, CspTest::ExtraBytes(pairs));
  EXPECT_EQ(Describe(ApplyTopmar().get()), "SY(TOPMAR30)");
}

}  // namespace
}  // namespace Vantir
