// The degree text the operator types into the coordinate editor: every accepted form and the
// refusals, on a table of cases.
#include "marks/degree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantir {
namespace {

struct DegreeCase {
  const char* text;
  bool ok;
  double value;
};

TEST(DegreeText, ReadsEveryFormAndRefusesTheRest) {
  const double dms = 122 + (30 + 15.5 / 60) / 60;
  const double spaced = 122 + (30 + 15.0 / 60) / 60;
  const DegreeCase cases[] = {
      {"122°30.000E", true, 122.5},          // the editor's own form
      {"30°15.000S", true, -30.25},
      {"122.5W", true, -122.5},
      {"-122.5", true, -122.5},
      {"  122.5e ", true, 122.5},            // trimmed; lower-case letter
      {"122°30'15.5N", true, dms},           // degrees, minutes, seconds
      {"122 30 15\"", true, spaced},         // three numbers closed by a double quote
      {"-122 30 15\"", true, -spaced},
      {"122", true, 122},
      {"1.5e2", true, 150},                  // a point first: one plain number
      {"1e2", true, 1 + 2.0 / 60},           // otherwise the letter separates degrees and minutes
      {"-122.5W", false, 0},                 // a sign and a hemisphere
      {"122°E", false, 0},                   // no minutes after the sign
      {"abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"12 30 \"", false, 0},                // two numbers before the quote
      {"\"", false, 0},
      {"12°5.5.5", false, 0},                // minutes that are not a number
      {"12°30°40°50", false, 0},             // four pieces, and not a number as a whole
  };
  for (const DegreeCase& c : cases) {
    double v = 99;
    EXPECT_EQ(ParseDegreeText(c.text, &v), c.ok) << c.text;
    EXPECT_NEAR(v, c.value, 1e-9) << c.text;
  }
}

}  // namespace
}  // namespace Vantir
