// The TE formatter: the conversions chart data uses are written like printf would, everything
// else in a format from chart data is refused rather than interpreted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "presentation/instruction.h"
#include "presentation/text_format.h"

namespace Vantir {
namespace {

// Arguments arrive as attribute text, so a case checks both how the text is read as a number and
// how that number is laid out. Reading stops where the number does: "12.9" gives 12 for %d, "-7x"
// gives -7, and empty text counts as 0.
TEST(TextFormat, ConversionsFoundInChartData) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* want;
  };
  // Width is a minimum that includes the decimals: "2" under %4.1lf becomes "2.0", three
  // characters, and gets one blank in front. Rounding comes before zero padding, so 7.6 under
  // %03.0lf is first 8 and then "008". Arguments left over are ignored.
  const Case cases[] = {
      {"%s", {"Yantai"}, "Yantai"},
      {"bn %s", {"North 3"}, "bn North 3"},
      {"clr %4.1lf", {"12.34"}, "clr 12.3"},
      {"clr %4.1lf", {"2"}, "clr  2.0"},
      {"clr op %4.1lf", {"112.25"}, "clr op 112.2"},  // 112.25 is exactly representable: ties to even
      {"%03.0lf deg", {"45"}, "045 deg"},
      {"%03.0lf deg", {"7.6"}, "008 deg"},
      {"%03.0lf deg", {"359.5"}, "360 deg"},
      {"swept to %5.1lf", {"8.25"}, "swept to   8.2"},
      {"%4.1lf kn", {"-1.5"}, "-1.5 kn"},
      {"%4.1lf (m)", {""}, " 0.0 (m)"},
      {"%d", {"42"}, "42"},
      {"%d", {"12.9"}, "12"},
      {"%i", {"-7x"}, "-7"},
      {"%5d|", {"42"}, "   42|"},
      {"%-5d|", {"42"}, "42   |"},
      {"%05d", {"-42"}, "-0042"},
      {"%+d", {"5"}, "+5"},
      {"% d", {"5"}, " 5"},
      {"%.3d", {"7"}, "007"},
      {"%f", {"1.5"}, "1.500000"},
      {"%.2f", {"1e3"}, "1000.00"},
      {"%+.1f", {"0"}, "+0.0"},
      {"%F", {"inf"}, "INF"},
      {"%08.2f", {"-3.14159"}, "-0003.14"},
      {"%.0f", {"-0.4"}, "-0"},
      {"%-6s|", {"ab"}, "ab    |"},
      {"%6s|", {"ab"}, "    ab|"},
      {"%.2s", {"abc"}, "ab"},
      {"%3s|", {"\xE6\xB8\xAF"}, "  \xE6\xB8\xAF|"},  // width counts characters, not bytes
      {"%.1s", {"\xE6\xB8\xAF"}, ""},               // never cut inside a character
      {"100%%", {}, "100%"},
      {"%s %s", {"a", "b", "unused"}, "a b"},
      {"%hd %lld %Lf", {"1", "2", "3"}, "1 2 3.000000"},
      {"no conversions", {}, "no conversions"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(FormatInstructionText(c.format, c.args, out)) << c.format;
    EXPECT_EQ(out, c.want) << c.format;
  }
}

TEST(TextFormat, RefusesWhatPrintfWouldMisuse) {
  // Some of these begin with a conversion that is accepted alone, such as "%s%" and "%ls%n", so
  // the refusal has to hold for the whole format and not only for its first conversion.
  const char* refused[] = {
      "%n",       "%x",     "%p",      "%c",      "%e",     "%g",    "%u",    "%*d",  "%.*f", "%s%",
      "%",        "%#f",    "%256d",   "%.65f",   "%9999999999d", "%ls%n", "%1$s", "%'d",  "%lc",  "%q",
  };
  for (const char* format : refused) {
    // The old text shows that a refusal empties the output, leaving neither the previous contents
    // nor a part already formatted.
    std::string out = "stale";
    // Three arguments are more than these formats could use up, so the refusal comes from the
    // format and not from a lack of arguments.
    EXPECT_FALSE(FormatInstructionText(format, {"1", "2", "3"}, out)) << format;
    EXPECT_TRUE(out.empty()) << format;
  }
  std::string out;
  EXPECT_FALSE(FormatInstructionText("%s and %s", {"one"}, out));  // too few arguments
  // 255 is the largest width accepted and 64 the largest precision; the table above has the next
  // values, 256 and 65, refused.
  EXPECT_TRUE(FormatInstructionText("%255d", {"1"}, out));
  EXPECT_EQ(out.size(), 255u);
  EXPECT_TRUE(FormatInstructionText("%.64f", {"1e308"}, out));
  // The width limit does not bound the length of the result: 1e308 has 309 digits before the
  // point, then come the point and 64 decimals, 374 characters in all.
  EXPECT_EQ(out.size(), 309u + 1 + 64);
}

TEST(TextFormat, FormatsATEFromFeatureAttributes) {
  // The transparent std::less<> lets find take the string_view acronym directly, without building
  // a std::string for it.
  std::map<std::string, std::string, std::less<>> attributes = {{"VERCLR", "12.5"}, {"OBJNAM", "Gate"}, {"INFORM", "closed"}};
  AttributeText lookup = [&](std::string_view acronym, std::string& value) {
    auto it = attributes.find(acronym);
    if (it == attributes.end()) return false;
    value = it->second;
    return true;
  };
  InstTE te;
  te.text = "'%s clr %4.1lf %s'";
  // An element in single quotes is literal text and is not looked up, so 'm' reaches the last %s
  // as it stands. The quotes round the whole format are stripped as well.
  te.attributes = {"OBJNAM", "VERCLR", "'m'"};
  std::string out;
  ASSERT_TRUE(FormatTEText(te, lookup, out));
  EXPECT_EQ(out, "Gate clr 12.5 m");

  // One element naming two attributes feeds two conversions.
  te.text = "'%s, %s'";
  // The element is split at its comma and the values keep the order of the names, so the number of
  // conversions need not match the number of elements.
  te.attributes = {"OBJNAM,INFORM"};
  ASSERT_TRUE(FormatTEText(te, lookup, out));
  EXPECT_EQ(out, "Gate, closed");

  // A missing attribute gives no text; so does a refused format.
  te.attributes = {"OBJNAM", "HEIGHT"};
  // The text is still '%s, %s' and OBJNAM is found; HEIGHT alone is missing, and that is enough to
  // refuse the whole text rather than write half of it.
  EXPECT_FALSE(FormatTEText(te, lookup, out));
  te.text = "'%n'";
  // This attribute exists, so the failure below can only come from the %n.
  te.attributes = {"OBJNAM"};
  EXPECT_FALSE(FormatTEText(te, lookup, out));
}

}  // namespace
}  // namespace Vantir
