// The shared little-endian decoder: values of every width, and a clean failure at the end of the
// span (output and position untouched, the cursor marked failed) for every kind of read.
#include "foundation/byte_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/byte_buffer.h"

namespace Vantir {
namespace {

TEST(ByteCursor, ReadsLittleEndianValuesOfEveryWidth) {
  const std::vector<uint8_t> bytes = {0x81,                                            // U8
                                      0xFE,                                            // I8 -2
                                      0x34, 0x12,                                      // U16
                                      0xFE, 0xFF,                                      // I16 -2
                                      0x78, 0x56, 0x34, 0x12,                          // U32
                                      0xFE, 0xFF, 0xFF, 0xFF,                          // I32 -2
                                      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // U64
                                      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // I64 -2
                                      0x00, 0x00, 0xC0, 0x3F,                          // F32 1.5
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0};  // F64 -2.5
  ByteCursor in(bytes);
  uint8_t u8;
  int8_t i8;
  uint16_t u16;
  int16_t i16;
  uint32_t u32;
  int32_t i32;
  uint64_t u64;
  int64_t i64;
  float f32;
  double f64;
  ASSERT_TRUE(in.U8(u8) && in.I8(i8) && in.U16(u16) && in.I16(i16) && in.U32(u32) && in.I32(i32) && in.U64(u64) &&
              in.I64(i64) && in.F32(f32) && in.F64(f64));
  EXPECT_EQ(u8, 0x81);
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(i64, -2);
  EXPECT_EQ(f32, 1.5f);
  EXPECT_EQ(f64, -2.5);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_TRUE(in.Ok());
}

// Every read, seek and skip one byte short of what it needs fails without moving or writing.
TEST(ByteCursor, EveryReadFailsCleanlyAtTheEnd) {
  struct Case {
    const char* name;
    size_t needs;
    std::function<bool(ByteCursor&)> read;
  };
  const std::vector<Case> cases = {
      {"U8", 1, [](ByteCursor& c) { uint8_t v = 7; return c.U8(v) || v != 7; }},
      {"I8", 1, [](ByteCursor& c) { int8_t v = 7; return c.I8(v) || v != 7; }},
      {"U16", 2, [](ByteCursor& c) { uint16_t v = 7; return c.U16(v) || v != 7; }},
      {"I16", 2, [](ByteCursor& c) { int16_t v = 7; return c.I16(v) || v != 7; }},
      {"U32", 4, [](ByteCursor& c) { uint32_t v = 7; return c.U32(v) || v != 7; }},
      {"I32", 4, [](ByteCursor& c) { int32_t v = 7; return c.I32(v) || v != 7; }},
      {"U64", 8, [](ByteCursor& c) { uint64_t v = 7; return c.U64(v) || v != 7; }},
      {"I64", 8, [](ByteCursor& c) { int64_t v = 7; return c.I64(v) || v != 7; }},
      {"F32", 4, [](ByteCursor& c) { float v = 7; return c.F32(v) || v != 7; }},
      {"F64", 8, [](ByteCursor& c) { double v = 7; return c.F64(v) || v != 7; }},
      {"Skip", 5, [](ByteCursor& c) { return c.Skip(5); }},
      {"Bytes", 5,
       [](ByteCursor& c) {
         const uint8_t* at = nullptr;
         return c.Bytes(5, &at) || at != nullptr;
       }},
      {"Text", 5,
       [](ByteCursor& c) {
         std::string s = "kept";
         return c.Text(5, s) || s != "kept";
       }},
  };
  const std::vector<uint8_t> bytes(16, 0xAB);
  for (const Case& c : cases) {
    // Two bytes already read, then one byte fewer than the read needs (a read answers true when it
    // succeeds or when it failed but wrote its output).
    ByteCursor in(bytes.data(), 2 + c.needs - 1, 2);
    EXPECT_FALSE(c.read(in)) << c.name;
    EXPECT_EQ(in.Position(), 2u) << c.name;
    EXPECT_FALSE(in.Ok()) << c.name;
    // With the missing byte there, the same read succeeds.
    ByteCursor whole(bytes.data(), 2 + c.needs, 2);
    EXPECT_TRUE(c.read(whole)) << c.name;
    EXPECT_TRUE(whole.AtEnd()) << c.name;
    EXPECT_TRUE(whole.Ok()) << c.name;
  }
}

TEST(ByteCursor, FailureStaysMarkedAfterLaterGoodReads) {
  const std::array<uint8_t, 3> bytes = {1, 2, 3};
  ByteCursor in(bytes);
  uint32_t big;
  uint8_t small;
  EXPECT_FALSE(in.U32(big));
  EXPECT_TRUE(in.U8(small));
  EXPECT_EQ(small, 1);
  EXPECT_FALSE(in.Ok()) << "a run of reads is judged once at its end";
}

TEST(ByteCursor, ShortStringsAndTheirDamage) {
  std::vector<uint8_t> bytes;
  AppendShortString("harbour", bytes);
  AppendShortString("", bytes);
  ByteCursor in(bytes);
  std::string a = "x", b = "x";
  ASSERT_TRUE(in.ShortString(a) && in.ShortString(b));
  EXPECT_EQ(a, "harbour");
  EXPECT_EQ(b, "");
  EXPECT_TRUE(in.AtEnd());

  // A count larger than what follows: the position goes back to the count, the text is untouched.
  const std::vector<uint8_t> cut = {0xAA, 0x05, 0x00, 'a', 'b'};
  ByteCursor damaged(cut.data(), cut.size(), 1);
  std::string out = "kept";
  EXPECT_FALSE(damaged.ShortString(out));
  EXPECT_EQ(damaged.Position(), 1u);
  EXPECT_EQ(out, "kept");
  // A count cut in half moves nothing either.
  ByteCursor half(cut.data(), 2, 1);
  EXPECT_FALSE(half.ShortString(out));
  EXPECT_EQ(half.Position(), 1u);
}

TEST(ByteCursor, StartsAndSeeksOnlyWithinTheSpan) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  ByteCursor beyond(bytes.data(), bytes.size(), 9);
  EXPECT_FALSE(beyond.Ok());
  EXPECT_EQ(beyond.Position(), 4u);
  uint8_t v;
  EXPECT_FALSE(beyond.U8(v));

  ByteCursor in(bytes);
  EXPECT_TRUE(in.Seek(4));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(in.Seek(5));
  EXPECT_EQ(in.Position(), 4u);
  ASSERT_TRUE(in.Seek(2));
  ASSERT_TRUE(in.U8(v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(*in.Here(), 4);

  // An array given with a size is that many bytes from its start, not the whole array.
  const uint8_t node[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  ByteCursor part(node, 3);
  EXPECT_EQ(part.Size(), 3u);
  EXPECT_EQ(part.Position(), 0u);

  ByteCursor empty(nullptr, 10);  // no bytes at all, whatever size is claimed
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_FALSE(empty.U8(v));
}

}  // namespace
}  // namespace Vantir
