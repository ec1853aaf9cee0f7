// Block synchronisation of the ship static-data cache against the tile server stand-in: new,
// updated and unchanged blocks, damaged and failed block replies, an unreadable block list, a
// server that stalls until the synchronisation is cancelled and a cancel while a block is written.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ais/ship_block_sync.h"
#include "ais/ship_cache_db.h"
#include "foundation/task_manager.h"
#include "tests/ais/tile_server_env.h"
#include "tests/support/sqlite_connection_hook.h"

namespace Vantir {
namespace {

using Test::TileServerFixture;
using BlockReply = TileServerFixture::BlockReply;

CachedShip Ship(int32_t id, int32_t mmsi, const std::string& name, const std::string& callSign) {
  CachedShip s;
  s.id = id;
  s.mmsi = mmsi;
  s.length = 120;
  s.width = 20;
  s.left = 10;
  s.trail = 30;
  s.name = name;
  s.call_sign = callSign;
  s.imo_no = 9000000 + id;
  s.ship_type = 70;
  s.source = 1;
  return s;
}

ShipBlock Block(int64_t version, std::vector<CachedShip> ships) {
  ShipBlock b;
  b.version = version;
  b.ships = std::move(ships);
  return b;
}

struct StoredShip {
  int32_t id;
  int32_t mmsi;
  std::string name;
  std::string callSign;
  bool operator==(const StoredShip& o) const {
    return id == o.id && mmsi == o.mmsi && name == o.name && callSign == o.callSign;
  }
};

std::ostream& operator<<(std::ostream& os, const StoredShip& s) {
  return os << "{" << s.id << "," << s.mmsi << "," << s.name << "," << s.callSign << "}";
}

class ShipBlockSyncTest : public Test::TileServerTest {
 protected:
  // Runs one synchronisation to its end.
  void Sync() {
    TaskManager manager(2);
    StartShipBlockSync(manager);
    Drain(manager);
  }

  std::vector<StoredShip> Ships() {
    std::vector<StoredShip> out;
    ShipCacheDb cache;
    if (!cache.Open(ShipCachePath(), false)) return out;
    sqlite3_stmt* st = cache.Prepare("SELECT id, mmsi, name, call_sign FROM ships ORDER BY id");
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 3))});
    }
    sqlite3_finalize(st);
    return out;
  }

  std::vector<int64_t> Versions() {
    ReadLocalBlockVersions();
    return LocalBlockVersions();
  }

  std::vector<std::string> BlockTargets() {
    std::vector<std::string> out;
    for (const std::string& t : server_.Targets()) {
      if (t.rfind("/getblock?", 0) == 0) out.push_back(t);
    }
    return out;
  }

};

TEST_F(ShipBlockSyncTest, FirstSyncCreatesTheCacheAndWritesEveryBlockInOrder) {
  server_.SetBlock(0, Block(3, {Ship(5000, 412000001, "ALPHA", "BA01"), Ship(5001, 412000002, "BRAVO", "BB02")}));
  server_.SetBlock(1, Block(7, {Ship(10, 412000003, "CHARLIE", "BC03")}));
  Sync();

  EXPECT_TRUE(std::filesystem::exists(dir_ / "Vantir.Corvane" / "data" / "cacheDb" / "cache.db"));
  EXPECT_EQ(BlockTargets(), (std::vector<std::string>{"/getblock?b=0&v=-1", "/getblock?b=1&v=-1"}));
  for (const auto& request : server_.Requests()) {
    bool hasHost = false;
    for (const auto& [name, value] : request.headers) hasHost |= name == "Host" && value == "127.0.0.1";
    EXPECT_TRUE(hasHost) << request.target;
  }
  EXPECT_EQ(Ships(), (std::vector<StoredShip>{{10, 412000003, "CHARLIE", "BC03"},
                                              {5000, 412000001, "ALPHA", "BA01"},
                                              {5001, 412000002, "BRAVO", "BB02"}}));
  EXPECT_EQ(Versions(), (std::vector<int64_t>{3, 7}));
}

TEST_F(ShipBlockSyncTest, NextSyncSendsLocalVersionsAndUpdatesShipsByServerId) {
  server_.SetBlock(0, Block(3, {Ship(5000, 412000001, "ALPHA", "BA01")}));
  server_.SetBlock(1, Block(7, {Ship(10, 412000003, "CHARLIE", "BC03"), Ship(11, 412000004, "DELTA", "BD04")}));
  Sync();

  // Block 0 unchanged (the server answers with its version only), block 1 updated: ship 10
  // renamed, ship 12 added. Ship 10's server id is below the largest stored id and unrelated to
  // its row id, so only a match on the server id finds the right row. Block 2 is new.
  server_.SetBlock(1, Block(8, {Ship(10, 412000003, "CHARLIE II", "BC3X"), Ship(12, 412000005, "ECHO", "BE05")}));
  server_.SetBlock(2, Block(1, {Ship(7000, 412000006, "FOXTROT", "BF06")}));
  Sync();

  const std::vector<std::string> all = BlockTargets();
  ASSERT_EQ(all.size(), 5u);
  const std::vector<std::string> second(all.begin() + 2, all.end());
  EXPECT_EQ(second, (std::vector<std::string>{"/getblock?b=0&v=3", "/getblock?b=1&v=7", "/getblock?b=2&v=-1"}));
  EXPECT_EQ(Ships(), (std::vector<StoredShip>{{10, 412000003, "CHARLIE II", "BC3X"},
                                              {11, 412000004, "DELTA", "BD04"},
                                              {12, 412000005, "ECHO", "BE05"},
                                              {5000, 412000001, "ALPHA", "BA01"},
                                              {7000, 412000006, "FOXTROT", "BF06"}}));
  EXPECT_EQ(Versions(), (std::vector<int64_t>{3, 8, 1}));
}

TEST_F(ShipBlockSyncTest, ABadBlockReplyChangesNothingAndTheWalkGoesOn) {
  const struct {
    const char* name;
    BlockReply reply;
  } cases[] = {
      {"not gzip", BlockReply::kNotGzip},         {"damaged gzip", BlockReply::kDamagedGzip},
      {"not a block", BlockReply::kNotABlock},    {"status 500", BlockReply::kServerError},
      {"empty body", BlockReply::kEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ / "Vantir.Corvane" / "data" / "cacheDb");
    server_.SetBlock(0, Block(1, {Ship(1, 412000001, "OLD", "OLD1")}));
    server_.SetBlock(1, Block(1, {Ship(2, 412000002, "KEEP", "KEEP")}));
    Sync();

    server_.SetBlock(0, Block(2, {Ship(1, 412000001, "NEW", "NEW1")}), c.reply);
    server_.SetBlock(1, Block(2, {Ship(2, 412000002, "NEXT", "NEXT")}));
    Sync();
    EXPECT_EQ(Ships(), (std::vector<StoredShip>{{1, 412000001, "OLD", "OLD1"}, {2, 412000002, "NEXT", "NEXT"}}));
    EXPECT_EQ(Versions(), (std::vector<int64_t>{1, 2}));
  }
}

TEST_F(ShipBlockSyncTest, ABlockOfEmptyRowsWritesNothing) {
  server_.SetBlock(0, Block(1, {Ship(1, 412000001, "OLD", "OLD1")}));
  Sync();
  server_.SetBlockPayload(0, 2, Vantir::Test::PackRepeatedRows(2, 100000, std::string("\x90", 1)));
  Sync();
  EXPECT_EQ(Ships(), (std::vector<StoredShip>{{1, 412000001, "OLD", "OLD1"}}));
  EXPECT_EQ(Versions(), (std::vector<int64_t>{1}));
}

// A block of a few kilobytes on the wire that inflates to a megabyte of rows is not ship data (real
// blocks deflate by two or three): it is refused before it is inflated past a few times its size, and
// nothing of it is written, where each of its rows would have cost a write of the cache.
TEST_F(ShipBlockSyncTest, ABlockThatInflatesFarBeyondShipDataIsRefused) {
  server_.SetBlock(0, Block(1, {Ship(1, 412000001, "OLD", "OLD1")}));
  Sync();
  const std::string rows =
      Vantir::Test::PackRepeatedRows(2, 120000, std::string("\x98\x07\x08\0\0\0\0\xa0\xa0", 9));
  ShipBlock read;
  ASSERT_TRUE(ReadShipBlock(reinterpret_cast<const uint8_t*>(rows.data()), rows.size(), read));  // the rows are ships
  server_.SetBlockPayload(0, 2, rows);
  Sync();
  EXPECT_EQ(Ships(), (std::vector<StoredShip>{{1, 412000001, "OLD", "OLD1"}}));
  EXPECT_EQ(Versions(), (std::vector<int64_t>{1}));
}

// The local versions are indexed by block number; a version row of a block no synchronisation
// fetches (a damaged cache) does not make the list millions long.
TEST_F(ShipBlockSyncTest, AVersionRowOfAnUnheardOfBlockIsNotListed) {
  {
    ReadLocalBlockVersions();  // creates the cache
    ShipCacheDb cache;
    ASSERT_TRUE(cache.Open(ShipCachePath(), false));
    ASSERT_TRUE(cache.WriteBlock(Block(5, {}), 1));
    ASSERT_TRUE(cache.WriteBlock(Block(9, {}), 1000000));
  }
  EXPECT_EQ(Versions(), (std::vector<int64_t>{-1, 5}));
}

TEST_F(ShipBlockSyncTest, AnUnreadableBlockListFetchesNothing) {
  for (const char* body : {"not json", "{\"blockVersions\":null}", "[1,2]", "{\"blockVersions\":{\"0\":1}}"}) {
    SCOPED_TRACE(body);
    server_.SetBlock(0, Block(1, {Ship(1, 412000001, "A", "B")}));
    server_.SetBlockListBody(body);
    Sync();
    EXPECT_TRUE(BlockTargets().empty());
    EXPECT_TRUE(Ships().empty());
  }
}

TEST_F(ShipBlockSyncTest, CancellingDuringAStalledBlockStopsTheWalk) {
  server_.SetBlock(0, Block(1, {Ship(1, 412000001, "FIRST", "F1")}));
  server_.SetBlock(1, Block(1, {Ship(2, 412000002, "STALLED", "S2")}), BlockReply::kStall);
  server_.SetBlock(2, Block(1, {Ship(3, 412000003, "NEVER", "N3")}));
  TaskManager manager(2);
  StartShipBlockSync(manager);
  ASSERT_TRUE(server_.WaitForTarget("/getblock?b=1"));
  manager.CancelAll();
  Drain(manager);

  EXPECT_EQ(BlockTargets(), (std::vector<std::string>{"/getblock?b=0&v=-1", "/getblock?b=1&v=-1"}));
  EXPECT_EQ(Ships(), (std::vector<StoredShip>{{1, 412000001, "FIRST", "F1"}}));
  EXPECT_EQ(Versions(), (std::vector<int64_t>{1}));
}

// A block may hold a server's whole fleet, written in one transaction. Cancelled while it is written
// (here as its hundredth ship goes in), the write stops before the next ship and nothing of the block
// stays, its version included, so that the next synchronisation asks for it again.
TEST_F(ShipBlockSyncTest, CancellingWhileABlockIsWrittenKeepsNothingOfIt) {
  std::vector<CachedShip> ships;
  for (int32_t i = 0; i < 2000; ++i) ships.push_back(Ship(i + 1, 412000000 + i, "SHIP", "CS"));
  server_.SetBlock(0, Block(4, ships));
  ReadLocalBlockVersions();  // creates the cache

  struct Watch {
    std::atomic<bool> cancel{false};
    int inserted = 0;
  } watch;
  {
    TestSupport::NewConnectionHook hook([&watch](sqlite3* db) {
      sqlite3_update_hook(
          db,
          [](void* context, int operation, const char*, const char* table, sqlite3_int64) {
            auto* w = static_cast<Watch*>(context);
            if (operation == SQLITE_INSERT && std::strcmp(table, "ships") == 0 && ++w->inserted == 100) {
              w->cancel = true;
            }
          },
          &watch);
    });
    FetchShipBlock(0, -1, &watch.cancel);
  }
  EXPECT_EQ(watch.inserted, 100);
  EXPECT_TRUE(Ships().empty());
  EXPECT_TRUE(Versions().empty());
}

}  // namespace
}  // namespace Vantir
