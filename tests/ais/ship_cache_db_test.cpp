// The ship static-data cache file and its block format: opening, refusing a file without its
// layers, the lookups by MMSI and call sign, and reading blocks, damaged ones included.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ais/ship_cache_db.h"
#include "tests/support/allocation_meter.h"
#include "tests/support/ship_cache_folder.h"
#include "tools/fixtures/tile_server_fixture.h"

namespace Vantir {
namespace {

using Test::CachedShipRow;

// Each test works in a directory of its own, named from the process id and the test name, so tests
// running side by side do not share a file. Only the directory is made here; path_ names a cache
// file that does not exist until a test creates it.
class ShipCacheDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvane_shipcache_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a directory of the same name. It is emptied
    // first, since the opening test relies on cache.db being absent.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "cache.db").string();
  }
  // The caches are locals of the test bodies, so they are already destroyed when the directory is
  // removed.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(ShipCacheDbTest, OpensOnlyWhatExistsUnlessToldToCreate) {
  ShipCacheDb cache;
  // With creation turned off a missing file is a failure, and the check after it makes sure the
  // attempt did not leave a new file behind.
  EXPECT_FALSE(cache.Open(path_, false));
  EXPECT_FALSE(std::filesystem::exists(path_));
  ASSERT_TRUE(cache.Open(path_, true));
  EXPECT_NE(cache.Ships(), nullptr);
  EXPECT_NE(cache.Versions(), nullptr);
  // The base name is the file name without its directory and extension: cache.db gives "cache".
  EXPECT_EQ(cache.BaseName(), "cache");
  // Closing turns the layer pointers null, so a pointer fetched earlier must not be kept across
  // it. Opening again with creation off then shows that the file on disk holds what Open requires.
  cache.Close();
  EXPECT_EQ(cache.Ships(), nullptr);
  EXPECT_TRUE(cache.Open(path_, false));
}

TEST_F(ShipCacheDbTest, AFileWithoutBothLayersIsRefusedAndLeftAlone) {
  {
    // The inner scope destroys the store before the file's size is taken and the cache opens the
    // same path. The file gets a "ships" layer and no second one.
    DataSource store;
    ASSERT_TRUE(store.Create(path_));
    ASSERT_NE(store.CreateLayer("ships", {std::make_shared<FieldInfo>("id", kFieldInt32)}), nullptr);
  }
  const auto size = std::filesystem::file_size(path_);
  ShipCacheDb cache;
  // Creation is allowed here on purpose: it serves a missing file and does not add the layer that
  // an existing file lacks.
  EXPECT_FALSE(cache.Open(path_, true));
  EXPECT_FALSE(cache.IsOpen());
  EXPECT_EQ(cache.Ships(), nullptr);
  // The refusal must not have grown or cut the file, so its size is compared with the one taken
  // before Open.
  EXPECT_EQ(std::filesystem::file_size(path_), size);
}

TEST_F(ShipCacheDbTest, LookupsByMmsiAndByCallSign) {
  ShipCacheDb cache;
  ASSERT_TRUE(cache.Open(path_, true));
  ShipBlock block;
  block.version = 1;
  // The four rows cover a name with a call sign, a call sign alone, neither of them, and a call
  // sign holding a quote character.
  block.ships = {CachedShipRow(1, 412000001, "ALPHA", "BA01"), CachedShipRow(2, 412000002, "", "BB02"),
                 CachedShipRow(3, 412000003, "", ""), CachedShipRow(4, 412000004, "QUOTE", "O'X")};
  block.ships[0].ship_type = 70;
  ASSERT_TRUE(cache.WriteBlock(block, 0));

  // Both strings start with text that no row holds, so an expected value can only come from the
  // lookup having written it.
  std::string name = "stale";
  std::string callSign = "stale";
  EXPECT_TRUE(cache.FindByMmsi(412000001, name, callSign));
  EXPECT_EQ(name, "ALPHA");
  EXPECT_EQ(callSign, "BA01");
  EXPECT_TRUE(cache.FindByMmsi(412000002, name, callSign));
  EXPECT_EQ(name, "");
  EXPECT_EQ(callSign, "BB02");
  EXPECT_FALSE(cache.FindByMmsi(412000003, name, callSign));  // a row, but nothing in it
  // The call sign last held "BB02" from the second ship, so finding it empty below shows that a
  // miss clears the output instead of leaving the earlier answer.
  EXPECT_FALSE(cache.FindByMmsi(999, name, callSign));
  EXPECT_EQ(name, "");
  EXPECT_EQ(callSign, "");

  // Name and type: a row counts even when it holds neither.
  uint8_t type = 9;
  EXPECT_TRUE(cache.FindNameAndType(412000001, name, type));
  EXPECT_EQ(name, "ALPHA");
  EXPECT_EQ(type, 70);
  // This is the row that FindByMmsi turned down for having neither name nor call sign. Here it is
  // found, and its zero type replaces the 70 of the lookup before.
  EXPECT_TRUE(cache.FindNameAndType(412000003, name, type));
  EXPECT_EQ(name, "");
  EXPECT_EQ(type, 0);
  // The name is already empty from the previous lookup, so it is filled again to show that a miss
  // clears it.
  name = "stale";
  EXPECT_FALSE(cache.FindNameAndType(999, name, type));
  EXPECT_EQ(name, "");

  // A call sign must match whole and in the same case: "BB0" and "bb02" do not find "BB02". Quotes
  // are compared as plain characters, so "O'X" finds its ship and the longer quoted text finds
  // none.
  const struct {
    const char* callSign;
    bool found;
    int32_t mmsi;
  } cases[] = {
      {"BB02", true, 412000002},    {"O'X", true, 412000004},     {"bb02", false, 0x7FFFFFFF},
      {"BB0", false, 0x7FFFFFFF},   {"' OR '1'='1", false, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.callSign);
    // Zero is neither a stored MMSI nor the not-found value 0x7FFFFFFF, so a miss has to write its
    // result and not merely return false.
    int32_t mmsi = 0;
    EXPECT_EQ(cache.FindByCallSign(c.callSign, mmsi), c.found);
    EXPECT_EQ(mmsi, c.mmsi);
  }
}

// A full block is packed by the test helper and read back; the shorter ones are written out as
// bytes, which pins the format itself and not just the agreement of packer and reader.
TEST(ShipBlockFormat, ReadsFullShortAndEmptyBlocks) {
  ShipBlock full;
  // The version needs more than 32 bits, so a reader that narrowed it to 32 would return 0.
  full.version = 1LL << 40;
  CachedShip s = CachedShipRow(-5, 412000001, "ALPHA", "BA01");
  // 65535 here and 255 for the ship type are the largest values of 16 and 8 unsigned bits;
  // together with the negative id they test the ends of the ranges.
  s.length = 65535;
  s.width = 20;
  s.left = 3;
  s.trail = 4;
  s.imo_no = 9123456;
  s.ship_type = 255;
  s.source = 2;
  full.ships = {s};
  const std::string packed = Vantir::Test::PackShipBlock(full);
  ShipBlock read;
  ASSERT_TRUE(ReadShipBlock(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), read));
  EXPECT_EQ(read.version, 1LL << 40);
  ASSERT_EQ(read.ships.size(), 1u);
  const CachedShip& r = read.ships[0];
  EXPECT_EQ(r.id, -5);
  EXPECT_EQ(r.mmsi, 412000001);
  EXPECT_EQ(r.length, 65535);
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.trail, 4);
  EXPECT_EQ(r.name, "ALPHA");
  EXPECT_EQ(r.call_sign, "BA01");
  EXPECT_EQ(r.imo_no, 9123456);
  EXPECT_EQ(r.ship_type, 255);
  EXPECT_EQ(r.source, 2);

  // [7, [[1, 2, 3, 0, 0, 0, "N", "C"]]]: the fields after the call sign stay zero. [9]: an empty block.
  const std::string shortShip("\x92\x07\x91\x98\x01\x02\x03\x00\x00\x00\xa1N\xa1" "C", 14);
  // The same output object is used again, so the ship of the full block must be replaced, not
  // added to. In the literal above, "C" stands apart because a hex escape would otherwise take it
  // in as one more digit.
  ASSERT_TRUE(ReadShipBlock(reinterpret_cast<const uint8_t*>(shortShip.data()), shortShip.size(), read));
  EXPECT_EQ(read.version, 7);
  ASSERT_EQ(read.ships.size(), 1u);
  EXPECT_EQ(read.ships[0].id, 1);
  EXPECT_EQ(read.ships[0].mmsi, 2);
  EXPECT_EQ(read.ships[0].length, 3);
  EXPECT_EQ(read.ships[0].width, 0);
  EXPECT_EQ(read.ships[0].name, "N");
  EXPECT_EQ(read.ships[0].call_sign, "C");
  EXPECT_EQ(read.ships[0].imo_no, 0);
  EXPECT_EQ(read.ships[0].source, 0);
  const std::string versionOnly("\x91\x09", 2);
  ASSERT_TRUE(ReadShipBlock(reinterpret_cast<const uint8_t*>(versionOnly.data()), versionOnly.size(), read));
  EXPECT_EQ(read.version, 9);
  // The block read before left one ship in the list, so an empty list shows that a block without
  // ships clears it.
  EXPECT_TRUE(read.ships.empty());
}

TEST(ShipBlockFormat, RefusesDamagedBlocksAndLeavesTheOutputAlone) {
  // The lengths are given explicitly because many of the strings contain zero bytes, where a plain
  // C string would end. The length case holds 70000, above the 65535 that fits; cut to 16 bits it
  // would pass as 4464.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", std::string()},
      {"not an array", std::string("\x07", 1)},
      {"empty array", std::string("\x90", 1)},
      {"three elements", std::string("\x93\x01\x90\x90", 4)},
      {"version not an integer", std::string("\x92\xa1x\x90", 4)},
      {"ships not an array", std::string("\x92\x01\x05", 3)},
      {"ship not an array", std::string("\x92\x01\x91\x05", 4)},
      {"ship with no fields", std::string("\x92\x01\x91\x90", 4)},
      {"ship with an id but no MMSI", std::string("\x92\x01\x91\x91\x05", 5)},
      {"ship of an id and an MMSI", std::string("\x92\x01\x91\x92\x01\x02", 6)},
      {"ship that stops before its call sign", std::string("\x92\x01\x91\x97\x01\x02\0\0\0\0\xa0", 11)},
      {"one good ship and an empty one", std::string("\x92\x01\x92\x98\x01\x02\0\0\0\0\xa0\xa0\x90", 13)},
      {"ship with twelve fields", std::string("\x92\x01\x91\x9c\0\0\0\0\0\0\xa0\xa0\0\0\0\0", 16)},
      {"length above uint16", std::string("\x92\x01\x91\x98\x01\x02\xce\x00\x01\x11\x70\0\0\0\xa0\xa0", 16)},
      {"negative ship type", std::string("\x92\x01\x91\x9a\0\0\0\0\0\0\xa0\xa0\0\xff", 14)},
      {"name not a text", std::string("\x92\x01\x91\x97\0\0\0\0\0\0\x05", 11)},
      {"cut short", std::string("\x92\x01\x91\x93\x01\x02", 6)},
      {"bytes after the value", std::string("\x91\x09\x00", 3)},
      {"huge array count", std::string("\x92\x01\xdd\xff\xff\xff\xff\x01", 8)},
      {"huge string length", std::string("\x92\x01\x91\x97\0\0\0\0\0\0\xdb\xff\xff\xff\xff", 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShipBlock block;
    // The output starts with recognisable contents. In the case of one good ship followed by an
    // empty one, the reader meets a valid row before it fails, and even that row must not reach
    // the caller's block.
    block.version = 42;
    block.ships = {CachedShipRow(1, 2, "KEEP", "K")};
    EXPECT_FALSE(ReadShipBlock(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), block));
    EXPECT_EQ(block.version, 42);
    // An assertion, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(block.ships.size(), 1u);
    EXPECT_EQ(block.ships[0].name, "KEEP");
  }
}

// A small gzip reply can inflate to millions of empty arrays; none of them is a ship, and a list
// declaring more ships than its bytes can hold is refused before anything is allocated for it.
TEST(ShipBlockFormat, AFloodOfEmptyRowsIsRefused) {
  // The flood has 1048576 rows of one byte each.
  const std::string flood = Vantir::Test::PackRepeatedRows(5, 1u << 20, std::string("\x90", 1));
  ShipBlock block;
  EXPECT_FALSE(ReadShipBlock(reinterpret_cast<const uint8_t*>(flood.data()), flood.size(), block));
  EXPECT_TRUE(block.ships.empty());

  // Rows of nine bytes, [id, mmsi, 0, 0, 0, 0, "", ""], reach the call sign and are read.
  const std::string rows = Vantir::Test::PackRepeatedRows(5, 1u << 16, std::string("\x98\x07\x08\0\0\0\0\xa0\xa0", 9));
  ASSERT_TRUE(ReadShipBlock(reinterpret_cast<const uint8_t*>(rows.data()), rows.size(), block));
  // All 65536 rows must arrive; the last one's MMSI is looked at too, so the end of the list has
  // been filled from its row.
  EXPECT_EQ(block.ships.size(), size_t{1} << 16);
  EXPECT_EQ(block.ships.back().mmsi, 8);
}

// What a block becomes, and what reading it takes on the way, stays within a few times its bytes: a
// row too short to name a ship (three bytes, [id, mmsi]) is no ship, and the smallest row that is
// one (nine bytes) becomes a single ship of the list, for which room is taken once.
TEST(ShipBlockFormat, ReadingABlockTakesAFewTimesItsBytes) {
  // A row becomes a ship once it has eight fields, up to the call sign, and may have eleven. The
  // flag says which side of that line each shape falls on.
  const struct {
    const char* name;
    std::string row;
    bool ship;
  } rows[] = {
      {"[id, mmsi]", std::string("\x92\x07\x08", 3), false},
      {"up to the name", std::string("\x97\x07\x08\0\0\0\0\xa0", 8), false},
      {"up to the call sign", std::string("\x98\x07\x08\0\0\0\0\xa0\xa0", 9), true},
      {"every field", std::string("\x9b\x07\x08\0\0\0\0\xa0\xa0\0\0\0", 12), true},
  };
  // The limit below rests on the meter's readings, so the test stops here if the meter is not
  // available.
  ASSERT_TRUE(TestSupport::AllocationMeter::Available());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The row count is chosen so that the rows of each block come to about 100000 bytes: 33333
    // rows of three bytes, or 11111 of nine.
    const std::string bytes = Vantir::Test::PackRepeatedRows(5, uint32_t(100000 / r.row.size()), r.row);
    ShipBlock block;
    bool read = false;
    size_t peak = 0;
    {
      // The meter lives only around the read, which keeps the packing of the input and the
      // expectations out of the measurement. The peak is copied out before the scope ends.
      TestSupport::AllocationMeter meter;
      read = ReadShipBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), block);
      peak = meter.PeakBytes();
    }
    EXPECT_EQ(read, r.ship);
    EXPECT_EQ(block.ships.size(), r.ship ? 100000 / r.row.size() : 0);
    // For nine-byte rows this allows about 108 bytes per ship, temporary copies included. A larger
    // CachedShip or a list that grows by reallocation uses up that margin.
    EXPECT_LE(peak, 12 * bytes.size());
  }
}

}  // namespace
}  // namespace Vantir
