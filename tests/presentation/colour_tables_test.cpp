// The colour section: tokens, palettes and the damaged sections that must leave it empty.
#include <gtest/gtest.h>

#include "foundation/reader.h"
#include "presentation/colour_tables.h"
#include "presentation/byte_io.h"

namespace Vantir {
namespace {

using namespace PslBytes;

// Colour sections are written byte by byte here and read back through ColourTables::Read, both
// sound ones and ones whose sizes or counts don't fit their contents. Section writes the token
// block behind its size, then the palette count, then each palette block behind its length. A
// palette's length and Section's paletteCount can override the true figures, which is how most
// damaged cases are made. ReadSection wraps the bytes in a reader and passes on the verdict of
// Read.
struct Palette3 {
  uint8_t id;
  int32_t count;  // colour count written in the block
  int32_t length = -1;  // block length written; -1 for the true length
};

// A colour section with the given tokens and palette blocks (colour i is (i, i, i)).
std::vector<uint8_t> Section(const std::vector<std::string>& tokens, const std::vector<Palette3>& palettes,
                             int32_t paletteCount = -1) {
  // The size precedes its contents, so each block is first built on its own and then appended to
  // out.
  std::vector<uint8_t> out, block;
  PutI32(block, static_cast<int32_t>(tokens.size()));
  for (const auto& t : tokens) PutShortString(block, t);
  PutI32(out, static_cast<int32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
  PutI32(out, paletteCount < 0 ? static_cast<int32_t>(palettes.size()) : paletteCount);
  for (const Palette3& p : palettes) {
    block.clear();
    PutU8(block, p.id);
    PutI32(block, p.count);
    for (int32_t i = 0; i < p.count; ++i) block.insert(block.end(), 3, static_cast<uint8_t>(i));
    // Only a negative length means the true one; 0 is written as it stands, which the case with a
    // length below 1 needs.
    PutI32(out, p.length < 0 ? static_cast<int32_t>(block.size()) : p.length);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

bool ReadSection(ColourTables& tables, const std::vector<uint8_t>& bytes) {
  MemReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
  return tables.Read(reader);
}

TEST(ColourTables, TokensPalettesAndLookups) {
  ColourTables t;
  // The repeated name still takes a position of its own, so each palette needs three colours to
  // match. The ids are stored as 2 then 0, so lookups can't go by position.
  ASSERT_TRUE(ReadSection(t, Section({"AAAAA", "CHBLK", "AAAAA"}, {{2, 3}, {0, 3}})));
  EXPECT_EQ(t.TokenCount(), 3);
  EXPECT_EQ(t.TokenIndex("AAAAA"), 2);  // a repeated token answers its later position
  EXPECT_EQ(*t.TokenName(0), "AAAAA");
  EXPECT_EQ(t.TokenIndex("chblk"), -1);
  ASSERT_NE(t.GetPalette(2), nullptr);
  EXPECT_EQ(t.GetPalette(1), nullptr);
  EXPECT_EQ(t.GetPalette(0)->ColourByToken("CHBLK"), Color::FromRgb(1, 1, 1));
  EXPECT_EQ(t.GetPalette(0)->ColourByToken("NOPE"), Color{});
  EXPECT_EQ(t.GetPalette(0)->ColourAt(3), Color{});

  ColourTables none;
  ASSERT_TRUE(ReadSection(none, Section({"CHBLK"}, {}, 0)));
  EXPECT_EQ(none.TokenCount(), 1);
  EXPECT_EQ(none.GetPalette(0), nullptr);
}

TEST(ColourTables, DamagedSectionsLeaveItEmpty) {
  // The size is stored low byte first, so changing byte 0 shrinks the declared block while the
  // names stay in place behind it.
  std::vector<uint8_t> tokenBlockTooShort = Section({"CHBLK", "CHRED"}, {{0, 2}});
  tokenBlockTooShort[0] = 8;  // block size now cuts the second name
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"colour count differs from token count", Section({"A", "B", "C"}, {{0, 2}})},
      {"repeated palette id", Section({"A"}, {{1, 1}, {1, 1}})},
      {"palette length below 1", Section({"A"}, {{0, 1, 0}})},
      {"palette block shorter than its colours", Section({"A", "B"}, {{0, 2, 8}})},
      {"palette count beyond the data", Section({"A"}, {{0, 1}}, 5)},
      {"token block shorter than its names", tokenBlockTooShort},
      {"block size below 1", {0, 0, 0, 0}},
      {"huge block size, little data", {0xF0, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
  };
  // Some faults show up only after good data: a repeated palette id is met when the tokens and one
  // palette have already been read, and those must not stay in the table.
  for (const Case& c : cases) {
    ColourTables t;
    EXPECT_FALSE(ReadSection(t, c.bytes)) << c.what;
    EXPECT_EQ(t.TokenCount(), 0) << c.what;
    EXPECT_TRUE(t.Palettes().empty()) << c.what;
  }
}

}  // namespace
}  // namespace Vantir
