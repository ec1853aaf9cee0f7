// Extents of instructions and procedures at a known symbol scale and pixel size.
#include <gtest/gtest.h>

#include "presentation/instruction.h"
#include "presentation/presentation_library.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/instruction_extent.h"
#include "render/painter/symbol_renderer.h"
#include "tools/fixtures/demo_chart.h"

namespace Vantir {
namespace {

// The extent functions find their painter through the shared drawing state, so the fixture lends
// them its own with scale, pixel size and palette fixed. Tests pass an instruction and a geometry
// class to Box and compare the rectangle, in pixels around the object's position. An all-zero
// rectangle means that nothing was added.
class ExtentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    painter_.SetLibrary(ProcessPresentationLibrary());
    painter_.SetSymbolScale(1.0f);
    painter_.SetPixelSizeMm(0.25f);
    painter_.SelectPalette(0);
    // The previous painter is put back in TearDown, as painter_ is destroyed with the fixture and
    // the shared pointer would dangle.
    saved_ = DrawingState().extentPainter;
    DrawingState().extentPainter = &painter_;
  }
  void TearDown() override { DrawingState().extentPainter = saved_; }
  static RectI Box(const InstBS& inst, uint8_t geometryClass) {
    RectI box{0, 0, 0, 0};
    InstructionExtent(inst, geometryClass, box);
    return box;
  }
  SymbolRenderer painter_;
  SymbolRenderer* saved_ = nullptr;
};

TEST_F(ExtentTest, LineWidthsAndProcedures) {
  InstLS ls;
  ls.width = 1;
  EXPECT_EQ(Box(ls, 2), (RectI{-1, -1, 1, 1}));
  painter_.SetPixelSizeMm(0.5f);  // the width becomes 0.5 pixel: still radius 1
  EXPECT_EQ(Box(ls, 3), (RectI{-1, -1, 1, 1}));
  painter_.SetPixelSizeMm(0.25f);
  EXPECT_EQ(Box(ls, 1), (RectI{0, 0, 0, 0}));  // a point has no lines
  InstSL sl;
  sl.width = 2;
  sl.join = 1;
  // The join flag alone widens the same line from 2 to 20 pixels on each side.
  EXPECT_EQ(Box(sl, 2), (RectI{-20, -20, 20, 20}));
  sl.join = 0;
  EXPECT_EQ(Box(sl, 2), (RectI{-2, -2, 2, 2}));
  InstCS lights;
  lights.procedure = 7;
  EXPECT_EQ(Box(lights, 1), (RectI{-103, -103, 103, 103}));
  InstCS symins;
  symins.procedure = 23;
  EXPECT_EQ(Box(symins, 3), (RectI{-103, -103, 103, 103}));  // treated as LIGHTS on every geometry
  InstTX tx;
  EXPECT_EQ(Box(tx, 1), (RectI{0, 0, 0, 0}));
}

TEST_F(ExtentTest, SymbolsOnlyForPointsAndKnownNames) {
  InstSY sy;
  sy.symbol = LookupSymbolIndex("BOYLAT13");
  ASSERT_GE(sy.symbol, 0);
  const RectI point = Box(sy, 1);
  EXPECT_LT(point.left, 0);
  EXPECT_GT(point.right, 0);
  EXPECT_EQ(Box(sy, 2), (RectI{0, 0, 0, 0}));  // placed by the per-frame pass
  RectI box{0, 0, 0, 0};
  SymbolExtent("NOSUCH01", box);
  EXPECT_EQ(box, (RectI{0, 0, 0, 0}));
  RectI turned{0, 0, 0, 0};
  RotatedSymbolExtent(sy.symbol, turned);
  EXPECT_LE(turned.left, point.left);
  EXPECT_GE(turned.right, point.right);
  // The rotated extent must hold the symbol at any angle, so its top reaches as far up as the
  // symbol reaches sideways. With left -8 and right 10, top may be at most -9, one pixel being
  // allowed for rounding.
  EXPECT_LE(turned.top, -std::max(point.right, -point.left) + 1);
  RectI digits{0, 0, 0, 0};
  SoundingDigitExtent(digits);
  EXPECT_GT(digits.right - digits.left, 0);
  // The extent is applied mirrored: a symbol reaching 5 to the right still shows when its position
  // lies 5 left of the area. So left moves by 5, top by 6, right by 3 and bottom by 4.
  EXPECT_EQ(WidenByExtent(RectI{0, 0, 100, 100}, RectI{-3, -4, 5, 6}), (RectI{-5, -6, 103, 104}));
}

}  // namespace
}  // namespace Vantir
