// Degree-and-minute position texts and the bounded formatter behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/format_buffer.h"
#include "foundation/lat_lon_text.h"

using namespace Vantir;

TEST(LatLonText, FormatsDegreesMinutesAndHemisphere) {
  // The degree sign in UTF-8, kept as its own string because a hex escape would swallow the digits
  // that follow it.
  const std::string deg = "\xC2\xB0";
  struct Case {
    double v;
    bool lat;
    std::string want;
  } cases[] = {
      {122.5, false, "122" + deg + "30.000E"},
      {-5.25, true, "5" + deg + "15.000S"},
      {-0.0, false, "0" + deg + "00.000E"},
      {-0.5, false, "0" + deg + "30.000W"},
      {31.0 + 5.5 / 60.0, true, "31" + deg + "05.500N"},
      {-179.999999, false, "180" + deg + "00.000W"},  // 59.99994 minutes carry into the degrees
      {29.0 + 59.9996 / 60.0, true, "30" + deg + "00.000N"},
      {29.0 + 59.9994 / 60.0, true, "29" + deg + "59.999N"},
  };
  // Negative zero must print as E, so the hemisphere cannot come from the sign bit.
  for (const Case& c : cases) EXPECT_EQ(c.lat ? LatitudeToDegMin(c.v) : LongitudeToDegMin(c.v), c.want) << c.v;
  EXPECT_EQ(LongitudeToDegMin(NAN), "");
  EXPECT_EQ(LatitudeToDegMin(INFINITY), "");
  // Finite, but far beyond any degree value, and still answered with an empty text.
  EXPECT_EQ(LatitudeToDegMin(1e300), "");
}

TEST(FormatToFixedBuffer, CutsInsteadOfOverflowing) {
  char four[4];
  // Three characters and the terminator fill the array exactly, which still counts as fitting.
  EXPECT_TRUE(FormatToFixedBuffer(four, "%%%02x", 0xAB));
  EXPECT_STREQ(four, "%ab");
  // Guard bytes after the array must survive a text that does not fit.
  struct {
    char buf[4];
    char guard[8];
  } s;
  std::memset(s.guard, 'G', sizeof s.guard);
  // Room for three digits and the terminator: the text is cut to 123 and false reports the loss.
  EXPECT_FALSE(FormatToFixedBuffer(s.buf, "%d", 123456789));
  EXPECT_STREQ(s.buf, "123");
  EXPECT_EQ(std::string(s.guard, 8), "GGGGGGGG");

  char sixteen[16];
  EXPECT_TRUE(FormatToBuffer16(sixteen, "_%u", 4294967295u));
  EXPECT_STREQ(sixteen, "_4294967295");
  char one[1];
  // A one-byte array holds only the terminator.
  EXPECT_FALSE(FormatToFixedBuffer(one, "x"));
  EXPECT_STREQ(one, "");
}
