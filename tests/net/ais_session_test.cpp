// The AIS server client's scheduling and stream handling, apart from the socket: one request
// outstanding, periods by scale, alternation of region and selected-ship requests, searches, every
// complete frame handled, and damaged streams dropping the connection with nothing applied.
#include "net/ais_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/reply_room.h"
#include "tests/support/allocation_meter.h"
#include "tools/fixtures/ais_server_writer.h"

namespace Vantir {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace TestSupport;

class RecordingSink : public AisTargetSink {
 public:
  void CollectCells(int16_t type, const AisDegreeBounds& b, AisSyncGroups* groups) override {
    lastType = type;
    lastBounds = b;
    *groups = cells;
  }
  bool ApplyPositions(const AisPositionsReply& r, int64_t) override {
    positions.push_back(r);
    return true;
  }
  bool ApplyRecords(const AisRecordsReply& r, int64_t) override {
    // The reply reads its entries from the session's scratch, which the next reply reuses.
    records.push_back(Records{r.frameTime, {r.ships.begin(), r.ships.end()}, {r.atons.begin(), r.atons.end()}});
    return true;
  }
  void ApplySelected(const AisSelectedReply& r, int64_t) override { selected.push_back(r); }

  AisSyncGroups cells;
  int16_t lastType = 0;
  AisDegreeBounds lastBounds;
  std::vector<AisPositionsReply> positions;
  struct Records {
    int64_t frameTime = 0;
    std::vector<AisServerShip> ships;
    std::vector<AisServerAtoN> atons;
  };
  std::vector<Records> records;
  std::vector<AisSelectedReply> selected;
};

class AisSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.transport.send = [this](const uint8_t* d, size_t n) {
      sent.emplace_back(d, d + n);
      return true;
    };
    session.transport.close = [this] { ++closes; };
    session.transport.active = [] { return true; };
    session.sink = &sink;
    session.clock = [this] { return now; };
    session.onChanged = [this] { ++changes; };
    session.statusCallback = [this](uint8_t s) { statuses.push_back(s); };
  }

  // Type of the frame sent last; 0 when nothing was sent since the last call.
  int16_t TakeSent() {
    if (sent.empty()) return 0;
    const Bytes f = sent.back();
    sent.clear();
    return int16_t(f[4] | f[5] << 8);
  }
  void Reply(int16_t type, const Bytes& payload = {}) {
    const Bytes f = AisFrame(type, payload);
    session.OnData(f.data(), f.size());
  }
  // A new connection, with nothing yet applied or closed.
  void Reconnect() {
    session.OnConnecting();
    closes = 0;
    sink.positions.clear();
    sink.records.clear();
    sink.selected.clear();
  }
  // A view around 121.5 E 31.2 N.
  void ShowView(double scale) {
    double x0, y0, x1, y1;
    session.projection.Forward(121.2, 31.0, &x0, &y0);
    session.projection.Forward(121.8, 31.4, &x1, &y1);
    session.SetView(scale, RectD{x0, y0, x1, y1});
  }

  AisSession session;
  RecordingSink sink;
  std::vector<Bytes> sent;
  int closes = 0;
  int changes = 0;
  int64_t now = 1000000;
  std::vector<uint8_t> statuses;
};

TEST_F(AisSessionTest, HelloThenOnlyASearchBeforeTheFirstPaint) {
  EXPECT_TRUE(session.OnConnecting());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Bytes{0, 0, 0, 0, 0x64, 0}));
  sent.clear();
  session.OnTick();
  EXPECT_EQ(TakeSent(), 0);  // the hello is outstanding
  Reply(77);                 // any reply releases it
  session.SetSelectedShip(413000001);
  session.OnTick();
  EXPECT_EQ(TakeSent(), 0);  // no scale yet: no region, no selected ship
  session.RequestSearch(1, "", 50);
  session.OnTick();
  EXPECT_EQ(TakeSent(), 0);  // an empty search stays pending
  session.RequestSearch(1, "HAI", 50);
  session.OnTick();
  EXPECT_EQ(TakeSent(), kAisFrameSearch);
}

TEST_F(AisSessionTest, RegionAndSelectedAlternateWithinTheirPeriod) {
  session.OnConnecting();
  Reply(kAisFrameHello);
  ShowView(300000);  // period 9 s, full records
  session.SetSelectedShip(413000001);
  sent.clear();
  std::vector<int16_t> order;
  for (int second = 0; second < 40; ++second) {
    for (int tick = 0; tick < 3; ++tick) {
      session.OnTick();
      if (const int16_t t = TakeSent()) {
        order.push_back(t);
        EXPECT_EQ(session.inFlight, t);
        session.OnTick();
        EXPECT_EQ(TakeSent(), 0);  // never two outstanding
        Reply(t, t == kAisFrameSelected ? SelectedPayload(now, kAisNoMmsi, nullptr)
                                        : RecordsPayload(RecordsBlock(now, {}, {})));
      }
    }
    ++now;
  }
  ASSERT_GE(order.size(), 6u);
  EXPECT_EQ(order[0], kAisFrameRecords);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]) << i;
  // Each kind at most once per period (more than 9 s apart): 40 s give at most 4 + 1 of each.
  EXPECT_LE(order.size(), 10u);
  EXPECT_EQ(sink.lastType, kAisFrameRecords);
  EXPECT_EQ(sink.lastBounds.west, 121);
  EXPECT_EQ(sink.lastBounds.east, 121);
  EXPECT_EQ(sink.lastBounds.south, 31);
  EXPECT_EQ(sink.lastBounds.north, 31);
}

TEST_F(AisSessionTest, SmallScalesAskForCompactPositionsAndPanningAsksAtOnce) {
  session.OnConnecting();
  Reply(kAisFrameHello);
  ShowView(2000000);
  session.OnTick();
  EXPECT_EQ(TakeSent(), kAisFramePositions);
  Reply(kAisFramePositions, PositionsPayload(now, {}));
  session.OnTick();
  EXPECT_EQ(TakeSent(), 0);  // 30 s period
  ShowView(2000001);         // the view changed: due at once
  session.OnTick();
  EXPECT_EQ(TakeSent(), kAisFramePositions);
}

// A region request names whole degree cells: a view moved within the cells it asks for waits for
// the period (the same request would bring nothing new), one moved into other cells or zoomed is
// asked for at once. The request after the period asks for the view as it then is.
TEST_F(AisSessionTest, AViewMovedWithinItsCellsWaitsForThePeriod) {
  struct Case {
    const char* name;
    double lon0, lat0, lon1, lat1;  // the moved view's corners
    double scale;
    bool atOnce;
  };
  const Case cases[] = {
      {"a pan within the cells", 121.25, 31.02, 121.85, 31.42, 100000, false},
      {"a pan into the next cell east", 121.7, 31.0, 122.3, 31.4, 100000, true},
      {"a zoom", 121.2, 31.0, 121.8, 31.4, 90000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.OnConnecting();
    Reply(kAisFrameHello);
    now += 60;  // whatever the case before left, the region is due
    ShowView(100000);  // period 3 s
    session.OnTick();
    ASSERT_EQ(TakeSent(), kAisFrameRecords);
    Reply(kAisFrameRecords, RecordsPayload(RecordsBlock(now, {}, {})));
    double x0, y0, x1, y1;
    session.projection.Forward(c.lon0, c.lat0, &x0, &y0);
    session.projection.Forward(c.lon1, c.lat1, &x1, &y1);
    session.SetView(c.scale, RectD{x0, y0, x1, y1});
    session.OnTick();
    EXPECT_EQ(TakeSent() == kAisFrameRecords, c.atOnce);
    if (!c.atOnce) {
      now += AisSession::RegionPeriod(c.scale) + 1;
      session.OnTick();
      EXPECT_EQ(TakeSent(), kAisFrameRecords);
    }
    EXPECT_EQ(sink.lastBounds.east, c.lon1 > 122 ? 122 : 121);
    Reply(kAisFrameRecords, RecordsPayload(RecordsBlock(now, {}, {})));
  }
}

TEST_F(AisSessionTest, SelectionChangeSendsServerTimeZero) {
  session.OnConnecting();
  Reply(kAisFrameHello);
  ShowView(100000);
  session.SetSelectedShip(5);
  session.regionSent = true;  // the selected ship's turn
  session.OnTick();
  ASSERT_EQ(TakeSent(), kAisFrameSelected);
  WireShip ship;
  ship.mmsi = 5;
  Reply(kAisFrameSelected, SelectedPayload(4242, 5, &ship));
  ASSERT_EQ(sink.selected.size(), 1u);
  EXPECT_EQ(session.selectedServerTime, 4242);
  EXPECT_EQ(changes, 0);  // selected-ship replies do not notify
  now += 100;
  session.regionSent = true;
  session.OnTick();
  ASSERT_FALSE(sent.empty());
  Bytes f = sent.back();
  EXPECT_EQ(f[10], 0x92);  // 4242 echoed
  sent.clear();
  Reply(kAisFrameSelected, SelectedPayload(4243, kAisNoMmsi, nullptr));
  session.SetSelectedShip(6);
  session.regionSent = true;
  session.OnTick();
  ASSERT_FALSE(sent.empty());
  f = sent.back();
  EXPECT_EQ(f[6], 6);
  for (int i = 10; i < 18; ++i) EXPECT_EQ(f[i], 0) << i;
}

TEST_F(AisSessionTest, SearchStatusesAndQueuing) {
  session.OnConnecting();
  Reply(kAisFrameHello);
  ShowView(100000);
  session.OnTick();
  EXPECT_EQ(TakeSent(), kAisFrameRecords);
  session.RequestSearch(1, "A", 50);
  session.RequestSearch(1, "B", 50);  // replaces the unsent one
  session.OnTick();
  EXPECT_EQ(TakeSent(), 0);
  Reply(kAisFrameRecords, RecordsPayload(RecordsBlock(now, {}, {})));
  session.OnTick();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()[8], 'B');
  sent.clear();
  Reply(kAisFrameSearch, SearchPayload({{1, "X"}}, 0));
  EXPECT_EQ(statuses, std::vector<uint8_t>{0});
  session.RequestSearch(1, "C", 50);
  session.OnTick();
  Reply(kAisFramePositions, PositionsPayload(now, {}));  // another reply answers the search
  session.RequestSearch(1, "D", 50);
  session.OnTick();
  session.OnConnecting();  // lost with the connection
  EXPECT_EQ(statuses, (std::vector<uint8_t>{0, 1, 2}));
}

// A search result is only checked: the interface runs its own name search, so the entries (four
// bytes each as bare MMSIs) are not turned into a list ten times their size. A damaged one still
// drops the connection.
TEST_F(AisSessionTest, ASearchResultIsCheckedWithoutAListOfItsEntries) {
  ASSERT_TRUE(AllocationMeter::Available());
  session.OnConnecting();
  Reply(kAisFrameHello);
  std::vector<std::pair<int32_t, std::string>> entries;
  for (int32_t i = 0; i < 25000; ++i) entries.emplace_back(412000000 + i, "");
  Bytes frame = AisFrame(kAisFrameSearch, SearchPayload(entries, 4));
  session.RequestSearch(1, "A", 50);
  session.OnTick();
  size_t peak = 0;
  {
    AllocationMeter meter;
    session.OnData(frame.data(), frame.size());
    peak = meter.PeakBytes();
  }
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(statuses, std::vector<uint8_t>{0});
  EXPECT_LE(peak, 2 * frame.size());

  frame[kAisFrameHeaderSize] = 0xFF;  // more entries claimed than the payload holds
  session.OnData(frame.data(), frame.size());
  EXPECT_EQ(closes, 1);
}

TEST_F(AisSessionTest, EveryCompleteFrameInABlockIsHandled) {
  session.OnConnecting();
  Bytes block;
  for (int i = 0; i < 3; ++i) {
    const Bytes f = AisFrame(kAisFramePositions, PositionsPayload(100 + i, {{i + 1, true, 0, 121000000, 31000000}}));
    block.insert(block.end(), f.begin(), f.end());
  }
  const Bytes partial = AisFrame(kAisFramePositions, PositionsPayload(200, {}));
  block.insert(block.end(), partial.begin(), partial.begin() + 9);
  session.OnData(block.data(), block.size());
  ASSERT_EQ(sink.positions.size(), 3u);
  EXPECT_EQ(sink.positions[2].frameTime, 102);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(session.rxBuffer.size(), 9u);
  // The rest of the split frame, byte by byte.
  for (size_t i = 9; i < partial.size(); ++i) session.OnData(&partial[i], 1);
  ASSERT_EQ(sink.positions.size(), 4u);
  EXPECT_TRUE(session.rxBuffer.empty());
  EXPECT_EQ(closes, 0);
}

TEST_F(AisSessionTest, DamagedFramesDropTheConnectionAndApplyNothing) {
  WireShip ship;
  ship.mmsi = 1;
  const Bytes goodRecords = RecordsPayload(RecordsBlock(1, {ship}, {}));
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"negative length", Bytes{0xFE, 0xFF, 0xFF, 0xFF, 2, 0}},
      {"huge length", Bytes{0, 0, 0, 0x7F, 3, 0}},
      {"item count beyond payload", AisFrame(kAisFramePositions, [] {
         Bytes p = PositionsPayload(1, {{1, true, 0, 1, 1}});
         p[8] = 200;
         return p;
       }())},
      {"record past the end of the block", AisFrame(kAisFrameRecords, RecordsPayload([&] {
         Bytes b = RecordsBlock(1, {ship, ship}, {});
         b.pop_back();
         b.pop_back();
         return b;
       }()))},
      {"lying raw size", AisFrame(kAisFrameRecords, RecordsPayload(RecordsBlock(1, {ship}, {}), 0x7FFFFFFF))},
      {"selected record cut short", AisFrame(kAisFrameSelected, [&] {
         Bytes p = SelectedPayload(1, 1, &ship);
         p.pop_back();
         return p;
       }())},
      {"search names past the end", AisFrame(kAisFrameSearch, Bytes{2, 0, 0, 0, 0, 1, 0, 0, 0, 9, 'A'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reconnect();
    Bytes stream = c.stream;
    // A good frame after the damaged one must not be applied either.
    const Bytes after = AisFrame(kAisFrameRecords, goodRecords);
    stream.insert(stream.end(), after.begin(), after.end());
    session.OnData(stream.data(), stream.size());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(sink.positions.empty());
    EXPECT_TRUE(sink.records.empty());
    EXPECT_TRUE(sink.selected.empty());
    EXPECT_TRUE(session.rxBuffer.empty());
    EXPECT_EQ(session.rxBuffer.capacity(), 0u);  // no room was kept for the refused frame
  }
}

// A reply of many ships comes in many reads, its header split between two of them: the buffer is
// sized to the frame once its header is in and stays where it is until the frame is whole.
TEST_F(AisSessionTest, AReplyInManyReadsFillsOneBufferOfItsSize) {
  session.OnConnecting();
  std::vector<WireShip> ships(300);
  for (size_t i = 0; i < ships.size(); ++i) {
    ships[i].mmsi = int32_t(100000 + i * 7919);
    ships[i].lon = int32_t(121000000 + i * 104729);
    ships[i].lat = int32_t(31000000 - i * 65537);
    ships[i].cog = uint16_t(i * 113 % 3600);
  }
  const Bytes frame = AisFrame(kAisFrameRecords, RecordsPayload(RecordsBlock(1, ships, {})));
  ASSERT_GT(frame.size(), 4000u);
  session.OnData(frame.data(), 3);
  session.OnData(frame.data() + 3, 997);
  ASSERT_EQ(session.rxBuffer.capacity(), frame.size());
  const uint8_t* const buffer = session.rxBuffer.data();
  for (size_t at = 1000; at < frame.size(); at += 1000) {
    EXPECT_EQ(session.rxBuffer.data(), buffer) << at;
    session.OnData(frame.data() + at, std::min<size_t>(1000, frame.size() - at));
  }
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0].ships.size(), ships.size());
  EXPECT_EQ(closes, 0);
}

// A frame whose bytes stop coming before its length is reached is never handled, and the room
// taken for it goes with the connection; the next connection's replies are read as ever.
TEST_F(AisSessionTest, AFrameCutShortByTheConnectionAppliesNothing) {
  WireShip ship;
  ship.mmsi = 7;
  const Bytes good = AisFrame(kAisFrameRecords, RecordsPayload(RecordsBlock(1, {ship}, {})));
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"largest length allowed, a few bytes", [] {
         Bytes b = AisFrame(kAisFramePositions, PositionsPayload(1, {{1, true, 0, 1, 1}}));
         const int32_t length = kAisMaxPayload;
         std::memcpy(b.data(), &length, sizeof length);
         return b;
       }()},
      {"good frame cut one byte short", Bytes(good.begin(), good.end() - 1)},
      {"header only", Bytes(good.begin(), good.begin() + kAisFrameHeaderSize)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reconnect();
    session.OnData(c.stream.data(), c.stream.size());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(sink.positions.empty());
    EXPECT_TRUE(sink.records.empty());
    EXPECT_LE(session.rxBuffer.capacity(), size_t(kAisFrameHeaderSize) + size_t(kAisMaxPayload));
    // The connection is lost and made again.
    session.OnConnecting();
    EXPECT_EQ(session.rxBuffer.capacity(), 0u);
    session.OnData(good.data(), good.size());
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].ships[0].mmsi, 7);
  }
}

// Records replies of thousands of ships every few seconds, with small replies between them: the
// receive and decompression buffers keep their room from one reply to the next (neither is made
// again), until the replies have needed far less of it for the keeping time; the room goes then,
// also while no reply comes, and with the connection.
TEST_F(AisSessionTest, AReplysRoomIsKeptForTheNextWhileTheRepliesNeedIt) {
  std::vector<WireShip> ships(5000);
  for (size_t i = 0; i < ships.size(); ++i) {
    ships[i].mmsi = int32_t(200000 + i * 7919);
    ships[i].lon = int32_t(121000000 + i * 104729);
    ships[i].lat = int32_t(31000000 - i * 65537);
    ships[i].hasStatic = true;
    ships[i].name = "SHIP " + std::to_string(i * 7919);
  }
  const Bytes large = AisFrame(kAisFrameRecords, RecordsPayload(RecordsBlock(1, ships, {})));
  const Bytes small = AisFrame(kAisFrameRecords, RecordsPayload(RecordsBlock(2, {ships[0]}, {})));
  ASSERT_GT(large.size(), ReplyRoom::kAlwaysKeptBytes);
  // As the network thread hands them on, in reads of 8 KiB.
  const auto deliver = [&](const Bytes& frame) {
    for (size_t at = 0; at < frame.size(); at += 8192)
      session.OnData(frame.data() + at, std::min<size_t>(8192, frame.size() - at));
    session.OnTick();
  };
  const auto expectKept = [&](const uint8_t* rx, const uint8_t* lz4, const char* when) {
    EXPECT_EQ(session.rxBuffer.data(), rx) << when;
    EXPECT_EQ(session.lz4Buffer.data(), lz4) << when;
  };
  const auto expectLetGo = [&](const char* when) {
    EXPECT_LE(session.rxBuffer.capacity(), ReplyRoom::kAlwaysKeptBytes) << when;
    EXPECT_LE(session.lz4Buffer.capacity(), ReplyRoom::kAlwaysKeptBytes) << when;
  };

  session.OnConnecting();
  deliver(large);
  ASSERT_EQ(sink.records.size(), 1u);
  ASSERT_GE(session.rxBuffer.capacity(), large.size());
  ASSERT_GT(session.lz4Buffer.capacity(), ReplyRoom::kAlwaysKeptBytes);
  const uint8_t* const rx = session.rxBuffer.data();
  const uint8_t* const lz4 = session.lz4Buffer.data();
  for (int i = 0; i < 10; ++i) {
    now += 3;
    deliver(small);
    deliver(large);
    expectKept(rx, lz4, "between large replies");
  }
  ASSERT_EQ(sink.records.size(), 21u);
  EXPECT_EQ(sink.records.back().ships.size(), ships.size());
  const int64_t lastLarge = now;
  for (now = lastLarge + 3; now < lastLarge + ReplyRoom::kKeptSeconds; now += 3) deliver(small);
  expectKept(rx, lz4, "small replies for less than the keeping time");
  now = lastLarge + ReplyRoom::kKeptSeconds;
  deliver(small);
  expectLetGo("small replies for the keeping time");

  deliver(large);
  now += ReplyRoom::kKeptSeconds;
  session.OnTick();
  expectLetGo("no reply for the keeping time");

  deliver(large);
  ASSERT_GT(session.lz4Buffer.capacity(), ReplyRoom::kAlwaysKeptBytes);
  session.OnConnecting();
  EXPECT_EQ(session.rxBuffer.capacity(), 0u);
  EXPECT_EQ(session.lz4Buffer.capacity(), 0u);
  EXPECT_EQ(closes, 0);
}

TEST_F(AisSessionTest, ABadLz4BlockIsDroppedButReleasesTheRequest) {
  session.OnConnecting();
  WireShip ship;
  ship.mmsi = 1;
  const Bytes block = RecordsBlock(1, {ship}, {});
  Reply(kAisFrameRecords, RecordsPayload(block, uint32_t(block.size() + 3)));
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(session.inFlight, 0);
}

}  // namespace
}  // namespace Vantir
