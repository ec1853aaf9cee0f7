// Ship lookups: from the cache without a server request, from the tile server's object query,
// at most three per MMSI and one at a time; the reply checks of the object query; the cut of
// names and call signs; and the call-sign lookup with its receiver.
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ais/ship_cache_db.h"
#include "ais/ship_record.h"
#include "ais/ship_static_lookup.h"
#include "ais/ship_store.h"
#include "tests/ais/tile_server_env.h"

namespace Vantir {
namespace {

// A response as the HTTP client leaves it after a request: its status and declared length.
class CannedResponse : public HttpCli {
 public:
  // Sets the inherited fields directly, so a test can pair a body with a status and length that do
  // not fit it, such as a length five bytes too long.
  CannedResponse(int32_t status, int32_t contentLength) {
    status_ = status;
    contentLength_ = contentLength;
  }
  // Nothing is sent; the reply parser is handed the body separately.
  void Execute() override {}
};

// Name and call sign are compared as a pair, so one expectation covers both.
struct Names {
  std::string name;
  std::string callSign;
  bool operator==(const Names& o) const { return name == o.name && callSign == o.callSign; }
};

// Lets a failed expectation print the two texts instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Names& n) { return os << "{" << n.name << "," << n.callSign << "}"; }

Names RecordOf(int32_t mmsi) {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  const ShipRecord* ship = store.FindShip(static_cast<uint32_t>(mmsi));
  return ship ? Names{ship->name, ship->call_sign} : Names{"<none>", "<none>"};
}

// A failed assertion in a helper returns from the helper only; the calling test goes on, marked as
// failed.
void SetRecord(int32_t mmsi, const char* name, const char* callSign) {
  ASSERT_TRUE(ApplyShipNameCallSign(mmsi, name, callSign));
}

// The ship store is one object for the whole process, so it is cleared both before and after each
// test to keep records from leaking into others.
class ShipStaticLookupTest : public Test::TileServerTest {
 protected:
  void SetUp() override {
    Vantir::Test::TileServerTest::SetUp();
    ShipStore::Instance().Clear();
  }
  void TearDown() override {
    // Tests install receivers that refer to their own local variables, which are gone by now, so
    // the receiver is dropped first.
    SetCallSignLookupReceiver({});
    ShipStore::Instance().Clear();
    Vantir::Test::TileServerTest::TearDown();
  }

  void WriteCache(std::vector<CachedShip> ships) {
    // create_directories returns true only when it made something, so this helper works once per
    // test and fails if the code under test has already made the folder.
    ASSERT_TRUE(std::filesystem::create_directories(dir_ / "Vantir.Corvane" / "data" / "cacheDb"));
    ShipCacheDb cache;
    ASSERT_TRUE(cache.Open(ShipCachePath(), true));
    ShipBlock block;
    block.version = 1;
    block.ships = std::move(ships);
    ASSERT_TRUE(cache.WriteBlock(block, 0));
  }

  // Compares the whole request target, so a query with other parameters is not counted. Each
  // comparison adds 0 or 1.
  int QueriesFor(int32_t mmsi) {
    int n = 0;
    for (const std::string& t : server_.Targets()) n += t == "/query?t=1&k=" + std::to_string(mmsi) + "&c=3";
    return n;
  }

  TaskManager manager_{2};
};

// The id is the last three digits of the MMSI, 413000001 giving 1, so ships in one cache need
// different endings to have different ids.
CachedShip Cached(int32_t mmsi, const char* name, const char* callSign) {
  CachedShip s;
  s.id = mmsi % 1000;
  s.mmsi = mmsi;
  s.name = name;
  s.call_sign = callSign;
  return s;
}

TEST_F(ShipStaticLookupTest, ACacheHitNamesTheShipWithoutAskingTheServer) {
  WriteCache({Cached(413000001, "", "BXYZ"), Cached(413000002, "CACHED NAME", "BQRS")});
  // The first ship starts with both texts set, while its cache row has no name. The empty name
  // must overwrite "OLD", since the two texts are replaced together.
  SetRecord(413000001, "OLD", "OLD");
  LookupShipStatic(manager_, 413000001);
  LookupShipStatic(manager_, 413000002);
  // The lookups run as tasks of the manager, so it is drained before the results are read.
  Drain(manager_);
  EXPECT_EQ(RecordOf(413000001), (Names{"", "BXYZ"}));
  EXPECT_EQ(RecordOf(413000002), (Names{"CACHED NAME", "BQRS"}));
  EXPECT_TRUE(server_.Targets().empty());
}

TEST_F(ShipStaticLookupTest, WithoutTheCacheTheServerQueryNamesTheShipOfTheRow) {
  // A row that is not an array is skipped; the ship written is the one the row names.
  server_.SetQueryReply(413000010, R"([5, [0, 413000011, 0, 0, 0, 0, "FROM SERVER", "BSRV", 0]])");
  // No cache was written, so the lookup goes on to the server. The reply names 413000011 although
  // 413000010 was asked for.
  LookupShipStatic(manager_, 413000010);
  Drain(manager_);
  EXPECT_EQ(QueriesFor(413000010), 1);
  for (const auto& request : server_.Requests()) {
    bool hasHost = false;
    // The flag gathers over all headers of a request, so their order does not matter.
    for (const auto& [name, value] : request.headers) hasHost |= name == "Host" && value == "127.0.0.1";
    EXPECT_TRUE(hasHost);
  }
  EXPECT_EQ(RecordOf(413000011), (Names{"FROM SERVER", "BSRV"}));
  EXPECT_EQ(RecordOf(413000010).name, "<none>");
  // The attempt is counted under the MMSI that was asked for, not the one the row named.
  EXPECT_EQ(ShipLookupAttempts()[413000010], 1);
}

TEST_F(ShipStaticLookupTest, AShipIsLookedUpAtMostThreeTimes) {
  // An empty array names no ship, so a further click has reason to ask again until the limit stops
  // it.
  server_.SetQueryReply(413000020, "[]");
  for (int click = 0; click < 4; ++click) {
    LookupShipStatic(manager_, 413000020);
    // Draining after each click ends that lookup. Otherwise a click could be ignored because one
    // is still running, and the limit of three would not be what is tested.
    Drain(manager_);
  }
  EXPECT_EQ(QueriesFor(413000020), 3);
  EXPECT_EQ(ShipLookupAttempts()[413000020], 3);
}

TEST_F(ShipStaticLookupTest, ASecondClickWhileALookupRunsStartsNothingAndACancelledOneDoesNotCount) {
  server_.StallQuery(413000030);
  LookupShipStatic(manager_, 413000030);
  // Waits until the request has reached the server, which makes sure the second click falls while
  // the first lookup is still running.
  ASSERT_TRUE(server_.WaitForTarget("/query?t=1&k=413000030"));
  LookupShipStatic(manager_, 413000030);
  manager_.CancelAll();
  Drain(manager_);
  EXPECT_EQ(QueriesFor(413000030), 1);
  // count is used because the index operator would itself insert an entry for the MMSI.
  EXPECT_EQ(ShipLookupAttempts().count(413000030), 0u);
}

TEST(ShipQueryReply, AppliesOnlyACompleteWellFormedReply) {
  const std::string good = R"([[0, 413000040, 0, 0, 0, 0, "NAME", "CALL"]])";
  const struct {
    const char* name;
    std::string body;
    int32_t status;
    int32_t contentLength;  // -2: the body's size
    bool applied;
  } cases[] = {
      {"good", good, 200, -2, true},
      {"status 404", good, 404, -2, false},
      {"body shorter than its length", good, 200, static_cast<int32_t>(good.size()) + 5, false},
      {"no length", good, 200, -1, false},
      {"malformed json", "[[0, 413000040,", 200, -2, false},
      {"not an array", R"({"a": 1})", 200, -2, false},
      {"row too short", R"([[0, 413000040, 0, 0, 0, 0, "NAME"]])", 200, -2, false},
      {"mmsi not a number", R"([[0, "413000040", 0, 0, 0, 0, "NAME", "CALL"]])", 200, -2, false},
      {"mmsi beyond int32", R"([[0, 4294967296, 0, 0, 0, 0, "NAME", "CALL"]])", 200, -2, false},
      {"name not a text", R"([[0, 413000040, 0, 0, 0, 0, 7, "CALL"]])", 200, -2, false},
      {"bad row ends the walk", R"([[0, 1, 0, 0, 0, 0, 7, "X"], [0, 413000040, 0, 0, 0, 0, "NAME", "CALL"]])",
       200, -2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the record written by the "good" case would still be there and the refusals
    // after it would seem to have been applied.
    ShipStore::Instance().Clear();
    // -2 is replaced by the body's real size, while -1 is passed on as it is and stands for a
    // reply that declared no length.
    const CannedResponse response(c.status,
                                  c.contentLength == -2 ? static_cast<int32_t>(c.body.size()) : c.contentLength);
    ParseShipQueryReply(c.body, response);
    EXPECT_EQ(RecordOf(413000040), c.applied ? (Names{"NAME", "CALL"}) : (Names{"<none>", "<none>"}));
  }
  ShipStore::Instance().Clear();
}

TEST(ShipNameCallSign, AreCutAtACharacterBoundary) {
  // A name keeps at most 20 bytes and a call sign 7, counted in bytes of UTF-8. Nineteen letters
  // and a two-byte character make 21 bytes; a cut at 20 would split that character, so 19 bytes
  // stay. Seven characters of three bytes are likewise cut to six, 18 bytes.
  const struct {
    std::string name;
    std::string callSign;
    Names stored;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFG", {"ABCDEFGHIJKLMNOPQRST", "ABCDEFG"}},
      {"ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHI", {"ABCDEFGHIJKLMNOPQRST", "ABCDEFG"}},
      {"ABCDEFGHIJKLMNOPQRS\xC3\xA9", "ABCDEF\xE4\xB8\xAD", {"ABCDEFGHIJKLMNOPQRS", "ABCDEF"}},
      {"\xE6\xB5\xB7\xE6\xB4\x8B\xE4\xB9\x8B\xE6\x98\x9F\xE5\x8F\xB7\xE8\x88\xB9\xE8\x88\xB6",
       "\xE4\xB8\xAD\xE5\x9B\xBD\xE8\x88\xB9",
       {"\xE6\xB5\xB7\xE6\xB4\x8B\xE4\xB9\x8B\xE6\x98\x9F\xE5\x8F\xB7\xE8\x88\xB9", "\xE4\xB8\xAD\xE5\x9B\xBD"}},
      {"", "", {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases write to the same ship one after another, so each must fully replace the texts of
    // the one before; the last leaves both empty.
    ASSERT_TRUE(ApplyShipNameCallSign(413000050, c.name, c.callSign));
    EXPECT_EQ(RecordOf(413000050), c.stored);
  }
  ShipStore::Instance().Clear();
}

TEST_F(ShipStaticLookupTest, CallSignLookupAnswersThroughTheReceiver) {
  std::mutex mutex;
  std::vector<int32_t> answers;
  // The receiver may be called on a worker's thread, so it adds to the list under a mutex. The
  // list is read only after the manager has been drained.
  SetCallSignLookupReceiver([&](int32_t mmsi) {
    std::lock_guard<std::mutex> lock(mutex);
    answers.push_back(mmsi);
  });
  // Without a cache file there is no answer at all, and no file is made.
  LookupMmsiByCallSign(manager_, "BXYZ");
  Drain(manager_);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Vantir.Corvane" / "data" / "cacheDb" / "cache.db"));

  WriteCache({Cached(413000060, "A", "BXYZ"), Cached(413000061, "B", "' OR '1'='1")});
  LookupMmsiByCallSign(manager_, "BXYZ");
  Drain(manager_);
  LookupMmsiByCallSign(manager_, "NONE");
  Drain(manager_);
  LookupMmsiByCallSign(manager_, "' OR '1'='1");
  Drain(manager_);
  // Draining between lookups fixes the order of the answers. With a cache file present an unknown
  // call sign is answered with 0x7FFFFFFF, unlike the silence without a file, and the quoted text
  // finds the one row that holds it.
  EXPECT_EQ(answers, (std::vector<int32_t>{413000060, 0x7FFFFFFF, 413000061}));
}

TEST_F(ShipStaticLookupTest, CallSignLookupRunsUnderItsOwnTypeId) {
  WriteCache({Cached(413000070, "A", "BXYZ")});
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The receiver reports that it was entered and then blocks, which keeps the lookup's task
  // running while the test looks at the manager. A second call would throw, as a promise can be
  // set only once.
  SetCallSignLookupReceiver([&](int32_t) {
    entered.set_value();
    released.wait();
  });
  LookupMmsiByCallSign(manager_, "BXYZ");
  // Until the receiver has been entered, the task's state would depend on timing.
  entered.get_future().wait();
  EXPECT_TRUE(manager_.HasPending(kCallSignLookupTaskType, false, 0));
  EXPECT_FALSE(manager_.HasPending(0, false, 0));  // plain tasks of type 0 are not held up by it
  // The receiver must be released before draining, because its task cannot end while it waits.
  release.set_value();
  Drain(manager_);
}

}  // namespace
}  // namespace Vantir
