// Distance texts at the edges between metres, nautical miles and the 100-mile cap.
#include "foundation/distance_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantir {
namespace {

TEST(DistanceTextTest, UnitsAndCaps) {
  struct Case {
    double metres;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.0m"},          {925.9, "925.9m"},    {925.96, "926.0m"},  // the test is on the unrounded value
      {926, "0.50nm"},      {-500, "-500.0m"},    {1852, "1.00nm"},   {185200, "100.00nm"},
      {185300, ">100nm"},   {-185300, "<-100nm"}, {-926, "-0.50nm"},  {std::nan(""), "---"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDistance(c.metres), c.text) << c.metres;
}

}  // namespace
}  // namespace Vantir
