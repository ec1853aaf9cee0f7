// AIS server protocol: request bytes, varints and cell keys, and the checked reply readers on good
// and damaged payloads.
#include "net/ais_protocol.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <vector>

#include "tests/support/allocation_meter.h"
#include "tools/fixtures/ais_server_writer.h"

namespace Vantir {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace TestSupport;

TEST(AisProtocolRequests, BytesAsOnTheWire) {
  Bytes hello;
  AppendHelloFrame(hello);
  EXPECT_EQ(hello, (Bytes{0, 0, 0, 0, 0x64, 0}));

  Bytes search;
  AppendSearchFrame(search, 1, "AB", 50);
  EXPECT_EQ(search, (Bytes{8, 0, 0, 0, 1, 0, 1, 2, 'A', 'B', 50, 0, 0, 0}));

  Bytes selected;
  AppendSelectedFrame(selected, 0x01020304, 0x1122334455667788LL);
  EXPECT_EQ(selected, (Bytes{12, 0, 0, 0, 4, 0, 4, 3, 2, 1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));

  // No known cell: the four bounds and a single zero.
  Bytes empty;
  AppendRegionFrame(empty, kAisFrameRecords, AisDegreeBounds{121, 30, -1, 31}, {});
  EXPECT_EQ(empty, (Bytes{9, 0, 0, 0, 3, 0, 121, 0, 30, 0, 0xFF, 0xFF, 31, 0, 0}));

  // Two groups: base time, steps, counts, first keys and positive differences.
  const int32_t k1 = AisCellKey(121000000, 30000000), k2 = AisCellKey(122000000, 30000000);
  const int32_t k3 = AisCellKey(121000000, 31000000);
  AisSyncGroups groups{{1000, {k2, k1}}, {1300, {k3}}};
  Bytes region;
  AppendRegionFrame(region, kAisFramePositions, AisDegreeBounds{121, 30, 122, 31}, groups);
  Bytes want{0, 0, 0, 0, 2, 0, 121, 0, 30, 0, 122, 0, 31, 0, 2, 0xE8, 3, 0, 0, 0, 0, 0, 0};
  want.push_back(0);  // first step
  want.push_back(2);  // two keys
  WriteVarint(uint32_t(k1), want);
  want.push_back(1);  // k2 - k1
  WriteVarint(300, want);
  want.push_back(1);
  WriteVarint(uint32_t(k3), want);
  want[0] = uint8_t(want.size() - 6);
  EXPECT_EQ(region, want);
}

// The sync times come from the server's frame times, so two groups may lie further apart than an
// int64 difference holds; the step is then sent as the largest step, as any step beyond 32 bits is
// (the difference overflowed before: undefined behaviour).
TEST(AisProtocolRequests, SyncGroupsFarApartSendTheLargestStep) {
  const int32_t k = AisCellKey(121000000, 30000000);
  AisSyncGroups groups{{std::numeric_limits<int64_t>::min() + 5, {k}}, {1700000000, {k}}};
  Bytes region;
  AppendRegionFrame(region, kAisFramePositions, AisDegreeBounds{121, 30, 122, 31}, groups);
  Bytes want{0, 0, 0, 0, 2, 0, 121, 0, 30, 0, 122, 0, 31, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0x80};
  want.push_back(0);  // first step
  want.push_back(1);
  WriteVarint(uint32_t(k), want);
  WriteVarint(0xFFFFFFFFu, want);
  want.push_back(1);
  WriteVarint(uint32_t(k), want);
  want[0] = uint8_t(want.size() - 6);
  EXPECT_EQ(region, want);
}

TEST(AisProtocolRequests, SearchTextIsCutAtACharacterBoundary) {
  std::string text(254, 'a');
  text += "\xe4\xb8\xad";  // a three-byte character straddling byte 255
  Bytes frame;
  AppendSearchFrame(frame, 1, text, 50);
  EXPECT_EQ(frame[7], 254);
  EXPECT_EQ(frame.size(), size_t(6 + 2 + 254 + 4));
}

TEST(AisProtocolVarint, WriteAndBoundedRead) {
  struct Case {
    uint32_t value;
    Bytes bytes;
  } cases[] = {{0, {0}}, {127, {0x7F}}, {128, {0x80, 1}}, {300, {0xAC, 2}}, {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}};
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(WriteVarint(c.value, out), int(c.bytes.size()));
    EXPECT_EQ(out, c.bytes);
    size_t at = 0;
    uint32_t v = 1;
    ASSERT_TRUE(ReadVarint(out.data(), out.size(), &at, &v));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(at, out.size());
    // Cut short, the read fails without moving.
    if (out.size() > 1) {
      at = 0;
      EXPECT_FALSE(ReadVarint(out.data(), out.size() - 1, &at, &v));
      EXPECT_EQ(at, 0u);
    }
  }
  // A run of continuation bytes stops after five.
  const Bytes run{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  size_t at = 0;
  uint32_t v;
  EXPECT_TRUE(ReadVarint(run.data(), run.size(), &at, &v));
  EXPECT_EQ(at, 5u);
}

TEST(AisProtocolCells, KeysRoundDownAndClamp) {
  EXPECT_EQ(uint32_t(AisCellKey(-1, -1)), 0xFFFFFFFFu);
  EXPECT_EQ(AisCellLongitude(AisCellKey(180000000, 0)), 179);
  EXPECT_EQ(AisCellLatitude(AisCellKey(0, -90500000)), -90);
  EXPECT_EQ(AisCellLongitude(AisCellKey(-500000, 0)), -1);
  EXPECT_EQ(AisCellLongitude(AisCellKey(121999999, 0)), 121);
  EXPECT_EQ(AisCellLatitude(AisCellKey(0, 31000000)), 31);
  EXPECT_LT(AisCellKey(0, -1000000), AisCellKey(0, 0));  // signed order follows latitude
}

TEST(AisProtocolFrames, HeaderChecks) {
  int16_t type = 0;
  int32_t length = 0;
  const Bytes good = AisFrame(7, Bytes{1, 2, 3});
  EXPECT_EQ(PeekAisFrame(good.data(), 5, &type, &length), AisFrameCheck::kIncomplete);
  EXPECT_EQ(PeekAisFrame(good.data(), 8, &type, &length), AisFrameCheck::kIncomplete);
  EXPECT_EQ(PeekAisFrame(good.data(), good.size(), &type, &length), AisFrameCheck::kComplete);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(length, 3);
  const Bytes negative{0xFF, 0xFF, 0xFF, 0xFF, 2, 0};
  EXPECT_EQ(PeekAisFrame(negative.data(), 4, &type, &length), AisFrameCheck::kInvalid);
  Bytes huge{0, 0, 0, 0x40, 3, 0};
  EXPECT_EQ(PeekAisFrame(huge.data(), huge.size(), &type, &length), AisFrameCheck::kInvalid);
}

WireShip FullShip() {
  WireShip s;
  s.mmsi = 413000001;
  s.age = 7;
  s.lon = 121500000;
  s.lat = 31200000;
  s.sog = 5000;
  s.cog = 9000;
  s.hdg = 9100;
  s.rot = -3;
  s.accuracy = 1;
  s.naviStat = 0;
  s.hasStatic = true;
  s.length = 1200, s.width = 200, s.left = 100, s.trail = 300;
  s.callSign = "BPABCDEFG";
  s.name = "A VERY LONG NAME THAT IS CUT";
  s.shipType = 70;
  s.hasVoyage = true;
  s.imo = 9134270;
  s.eta[0] = 12;
  s.draught = 8500;
  s.destination = "SHANGHAI";
  return s;
}

TEST(AisProtocolRecords, ShipRecordLayouts) {
  const WireShip full = FullShip();
  for (bool shortAge : {true, false}) {
    Bytes bytes;
    AppendShipRecord(bytes, full, shortAge);
    const size_t size = bytes.size();
    bytes.push_back(0xEE);  // the next record's first byte
    AisServerShip s;
    size_t at = 0;
    ASSERT_TRUE(ReadAisServerShip(bytes.data(), bytes.size(), &at, shortAge, &s));
    EXPECT_EQ(at, size);
    EXPECT_EQ(s.age, 7);
    EXPECT_EQ(s.lon, 121500000);
    EXPECT_EQ(s.lat, 31200000);
    EXPECT_EQ(s.hdg, 9100);
    EXPECT_EQ(s.rot, -3);
    EXPECT_STREQ(s.callSign, "BPABCDE");
    EXPECT_STREQ(s.name, "A VERY LONG NAME THA");
    EXPECT_EQ(s.imo, 9134270);
    EXPECT_STREQ(s.destination, "SHANGHAI");
    // Every truncation fails cleanly.
    for (size_t cut = 0; cut < size; ++cut) {
      size_t c = 0;
      EXPECT_FALSE(ReadAisServerShip(bytes.data(), cut, &c, shortAge, &s)) << cut;
    }
  }
  // Without static data the record ends after the static flag; the age-only form has no fields.
  WireShip bare;
  bare.dynamicFlag = 2;
  bare.age = 5;
  Bytes bytes;
  AppendShipRecord(bytes, bare, true);
  EXPECT_EQ(bytes.size(), 1u + 2u + 1u);
  AisServerShip s;
  size_t at = 0;
  ASSERT_TRUE(ReadAisServerShip(bytes.data(), bytes.size(), &at, true, &s));
  EXPECT_FALSE(s.hasStatic);
  EXPECT_EQ(at, bytes.size());
}

TEST(AisProtocolReplies, PositionsChainThroughMovingItems) {
  const Bytes payload = PositionsPayload(5000, {{1, true, 3, 121000000, 31000000},
                                                {2, false, 4, 0, 0},
                                                {3, true, 5, 120999000, 31000500}});
  AisPositionsReply r;
  ASSERT_TRUE(DecodeAisPositionsReply(payload.data(), payload.size(), &r));
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(r.frameTime, 5000);
  EXPECT_FALSE(r.items[1].moved);
  EXPECT_EQ(r.items[1].age, 4);
  EXPECT_EQ(r.items[2].lon, 120999000);
  EXPECT_EQ(r.items[2].lat, 31000500);
  EXPECT_TRUE(r.items[2].validPosition);
  // Truncated anywhere inside the items: refused.
  for (size_t cut = 12; cut < payload.size(); ++cut) EXPECT_FALSE(DecodeAisPositionsReply(payload.data(), cut, &r)) << cut;
  // A count larger than the bytes can hold is refused before anything is reserved.
  Bytes lying = payload;
  lying[8] = 0xFF, lying[9] = 0xFF, lying[10] = 0xFF, lying[11] = 0x7F;
  EXPECT_FALSE(DecodeAisPositionsReply(lying.data(), lying.size(), &r));
  // Running sums beyond the valid range mark the item as having no position.
  const Bytes far = PositionsPayload(1, {{9, true, 0, 181000000, 0}});
  ASSERT_TRUE(DecodeAisPositionsReply(far.data(), far.size(), &r));
  EXPECT_FALSE(r.items[0].validPosition);
}

TEST(AisProtocolReplies, FullRecordsThroughLz4) {
  WireAtoN aid;
  aid.mmsi = 993000001;
  aid.lat = 31000000;
  aid.lon = 121000000;
  aid.name = "BUOY 1";
  const Bytes block = RecordsBlock(777, {FullShip()}, {aid});
  const Bytes payload = RecordsPayload(block);
  AisReplyBytes scratch;
  AisRecordsReply r;
  ASSERT_EQ(DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &r), AisRecordsDecode::kOk);
  EXPECT_EQ(r.frameTime, 777);
  ASSERT_EQ(r.ships.size(), 1u);
  EXPECT_EQ(r.ships.begin()->mmsi, 413000001);
  ASSERT_EQ(r.atons.size(), 1u);
  EXPECT_EQ(r.atons.begin()->name, "BUOY 1");

  struct Case {
    const char* what;
    Bytes payload;
    AisRecordsDecode want;
  } cases[] = {
      {"raw size one short", RecordsPayload(block, uint32_t(block.size() - 1)), AisRecordsDecode::kBadBlock},
      {"raw size one long", RecordsPayload(block, uint32_t(block.size() + 1)), AisRecordsDecode::kBadBlock},
      {"raw size beyond the maximum", RecordsPayload(block, 0xFFFFFFF0u), AisRecordsDecode::kInvalid},
      {"raw size beyond what the block can expand to", RecordsPayload(block, 4000000), AisRecordsDecode::kInvalid},
      {"no raw size", Bytes{1, 2}, AisRecordsDecode::kInvalid},
      {"ship count beyond the block", RecordsPayload([&] {
         Bytes b = block;
         b[8] = 0xFF, b[9] = 0xFF, b[10] = 0xFF, b[11] = 0xFF;
         return b;
       }()),
       AisRecordsDecode::kInvalid},
      {"record running past the block", RecordsPayload(Bytes(block.begin(), block.end() - 3)), AisRecordsDecode::kInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAisRecordsReply(c.payload.data(), c.payload.size(), scratch, &r), c.want) << c.what;
  // Trailing bytes after the LZ4 block: the decoder must consume exactly the payload.
  Bytes trailing = payload;
  trailing.push_back(0);
  EXPECT_NE(DecodeAisRecordsReply(trailing.data(), trailing.size(), scratch, &r), AisRecordsDecode::kOk);
}

void ExpectSameShip(const AisServerShip& a, const AisServerShip& b) {
  EXPECT_EQ(a.mmsi, b.mmsi);
  EXPECT_EQ(a.dynamicFlag, b.dynamicFlag);
  EXPECT_EQ(a.age, b.age);
  EXPECT_EQ(a.lon, b.lon);
  EXPECT_EQ(a.lat, b.lat);
  EXPECT_EQ(a.sog, b.sog);
  EXPECT_EQ(a.cog, b.cog);
  EXPECT_EQ(a.hdg, b.hdg);
  EXPECT_EQ(a.rot, b.rot);
  EXPECT_EQ(a.accuracy, b.accuracy);
  EXPECT_EQ(a.naviStat, b.naviStat);
  EXPECT_EQ(a.hasStatic, b.hasStatic);
  EXPECT_EQ(a.length, b.length);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.trail, b.trail);
  EXPECT_STREQ(a.callSign, b.callSign);
  EXPECT_STREQ(a.name, b.name);
  EXPECT_EQ(a.shipType, b.shipType);
  EXPECT_EQ(a.epfd, b.epfd);
  EXPECT_EQ(a.hasVoyage, b.hasVoyage);
  EXPECT_EQ(a.imo, b.imo);
  EXPECT_EQ(Bytes(a.eta, a.eta + 4), Bytes(b.eta, b.eta + 4));
  EXPECT_EQ(a.draught, b.draught);
  EXPECT_STREQ(a.destination, b.destination);
}

// The ships of a block are read from it one at a time: each reads as its record alone would into a
// fresh ship, whatever the record before it held, and the reading ends with the last.
TEST(AisProtocolReplies, ShipsOfABlockReadAsTheirRecordsAlone) {
  std::vector<WireShip> ships(5, FullShip());
  ships[1].mmsi = 2;  // age only: no position, no static data
  ships[1].dynamicFlag = 2;
  ships[1].hasStatic = false;
  ships[2].mmsi = 3;  // static data without a voyage, no position
  ships[2].dynamicFlag = 0;
  ships[2].hasVoyage = false;
  ships[2].name = "SHORT";
  ships[3].mmsi = 4;  // a position only
  ships[3].hasStatic = false;
  ships[3].lon = -1;
  ships[4].mmsi = 5;
  ships[4].callSign = "";
  const Bytes payload = RecordsPayload(RecordsBlock(9, ships, {}));
  AisReplyBytes scratch;
  AisRecordsReply r;
  ASSERT_EQ(DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &r), AisRecordsDecode::kOk);
  ASSERT_EQ(r.ships.size(), ships.size());
  size_t i = 0;
  for (const AisServerShip& read : r.ships) {
    ASSERT_LT(i, ships.size());
    SCOPED_TRACE(i);
    Bytes record;
    AppendShipRecord(record, ships[i], true);
    AisServerShip alone;
    size_t at = 0;
    ASSERT_TRUE(ReadAisServerShip(record.data(), record.size(), &at, true, &alone));
    alone.mmsi = ships[i].mmsi;
    ExpectSameShip(read, alone);
    ++i;
  }
  EXPECT_EQ(i, ships.size());
}

TEST(AisProtocolReplies, SelectedAndSearch) {
  const WireShip ship = FullShip();
  Bytes p = SelectedPayload(99, ship.mmsi, &ship);
  AisSelectedReply sel;
  ASSERT_TRUE(DecodeAisSelectedReply(p.data(), p.size(), &sel));
  EXPECT_EQ(sel.serverTime, 99);
  EXPECT_EQ(sel.ship.mmsi, ship.mmsi);
  EXPECT_STREQ(sel.ship.callSign, "BPABCDE");
  EXPECT_FALSE(DecodeAisSelectedReply(p.data(), p.size() - 1, &sel));
  p = SelectedPayload(100, kAisNoMmsi, nullptr);
  ASSERT_TRUE(DecodeAisSelectedReply(p.data(), p.size(), &sel));
  EXPECT_EQ(sel.mmsi, kAisNoMmsi);

  AisSearchReply search;
  p = SearchPayload({{1, "ALPHA"}, {2, "BRAVO"}}, 0);
  ASSERT_TRUE(DecodeAisSearchReply(p.data(), p.size(), &search));
  EXPECT_EQ(search.entries[1].second, "BRAVO");
  p = SearchPayload({{1, ""}, {2, ""}}, 4);
  ASSERT_TRUE(DecodeAisSearchReply(p.data(), p.size(), &search));
  EXPECT_EQ(p.size(), 5u + 8u);
  p[0] = 3;  // three entries claimed, two present
  EXPECT_FALSE(DecodeAisSearchReply(p.data(), p.size(), &search));
}

// A block of `count` aids that carry nothing but their MMSI (five bytes each): MMSIs that differ, as
// real ones do, or all zero, which LZ4 packs by hundreds. With `lastCut` the last aid announces a
// full report that the block cuts short.
Bytes EmptyAidsBlock(uint32_t count, bool distinct, bool lastCut) {
  std::vector<WireAtoN> aids(count);
  for (uint32_t i = 0; i < count; ++i) {
    aids[i].mmsi = distinct ? int32_t(200000000 + i * 7919) : 0;
    aids[i].flag = 0;
  }
  Bytes block = RecordsBlock(1, {}, aids);
  if (lastCut) block.back() = 1;
  return block;
}

// What decoding a full-record block takes stays within a few times the bytes it was given: aids of
// five bytes each are read from the block rather than copied out into records ten times their size
// (a damaged block once took room for all it declared before it was refused), and a block claiming
// to inflate far beyond what real records do (by two or three) is dropped without being inflated.
TEST(AisProtocolReplies, DecodingABlockTakesAFewTimesItsBytes) {
  ASSERT_TRUE(AllocationMeter::Available());
  constexpr uint32_t kAids = 20000;  // some 100 KB
  const struct {
    const char* name;
    Bytes block;
    AisRecordsDecode want;
  } cases[] = {
      {"aids of an MMSI alone", EmptyAidsBlock(kAids, true, false), AisRecordsDecode::kOk},
      {"the last aid cut short", EmptyAidsBlock(kAids, true, true), AisRecordsDecode::kInvalid},
      {"aids that pack by hundreds", EmptyAidsBlock(kAids, false, false), AisRecordsDecode::kBadBlock},
      {"aids that pack by hundreds, the last cut short", EmptyAidsBlock(kAids, false, true),
       AisRecordsDecode::kBadBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes payload = RecordsPayload(c.block);
    AisReplyBytes scratch;
    AisRecordsReply reply;
    AisRecordsDecode got;
    size_t peak = 0;
    {
      AllocationMeter meter;
      got = DecodeAisRecordsReply(payload.data(), payload.size(), scratch, &reply);
      peak = meter.PeakBytes();
    }
    EXPECT_EQ(got, c.want);
    EXPECT_LE(peak, 2 * c.block.size());
    if (c.want == AisRecordsDecode::kBadBlock) {
      EXPECT_LE(peak, payload.size());
    }
    if (got == AisRecordsDecode::kOk) {
      EXPECT_EQ(size_t(std::distance(reply.atons.begin(), reply.atons.end())), kAids);
    }
  }
}

}  // namespace
}  // namespace Vantir
