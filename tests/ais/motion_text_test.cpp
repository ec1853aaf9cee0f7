// The exact texts of times to go, distances split from their units, and speeds at and around their
// thresholds (the whole distance text is the foundation's, tested there).
#include "ais/motion_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantir {
namespace {

TEST(MotionText, TimeToGo) {
  const std::pair<double, const char*> cases[] = {
      {0, "---"},       {-5, "---"},       {1.7e308, "---"},   {std::nan(""), "---"}, {0.04, "0.0s"},
      {59.94, "59.9s"}, {59.99, "60.0s"}, {60, "1.0min"},     {3599, "60.0min"},     {3600, "1.0h"},
      {32400, "9.0h"},  {32401, ">9h"},   {1e9, ">9h"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatTimeToGo(seconds), text) << seconds;
}

TEST(MotionText, DistanceParts) {
  struct Case {
    double metres;
    const char* number;
    const char* unit;
  } cases[] = {
      {925.9, "925", "m"},   {0.4, "0", "m"},       {-0.4, "0", "m"},       {-2000.7, "-2000", "m"},
      {926, "0.50", "nm"},   {1852, "1.00", "nm"}, {185200, "100.00", "nm"}, {185201, ">100", "nm"},
  };
  for (const Case& c : cases) {
    std::string unit;
    EXPECT_EQ(FormatDistanceParts(c.metres, &unit), c.number) << c.metres;
    EXPECT_EQ(unit, c.unit) << c.metres;
  }
}

TEST(MotionText, SpeedKnots) {
  EXPECT_EQ(FormatSpeedKnots(5.144), "10.0");
  EXPECT_EQ(FormatSpeedKnots(0), "0.0");
  EXPECT_EQ(FormatSpeedKnots(0.0257), "0.0");  // 0.04996 kn
  EXPECT_EQ(FormatSpeedKnots(0.0258), "0.1");  // 0.05015 kn
}

}  // namespace
}  // namespace Vantir
