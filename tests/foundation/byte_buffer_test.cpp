// Record appenders: little-endian integers and length-prefixed short strings, including texts too
// long for the 16-bit count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/byte_buffer.h"

using namespace Vantir;

namespace {
// Reads back one short string at `pos` the way the record readers do.
std::string ReadShort(const std::vector<uint8_t>& b, size_t pos) {
  size_t n = b[pos] | (b[pos + 1] << 8);
  EXPECT_LE(pos + 2 + n, b.size());
  return std::string(b.begin() + pos + 2, b.begin() + pos + 2 + n);
}
}  // namespace

TEST(ByteBuffer, AppendsLittleEndianInt32) {
  std::vector<uint8_t> b = {0xEE};
  EXPECT_EQ(AppendInt32(0x12345678, b), 4u);
  EXPECT_EQ(AppendInt32(-2, b), 4u);
  EXPECT_EQ(b, (std::vector<uint8_t>{0xEE, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(ByteBuffer, AppendsShortStrings) {
  std::vector<uint8_t> b;
  EXPECT_EQ(AppendShortString("", b), 2u);
  EXPECT_EQ(AppendShortString("abc", b), 5u);
  EXPECT_EQ(b, (std::vector<uint8_t>{0, 0, 3, 0, 'a', 'b', 'c'}));

  std::vector<uint8_t> big;
  std::string s(65535, 'x');
  EXPECT_EQ(AppendShortString(s, big), 65537u);
  EXPECT_EQ(big[0], 0xFF);
  EXPECT_EQ(big[1], 0xFF);
  EXPECT_EQ(ReadShort(big, 0), s);
}

TEST(ByteBuffer, OverlongStringIsCutAtCharacterBoundaryAndRecordStaysReadable) {
  // 65534 ASCII bytes then a 3-byte character: the character would straddle the limit.
  struct Case {
    std::string text;
    size_t kept;
  } cases[] = {
      {std::string(65536, 'a'), 65535},
      {std::string(65534, 'a') + "\xE4\xB8\xAD", 65534},
      {std::string(65533, 'a') + "\xC3\xA9" + "zz", 65535},
      {std::string(65532, 'a') + "\xF0\x9F\x98\x80", 65532},
      {std::string(70000, '\x80'), 65535},  // not UTF-8: cut at the limit
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b;
    EXPECT_EQ(AppendShortString(c.text, b), c.kept + 2);
    AppendInt32(7, b);  // the field after the string must still be found where the count says
    ASSERT_EQ(b.size(), c.kept + 6);
    EXPECT_EQ(ReadShort(b, 0), c.text.substr(0, c.kept));
    EXPECT_EQ(b[c.kept + 2], 7);
  }
  EXPECT_EQ(Utf8PrefixLength("ab\xC3\xA9", 3), 2u);
  EXPECT_EQ(Utf8PrefixLength("ab\xC3\xA9", 4), 4u);
  EXPECT_EQ(Utf8PrefixLength("ab\xC3\xA9", 10), 4u);
}
