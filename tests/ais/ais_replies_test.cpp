// AIS server replies applied to the target store through the client's session: new and moved ships,
// static and voyage data, aids to navigation, compact positions, the local feed's priority, positions
// out of range, and the sync-time groups of region requests across reconnections.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ais/ais_store_sink.h"
#include "net/ais_session.h"
#include "tests/ais/target_fixture.h"
#include "tools/fixtures/ais_server_writer.h"

namespace Vantir {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace TestSupport;

class AisRepliesTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    session.transport.send = [this](const uint8_t* d, size_t n) {
      sent.emplace_back(d, d + n);
      return true;
    };
    session.transport.close = [this] { ++closes; };
    session.sink = &sink;
    session.clock = [this] { return now; };
    session.onChanged = [this] { ++changes; };
  }

  void Reply(int16_t type, const Bytes& payload) {
    const Bytes f = AisFrame(type, payload);
    session.OnData(f.data(), f.size());
  }
  void Records(int64_t frameTime, const std::vector<WireShip>& ships, const std::vector<WireAtoN>& atons = {}) {
    Reply(kAisFrameRecords, RecordsPayload(RecordsBlock(frameTime, ships, atons)));
  }

  ShipStoreAisSink sink{ShipStore::Instance()};
  AisSession session;
  std::vector<Bytes> sent;
  int closes = 0;
  int changes = 0;
  int64_t now = NowSecondsForTests();

  static int64_t NowSecondsForTests() { return CurrentTime(); }
};

WireShip Ship(int32_t mmsi, int32_t lon, int32_t lat) {
  WireShip s;
  s.mmsi = mmsi;
  s.lon = lon;
  s.lat = lat;
  s.age = 5;
  s.sog = 3000;
  s.cog = 4500;
  s.hdg = 4400;
  s.naviStat = 0;
  return s;
}

TEST_F(AisRepliesTest, NewShipMovedShipAndStaticData) {
  WireShip s = Ship(413000001, 121500000, 31200000);
  s.hasStatic = true;
  s.length = 1000, s.width = 200;
  s.callSign = "bp-ab";
  s.name = "  HAI  YANG 1@@@";
  s.shipType = 70;
  s.hasVoyage = true;
  s.imo = 9134270;
  s.destination = "SHANGHAI-PORT";
  Records(5000, {s});
  EXPECT_EQ(changes, 1);
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* r = store.FindShip(413000001);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pos_time, now - 5);
    EXPECT_EQ(r->lon, 121500000);
    EXPECT_EQ(r->sog, 3000);
    EXPECT_EQ(r->source, 0x12);
    EXPECT_STREQ(r->call_sign, "bpab");  // cleaned, not upper-cased
    EXPECT_STREQ(r->name, "HAI YANG 1");
    EXPECT_STREQ(r->destination, "SHANGHAI-PORT");  // not cleaned
    EXPECT_EQ(r->imo_no, 9134270u);
    EXPECT_EQ(r->length, 1000);
    EXPECT_NE(r->x, kNoMapCoordinate);
    EXPECT_EQ(store.recordCells[AisCellKey(121500000, 31200000)], 5000);
    ASSERT_NE(store.FindPosition(413000001), nullptr);
  }

  // Moved, with a shorter name, an empty call sign and no voyage part.
  WireShip m = Ship(413000001, 121510000, 31210000);
  m.hasStatic = true;
  m.name = "HY";
  now += 10;
  Records(5010, {m});
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* r = store.FindShip(413000001);
  EXPECT_EQ(r->lon, 121510000);
  ASSERT_NE(r->track, nullptr);
  EXPECT_EQ(r->track->Size(), 2u);
  EXPECT_STREQ(r->name, "HY");
  EXPECT_EQ(std::string(r->name, sizeof r->name), std::string("HY") + std::string(19, '\0'));
  EXPECT_STREQ(r->call_sign, "");
  EXPECT_STREQ(r->destination, "SHANGHAI-PORT");
}

// A region reply sends ships the store already holds as they are: applying one again must not count
// as a change of the store (every change draws the ships again) nor call onChanged; one field that
// differs must, whatever the field.
TEST_F(AisRepliesTest, OnlyARecordThatDiffersCountsAsAChange) {
  WireShip base = Ship(413000002, 121500000, 31200000);
  base.hasStatic = true;
  base.name = "SAME";
  base.length = 900;
  base.hasVoyage = true;
  base.destination = "NINGBO";
  struct Case {
    const char* field;
    void (*change)(WireShip&);
  };
  const Case cases[] = {
      {"position", [](WireShip& s) { s.lat += 100; }},
      {"report time", [](WireShip& s) { s.age -= 1; }},
      {"time of an age-only report", [](WireShip& s) { s.dynamicFlag = 2, s.age += 7; }},
      {"heading", [](WireShip& s) { s.hdg += 100; }},
      {"navigation status", [](WireShip& s) { s.naviStat = 5; }},
      {"rate of turn", [](WireShip& s) { s.rot = 12; }},
      {"name", [](WireShip& s) { s.name = "OTHER"; }},
      {"length", [](WireShip& s) { s.length = 901; }},
      {"destination", [](WireShip& s) { s.destination = "NINGBO2"; }},
      {"eta", [](WireShip& s) { s.eta[2] = 9; }},
  };
  int64_t frameTime = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Records(++frameTime, {base});
    const uint64_t storeChanges = store.Changes();
    const int notified = changes;
    Records(++frameTime, {base});
    EXPECT_EQ(store.Changes(), storeChanges) << "the same record again";
    EXPECT_EQ(changes, notified);
    WireShip changed = base;
    c.change(changed);
    Records(++frameTime, {base, changed});
    EXPECT_GT(store.Changes(), storeChanges);
    EXPECT_EQ(changes, notified + 1);
    Records(++frameTime, {base});  // back as it was for the next case
  }
}

TEST_F(AisRepliesTest, OnlyACompactPositionThatDiffersCountsAsAChange) {
  const auto positions = [this](uint16_t age) {
    Reply(kAisFramePositions, PositionsPayload(700, {{1, true, 4, 121000000, 31000000}, {1, false, age, 0, 0}}));
  };
  positions(4);
  const uint64_t storeChanges = store.Changes();
  const int notified = changes;
  positions(4);
  EXPECT_EQ(store.Changes(), storeChanges);
  EXPECT_EQ(changes, notified);
  positions(3);  // the unmoved item's time alone
  EXPECT_GT(store.Changes(), storeChanges);
  EXPECT_EQ(changes, notified + 1);
}

TEST_F(AisRepliesTest, EmptyNameKeepsTheStoredName) {
  WireShip s = Ship(1, 121000000, 31000000);
  s.hasStatic = true;
  s.name = "KEEP";
  Records(1, {s});
  s.name = "";
  Records(2, {s});
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_STREQ(store.FindShip(1)->name, "KEEP");
}

TEST_F(AisRepliesTest, ARecentLocalPositionWinsButStaticDataStillApplies) {
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* r = store.FindOrAddShip(7);
    r->UpdatePosition(false, now - 10, 120000000, 30000000, projection, 0, 0, 0, 0);
    r->source = 0x11;
  }
  WireShip s = Ship(7, 121000000, 31000000);
  s.hasStatic = true;
  s.name = "LOCAL";
  s.length = 500;
  Records(9, {s});
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* r = store.FindShip(7);
  EXPECT_EQ(r->lon, 120000000);
  EXPECT_EQ(r->source, 0x11);
  EXPECT_STREQ(r->name, "LOCAL");
  EXPECT_EQ(r->length, 500);
  EXPECT_EQ(store.recordCells.count(AisCellKey(120000000, 30000000)), 0u);  // not taken: no cell marked
}

TEST_F(AisRepliesTest, PositionsOutOfRangeAreNotAvailable) {
  Records(1, {Ship(8, 181000000, 91000000), Ship(9, kNoPositionE6, kNoPositionE6)});
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    for (uint32_t m : {8u, 9u}) {
      ShipRecord* r = store.FindShip(m);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->x, kNoMapCoordinate) << m;  // not moved to the corner of the world
      EXPECT_EQ(r->lat, kNoPositionE6) << m;
      EXPECT_EQ(store.FindPosition(int32_t(m)), nullptr);
    }
    EXPECT_TRUE(store.recordCells.empty());
  }
  // A ship with a position keeps it when a later report carries none.
  Records(2, {Ship(8, 121000000, 31000000)});
  Records(3, {Ship(8, 181000000, 0)});
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindShip(8)->lon, 121000000);
}

// The selected ship's record carries its age as a signed 64-bit count of seconds. Taken from the
// clock as it stands, an extreme one overflowed (undefined behaviour). A report is from no later
// than now and no earlier than 1970: an age outside that range is read as the nearest end of it.
TEST_F(AisRepliesTest, SelectedShipAgesBeyondTheClockGiveReportTimesWithinIt) {
  struct Case {
    int64_t age;
    int64_t reportTime;
  };
  const Case cases[] = {{std::numeric_limits<int64_t>::min(), now},
                        {-3600, now},
                        {now + 1000, 0},
                        {std::numeric_limits<int64_t>::max(), 0}};
  int32_t mmsi = 413000100;
  for (const Case& c : cases) {
    for (const uint8_t flag : {uint8_t(1), uint8_t(2)}) {  // full report, age only
      SCOPED_TRACE(std::to_string(c.age) + " flag " + std::to_string(flag));
      WireShip s = Ship(++mmsi, 121500000, 31200000);
      s.dynamicFlag = flag;
      s.age = c.age;
      Reply(kAisFrameSelected, SelectedPayload(7, mmsi, &s));
      std::lock_guard<std::mutex> lock(store.mutex);
      ShipRecord* r = store.FindShip(uint32_t(mmsi));
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->pos_time, c.reportTime);
    }
  }
  EXPECT_EQ(closes, 0);
}

TEST_F(AisRepliesTest, AidsToNavigationAndTheNotAvailableMmsi) {
  WireAtoN a;
  a.mmsi = 993000001;
  a.age = 3;
  a.lat = 31000000;
  a.lon = 121000000;
  a.aidType = 9;
  a.name = "BUOY 7";
  Records(50, {Ship(1, 121000000, 31000000), Ship(int32_t(kNoMmsi), 0, 0), Ship(2, 121000000, 31000000)}, {a});
  EXPECT_EQ(changes, 0);  // the frame was abandoned at the entry that cannot be stored
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_NE(store.FindShip(1), nullptr);
  EXPECT_EQ(store.FindShip(2), nullptr);
  EXPECT_EQ(store.FindAtoN(993000001), nullptr);
  store.mutex.unlock();
  Records(51, {}, {a});
  store.mutex.lock();
  AtoNRecord* r = store.FindAtoN(993000001);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->name, "BUOY 7");
  EXPECT_EQ(r->time, now - 3);
  EXPECT_EQ(r->source, 2);
  EXPECT_EQ(r->aid_type, 9);
  EXPECT_NE(r->x, kNoMapCoordinate);
}

// Entries that carry neither a position nor static data, a handful of bytes each, add no ship and no
// aid: a block of them would fill the store with empty records dozens of times their size. They still
// update the targets the store knows, and an entry with static data or a position adds its target.
TEST_F(AisRepliesTest, EntriesWithoutPositionOrStaticDataAddNoTarget) {
  constexpr int32_t kEntries = 12000;  // some 100 KB of ship entries and aids
  const struct {
    const char* name;
    uint8_t dynamicFlag;
  } kinds[] = {{"nothing", 0}, {"an age alone", 2}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    store.Clear();
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      store.FindOrAddShip(400000000)->pos_time = 1;
      store.FindOrAddAtoN(990000000)->time = 1;
    }
    std::vector<WireShip> ships(kEntries);
    std::vector<WireAtoN> aids(kEntries);
    for (int32_t i = 0; i < kEntries; ++i) {
      ships[size_t(i)].mmsi = 400000000 + i;
      ships[size_t(i)].dynamicFlag = k.dynamicFlag;
      ships[size_t(i)].age = 7;
      aids[size_t(i)].mmsi = 990000000 + i;
      aids[size_t(i)].flag = k.dynamicFlag;
      aids[size_t(i)].age = 7;
    }
    Records(60, ships, aids);
    std::lock_guard<std::mutex> lock(store.mutex);
    EXPECT_EQ(store.Ships().size(), 1u);
    EXPECT_EQ(store.AtoNs().size(), 1u);
    EXPECT_EQ(store.FindShip(400000000)->source, 0x12);
    EXPECT_EQ(store.FindShip(400000000)->pos_time, k.dynamicFlag ? now - 7 : 1);
    EXPECT_EQ(store.FindAtoN(990000000)->source, 2);
    EXPECT_EQ(store.FindAtoN(990000000)->time, k.dynamicFlag ? now - 7 : 1);
  }

  WireShip named;
  named.mmsi = 400000001;
  named.dynamicFlag = 0;
  named.hasStatic = true;
  named.name = "STATIC ONLY";
  WireAtoN buoy;
  buoy.mmsi = 990000001;
  Records(61, {named, Ship(400000002, 121000000, 31000000)}, {buoy});
  std::lock_guard<std::mutex> lock(store.mutex);
  ASSERT_NE(store.FindShip(400000001), nullptr);
  EXPECT_STREQ(store.FindShip(400000001)->name, "STATIC ONLY");
  EXPECT_NE(store.FindShip(400000002), nullptr);
  EXPECT_NE(store.FindAtoN(990000001), nullptr);
}

TEST_F(AisRepliesTest, CompactPositions) {
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipPosition* p = store.FindOrAddPosition(2);
    p->lon = 122500000;
    p->lat = 30500000;
  }
  Reply(kAisFramePositions, PositionsPayload(700, {{1, true, 4, 121000000, 31000000},
                                                   {2, false, 6, 0, 0},
                                                   {3, false, 1, 0, 0},  // unknown and unmoved: nothing
                                                   {4, true, 0, 121000500, 30999000},
                                                   {5, true, 0, 200000000, 0}}));  // out of range
  EXPECT_EQ(changes, 1);
  std::lock_guard<std::mutex> lock(store.mutex);
  ASSERT_NE(store.FindPosition(1), nullptr);
  EXPECT_EQ(store.FindPosition(1)->time, now - 4);
  EXPECT_EQ(store.FindPosition(2)->time, now - 6);
  EXPECT_EQ(store.FindPosition(2)->lon, 122500000);
  EXPECT_EQ(store.FindPosition(3), nullptr);
  EXPECT_EQ(store.FindPosition(4)->lat, 30999000);
  EXPECT_EQ(store.FindPosition(5), nullptr);
  EXPECT_EQ(store.positionCells[AisCellKey(121000000, 31000000)], 700);
  EXPECT_EQ(store.positionCells[AisCellKey(122500000, 30500000)], 700);
  EXPECT_EQ(store.positionCells[AisCellKey(121000500, 30999000)], 700);
  EXPECT_EQ(store.positionCells.size(), 3u);
}

TEST_F(AisRepliesTest, SyncGroupsSurviveReconnection) {
  Records(1000, {Ship(1, 121500000, 31500000)});
  Records(1300, {Ship(2, 122500000, 31500000), Ship(3, 121500000, 30500000)});
  Records(1300, {Ship(4, 150000000, 10000000)});  // outside the view
  session.OnConnecting();  // reconnect
  Bytes hello = AisFrame(kAisFrameHello, {});
  session.OnData(hello.data(), hello.size());
  double x0, y0, x1, y1;
  projection.Forward(121.0, 30.0, &x0, &y0);  // edges on whole degrees: 121..122 E, 30..31 N
  projection.Forward(123.0, 32.0, &x1, &y1);
  session.SetView(100000, RectD{x0, y0, x1, y1});
  sent.clear();
  session.OnTick();
  ASSERT_EQ(sent.size(), 1u);
  Bytes want;
  AppendRegionFrame(want, kAisFrameRecords, AisDegreeBounds{121, 30, 122, 31},
                    AisSyncGroups{{1000, {AisCellKey(121500000, 31500000)}},
                                  {1300, {AisCellKey(122500000, 31500000), AisCellKey(121500000, 30500000)}}});
  EXPECT_EQ(sent[0], want);

  // After clearing the store the next request asks for the whole view again.
  store.Clear();
  Records(1400, {});
  sent.clear();
  now += 10;
  session.OnTick();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 6u + 9u);
}

}  // namespace
}  // namespace Vantir
