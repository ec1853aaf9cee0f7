// The PSL file loader: header, section order, all-or-nothing loading and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/reader.h"
#include "presentation/presentation_library.h"
#include "tests/support/psl_fixture.h"

namespace Vantir {
namespace {

using TestSupport::SmallLibraryBytes;

// The tests serialise a small fixture library to bytes, damage or rearrange those bytes, and load
// them through a MemReader. They then check the loaded contents or, with ExpectEmpty, that a
// refused load left nothing behind. Section offsets are measured by writing sections separately
// and counting back from the end, so they depend on line styles and then patterns closing the
// file. The final test installs a library process-wide and has to remove it again, since that slot
// outlives the test.
bool LoadBytes(PresentationLibrary& lib, const std::vector<uint8_t>& bytes) {
  MemReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
  return lib.Load(&reader);
}

// Refused loads must end in this state even when the library held data before: version 0 and no
// entries in any section.
void ExpectEmpty(const PresentationLibrary& lib) {
  EXPECT_EQ(lib.version, 0);
  EXPECT_EQ(lib.colourTables.TokenCount(), 0);
  EXPECT_TRUE(lib.colourTables.Palettes().empty());
  EXPECT_EQ(lib.symbols.Count(), 0);
  EXPECT_EQ(lib.lineStyles.Count(), 0);
  EXPECT_EQ(lib.patterns.Count(), 0);
}

TEST(LibraryFile, WrittenLibraryLoadsBackWithEverySection) {
  std::vector<uint8_t> bytes = SmallLibraryBytes();
  bytes[3] = 0x7F;  // the spare header byte is not examined
  PresentationLibrary lib;
  ASSERT_TRUE(LoadBytes(lib, bytes));
  EXPECT_EQ(lib.version, 20170405);
  EXPECT_EQ(lib.colourTables.TokenCount(), 3);
  EXPECT_EQ(lib.symbols.Count(), 3);
  EXPECT_EQ(lib.lineStyles.Count(), 1);
  EXPECT_EQ(lib.patterns.Count(), 1);
  EXPECT_EQ(lib.SymbolIndex("CALLER"), 2);
  EXPECT_EQ(lib.SymbolIndex("NOSUCH"), -1);
  EXPECT_EQ(lib.LinestyleIndex("DASHES"), 0);
  EXPECT_EQ(lib.PatternIndex("GRID"), 0);
  EXPECT_EQ(lib.PatternIndex("DASHES"), -1);  // each collection has its own names
  EXPECT_EQ(lib.ColourIndex("CHGRN"), 2);
  EXPECT_EQ(lib.ColourName(1), "CHRED");
  // Three tokens have indexes 0 to 2, so 3 is the first index past the end; it yields an empty
  // name, as -1 does below.
  EXPECT_EQ(lib.ColourName(3), "");
  EXPECT_EQ(lib.SymbolName(-1), "");
  const auto* grid = static_cast<const Pattern*>(lib.patterns.At(0));
  EXPECT_EQ(grid->fillType, 1);

  // Writing what was read gives the same bytes back.
  std::vector<uint8_t> again;
  lib.WriteBinary(again);
  // The writer puts 0 in the spare byte rather than the 0x7F that was read, so the input is reset
  // before comparing.
  bytes[3] = 0;
  EXPECT_EQ(again, bytes);
}

TEST(LibraryFile, BadHeaderFailsAndLeavesLibraryEmpty) {
  std::vector<uint8_t> good = SmallLibraryBytes();
  std::vector<uint8_t> wrongMagic = good;
  wrongMagic[2] = 'X';
  std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 7);
  for (const auto* bytes : {&wrongMagic, &shortHeader}) {
    PresentationLibrary lib;
    // Loading good bytes first gives the failed load something to clear; on a fresh library
    // ExpectEmpty would prove nothing.
    ASSERT_TRUE(LoadBytes(lib, good));
    EXPECT_FALSE(LoadBytes(lib, *bytes));
    ExpectEmpty(lib);
  }
}

TEST(LibraryFile, NullOrClosedReaderKeepsLoadedLibrary) {
  PresentationLibrary lib;
  ASSERT_TRUE(LoadBytes(lib, SmallLibraryBytes()));
  // Unlike a bad header, an unusable reader is refused before the old contents are dropped, so the
  // three symbols survive.
  EXPECT_FALSE(lib.Load(nullptr));
  MemReader closed(nullptr, 0);
  EXPECT_FALSE(lib.Load(&closed));
  EXPECT_EQ(lib.symbols.Count(), 3);
  EXPECT_EQ(lib.version, 20170405);
}

// Every proper prefix of a valid file is a damaged file: each must fail cleanly, leaving nothing.
TEST(LibraryFile, EveryTruncationFailsCleanly) {
  std::vector<uint8_t> bytes = SmallLibraryBytes();
  // The loop stops one short of the full size, because the complete file is valid and would load.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    PresentationLibrary lib;
    MemReader reader(cut.data(), static_cast<int32_t>(cut.size()));
    ASSERT_FALSE(lib.Load(&reader)) << "prefix of " << n << " bytes";
    ExpectEmpty(lib);
  }
}

// Overwriting any byte with hostile values must never crash or over-read (the sanitizers watch);
// what loads must be internally consistent.
TEST(LibraryFile, CorruptedBytesNeverCrash) {
  std::vector<uint8_t> bytes = SmallLibraryBytes();
  for (size_t i = 0; i < bytes.size(); ++i) {
    // In the high byte of a signed 32-bit count or length, 0x7F gives at least 2130706432 and 0xFF
    // gives a negative number.
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
      std::vector<uint8_t> bad = bytes;
      bad[i] = v;
      PresentationLibrary lib;
      if (LoadBytes(lib, bad)) {
        for (int32_t s = 0; s < lib.symbols.Count(); ++s) {
          // The bounds are discarded; the call is there to walk whatever strokes survived loading.
          SymbolBounds(lib.symbols.At(s)->strokes, &lib);
          // This holds only while names are unique: with two equal names, IndexOf could match just
          // one of their positions.
          EXPECT_EQ(lib.symbols.IndexOf(lib.symbols.At(s)->name), s);
        }
      } else {
        ExpectEmpty(lib);
      }
    }
  }
}

// Locates the pattern section of the small library: the last section, one element.
size_t PatternSectionOffset(const std::vector<uint8_t>& bytes) {
  PresentationLibrary lib;
  TestSupport::BuildSmallLibrary(lib);
  std::vector<uint8_t> patterns;
  lib.patterns.WriteBinary(patterns);
  // The length comes from a freshly built fixture, so the result fits only bytes whose pattern
  // section is unaltered.
  return bytes.size() - patterns.size();
}

TEST(LibraryFile, DamagedPatternSectionEmptiesEarlierSections) {
  std::vector<uint8_t> bytes = SmallLibraryBytes();
  size_t at = PatternSectionOffset(bytes);
  struct Case {
    const char* what;
    int32_t recordLength;
  } cases[] = {
      {"record length below 1", 0},
      {"record length beyond the file", 0x7FFFFFF0},
      {"record too short for the pattern fields", -1},  // filled in below
  };
  PresentationLibrary ref;
  TestSupport::BuildSmallLibrary(ref);
  std::vector<uint8_t> rec;
  ref.patterns.At(0)->WriteBinary(rec);
  cases[2].recordLength = static_cast<int32_t>(rec.size()) - 10;  // cuts the six pattern fields
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = bytes;
    // The section starts with a 4-byte element count at offset 0, then the record length at 4 and
    // the record itself at 8.
    std::memcpy(&bad[at + 4], &c.recordLength, 4);
    // Only the third case is cut, so that the file ends exactly where its shortened record does.
    // Length 0 fails the first test and 0x7FFFFFF0 the second, leaving those files at full size.
    if (c.recordLength > 0 && c.recordLength < static_cast<int32_t>(rec.size()))
      bad.resize(at + 8 + static_cast<size_t>(c.recordLength));
    PresentationLibrary lib;
    EXPECT_FALSE(LoadBytes(lib, bad)) << c.what;
    ExpectEmpty(lib);
  }
}

TEST(LibraryFile, RepeatedNameInLineStyleSectionFails) {
  PresentationLibrary lib;
  TestSupport::BuildSmallLibrary(lib);
  std::vector<uint8_t> bytes;
  lib.WriteBinary(bytes);
  // Re-frame the line-style section with its one record twice.
  std::vector<uint8_t> ls, record;
  lib.lineStyles.WriteBinary(ls);
  lib.lineStyles.At(0)->WriteBinary(record);
  std::vector<uint8_t> pat;
  lib.patterns.WriteBinary(pat);
  // Line styles are the last section but one, so both trailing sections are subtracted to find
  // their start.
  size_t lsAt = bytes.size() - pat.size() - ls.size();
  std::vector<uint8_t> bad(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lsAt));
  int32_t two = 2, len = static_cast<int32_t>(record.size());
  bad.insert(bad.end(), reinterpret_cast<uint8_t*>(&two), reinterpret_cast<uint8_t*>(&two) + 4);
  for (int i = 0; i < 2; ++i) {
    bad.insert(bad.end(), reinterpret_cast<uint8_t*>(&len), reinterpret_cast<uint8_t*>(&len) + 4);
    bad.insert(bad.end(), record.begin(), record.end());
  }
  // The intact pattern section follows again, leaving the repeated name as the only thing wrong
  // with the file.
  bad.insert(bad.end(), pat.begin(), pat.end());
  PresentationLibrary loaded;
  EXPECT_FALSE(LoadBytes(loaded, bad));
  ExpectEmpty(loaded);
}

TEST(LibraryFile, ProcessWideLookupsFollowTheInstalledLibrary) {
  // An earlier test in the same process may have installed a library, so the slot is emptied
  // before checking that lookups without one give -1.
  SetProcessPresentationLibrary(nullptr);
  EXPECT_EQ(LookupSymbolIndex("DOT"), -1);
  auto lib = std::make_unique<PresentationLibrary>();
  ASSERT_TRUE(LoadBytes(*lib, SmallLibraryBytes()));
  SetProcessPresentationLibrary(std::move(lib));
  EXPECT_EQ(LookupSymbolIndex("BOX"), 1);
  EXPECT_EQ(LookupColourIndex("CHRED"), 1);
  EXPECT_EQ(LookupLinestyleIndex("DASHES"), 0);
  EXPECT_EQ(LookupPatternIndex("GRID"), 0);
  EXPECT_EQ(LookupPatternIndex("grid"), -1);
  SetProcessPresentationLibrary(nullptr);
  EXPECT_EQ(ProcessPresentationLibrary(), nullptr);
  EXPECT_EQ(LookupColourIndex("CHRED"), -1);
}

}  // namespace
}  // namespace Vantir
