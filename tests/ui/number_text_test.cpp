// The number rule of typed values on a table of texts: plain, signed, decimal and exponent forms
// pass; empty texts, stray signs, points and exponents, separators and spaces fail, and so do the
// half numbers an editor leaves behind while typing (a lone sign, "-.", "1e+"). The leading
// number of a text is read by the same rule.
#include <gtest/gtest.h>

#include <limits>

#include "ui/forms/number_text.h"

namespace Vantir::UI {
namespace {

TEST(NumberText, TableOfTexts) {
  struct Case {
    const char* text;
    bool number;
  };
  const Case cases[] = {
      {"12", true},     {"0", true},       {"-3.5", true},   {"+7", true},     {".5", true},
      {"5.", true},     {"1e5", true},     {"2.5E-3", true}, {"1e+5", true},   {"-.5", true},
      {"-5.e3", true},  {"007", true},     {"", false},      {".", false},     {"+", false},
      {"-", false},     {"-.", false},     {"+.", false},    {"e5", false},    {"-e5", false},
      {".e5", false},   {"1e", false},     {"1e+", false},   {"1e-", false},   {"1.2.3", false},
      {"1e2.5", false}, {"1e5e5", false},  {"3-", false},    {"1+2", false},   {"1,5", false},
      {" 1", false},    {"1 ", false},     {"--1", false},   {"1e--2", false}, {"0x10", false},
      {"１２", false},  {"inf", false},    {"nan", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.number) << '"' << c.text << '"';
}

TEST(NumberText, StopsAtTheEndOfTheViewNotAtATerminator) {
  const std::string_view withZero("12\0" "3", 4);
  EXPECT_FALSE(IsNumberText(withZero));
  EXPECT_TRUE(IsNumberText(std::string_view("123", 2)));
}

TEST(NumberText, WholeNumbersAreSignAndDigitsWithinInt32) {
  struct Case {
    const char* text;
    bool whole;
    int32_t value;
  };
  const Case cases[] = {
      {"12", true, 12},   {"-3", true, -3},     {"+7", true, 7},       {"007", true, 7},
      {"-0", true, 0},    {"2147483647", true, 2147483647},            {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"99999999999", false, 0},             {"1.5", false, 0},
      {"1e3", false, 0},  {"", false, 0},       {"-", false, 0},       {"+", false, 0},
      {"+-1", false, 0},  {"--1", false, 0},    {" 1", false, 0},      {"1 ", false, 0},
      {"1,5", false, 0},  {"１２", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = -99;
    EXPECT_EQ(ParseWholeNumber(c.text, &value), c.whole) << '"' << c.text << '"';
    EXPECT_EQ(value, c.whole ? c.value : -99) << '"' << c.text << '"';
  }
}

TEST(NumberText, LeadingNumberReadsTheLongestNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"12", 12},         {"12abc", 12},     {"abc", 0},         {"", 0},           {"  \t-7.5x", -7.5},
      {"+4", 4},          {"5.", 5},         {".25", 0.25},      {"1e3", 1000},     {"2.5E-3", 0.0025},
      {"1e", 1},          {"1e+", 1},        {"3e-x", 3},        {"1.2.3", 1.2},    {"-", 0},
      {"-.", 0},          {".", 0},          {"e5", 0},          {"--1", 0},        {"0x10", 0},
      {"1e999", inf},     {"-1e999", -inf},  {"1e-999", 0},      {"0.0001e-400", 0}, {"inf", 0},
      {"123456789012345678901234567890e300", inf},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace Vantir::UI
