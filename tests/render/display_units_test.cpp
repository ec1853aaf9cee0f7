// Display pixel size, tolerance comparisons, the bounded formatter and the direction arrow.
#include "render/canvas/display_units.h"

#include <gtest/gtest.h>

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {
namespace {

// Wraps the variable arguments in a va_list, since FormatV takes one and cannot be called with
// plain arguments.
int32_t Format(char* buf, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int32_t n = FormatV(buf, size, fmt, args);
  va_end(args);
  return n;
}

TEST(DisplayUnitsTest, PixelSizeDefaultsAndRefusesNonsense) {
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), 0.2f);
  EXPECT_FLOAT_EQ(5.0f / GetPixelSizeMm(), 25.0f);
  EXPECT_FALSE(SetPixelSizeMm(0.0f));
  EXPECT_FALSE(SetPixelSizeMm(-1.0f));
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), 0.2f);
  EXPECT_TRUE(SetPixelSizeMm(0.25f));
  EXPECT_FLOAT_EQ(GetPixelSizeMm(), 0.25f);
  // The pixel size outlives this test, so it goes back to 0.2 for whatever runs next in the
  // process.
  SetPixelSizeMm(0.2f);
}

TEST(DisplayUnitsTest, ComparisonsFlagsAndFormatting) {
  EXPECT_TRUE(NearlyEqualD(1.0, 1.0 + 1e-6, 1e-6));
  EXPECT_FALSE(NearlyEqualD(1.0, 1.0 + 2e-6, 1e-6));
  // A zero tolerance still accepts equal values, so the bound itself counts as near.
  EXPECT_TRUE(NearlyEqualF(1.0f, 1.0f, 0.0));
  std::atomic<bool> flag{false};
  EXPECT_TRUE(StoreAtomicBool(flag, true));
  EXPECT_TRUE(flag.load());

  char buf[8];
  EXPECT_EQ(Format(buf, sizeof buf, "%d-%s", 42, "ab"), 5);
  EXPECT_STREQ(buf, "42-ab");
  // Thirteen characters and a terminator cannot fit in 8 bytes: the result is -1, not a length,
  // and the last byte still ends the string.
  EXPECT_EQ(Format(buf, sizeof buf, "%s", "much too long"), -1);
  EXPECT_EQ(buf[7], '\0');
}

TEST(DisplayUnitsTest, DirectionArrowDrawsOnlyKnownDirections) {
  Image image;
  ASSERT_TRUE(image.Create(40, 40, Image::kBgraPremultiplied));
  Canvas canvas;
  ASSERT_TRUE(canvas.BindImage(&image));
  canvas.BeginDraw();
  // Directions 0 and 5 and a null canvas must each leave the image fully transparent, which the
  // bounds check below confirms.
  DrawDirectionArrow(&canvas, 20, 5, 30, 0);
  DrawDirectionArrow(&canvas, 20, 5, 30, 5);
  DrawDirectionArrow(nullptr, 20, 5, 30, 1);
  canvas.EndDraw();
  {
    ImageLock lock;
    ASSERT_TRUE(lock.Lock(&image));
    RectI box;
    EXPECT_FALSE(lock.OpaqueBounds(Color{0, 0, 0, 0}, &box));
  }
  canvas.BeginDraw();
  DrawDirectionArrow(&canvas, 20, 5, 30, 2);  // right: green, from (20, 14) to (32, 20)
  canvas.EndDraw();
  ImageLock lock;
  ASSERT_TRUE(lock.Lock(&image));
  // Three pixels right of the arrow's base at x = 20 and level with its tip, so inside the fill; x
  // = 15 lies behind the base and stays transparent.
  Color c = lock.PixelAt(23, 20);
  EXPECT_GT(c.g, 150);
  EXPECT_LT(c.r, 60);
  EXPECT_EQ(lock.PixelAt(15, 20).a, 0);
}

}  // namespace
}  // namespace Vantir
