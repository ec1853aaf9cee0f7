// Tolerant JSON member readers: every value kind, missing keys and non-objects.
#include "ui/core/json_members.h"

#include <gtest/gtest.h>

namespace Vantir {
namespace {

// Strings are read by their leading integer, so "  -17abc" gives -17, and "abc" gives 0 yet still
// counts as found. Fractions drop towards zero (-3.9 gives -3), and values above the int64_t range
// stop at INT64_MAX.
TEST(JsonMembersTest, IntegerReadings) {
  struct Case {
    const char* json;
    int64_t value;
    // Tells a stored zero from no usable value: false and null both read as 0, but only false is
    // found.
    bool found;
  } cases[] = {
      {R"({"k":"42"})", 42, true},          {R"({"k":"  -17abc"})", -17, true}, {R"({"k":"abc"})", 0, true},
      {R"({"k":3.9})", 3, true},            {R"({"k":-3.9})", -3, true},        {R"({"k":true})", 1, true},
      {R"({"k":false})", 0, true},          {R"({"k":null})", 0, false},        {R"({"k":[1]})", 0, false},
      {R"({"k":{}})", 0, false},            {R"({"j":1})", 0, false},           {R"([1,2])", 0, false},
      {R"({"k":18446744073709551615})", INT64_MAX, true},
      {R"({"k":"99999999999999999999"})", INT64_MAX, true},
      {R"({"k":1e300})", INT64_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Starts as the opposite of the expected flag, so a reader that leaves it unwritten fails.
    bool found = !c.found;
    EXPECT_EQ(JsonMemberAsInt(nlohmann::json::parse(c.json), "k", &found), c.value);
    EXPECT_EQ(found, c.found);
  }
}

// A string is true unless empty, even "0"; a number as near zero as 0.0000005 is false, while -2
// is true.
TEST(JsonMembersTest, FlagReadings) {
  struct Case {
    const char* json;
    bool value;
    bool found;
  } cases[] = {
      {R"({"k":""})", false, true},  {R"({"k":"0"})", true, true},      {R"({"k":0.0000005})", false, true},
      {R"({"k":0.5})", true, true},  {R"({"k":0})", false, true},       {R"({"k":-2})", true, true},
      {R"({"k":true})", true, true}, {R"({"k":null})", false, false},   {R"({"k":[true]})", false, false},
      {R"("k")", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    bool found = !c.found;
    EXPECT_EQ(JsonMemberAsBool(nlohmann::json::parse(c.json), "k", &found), c.value);
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
}  // namespace Vantir
