// The history service's MessagePack records: round trips, short and long arrays, out-of-range and
// wrongly typed values, damaged and truncated bodies, and the packed request bodies.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "services/history_records.h"
#include "foundation/msgpack_reader.h"
#include "tools/fixtures/history_writer.h"

namespace Vantir {
namespace {

namespace vt = ::Vantir::Test;

HistoryPoint Sample(int i) {
  HistoryPoint p;
  p.lon = -121500000 + i;
  p.lat = 31200000;
  p.sog = 65535;
  p.cog = 35990;
  p.hdg = 511;
  p.rot = -32768;
  p.accuracy = 1;
  p.navi_stat = 255;
  p.flag3 = 7;
  p.time = 1700000000.5 + i;
  return p;
}

// Packs an array of the given values with msgpack-c.
template <class F>
std::string Pack(F&& f) {
  msgpack::sbuffer b;
  msgpack::packer<msgpack::sbuffer> pk(b);
  f(pk);
  return std::string(b.data(), b.size());
}

TEST(HistoryRecords, RoundTripsEveryReply) {
  std::vector<ReplayRecord> records = {{"412000001", Sample(0)}, {"7", Sample(1)}};
  ReplayReply replay;
  ASSERT_TRUE(ReadReplayReply(vt::PackReplayReply(3, 1.5, 2.5, records), replay));
  EXPECT_EQ(replay.code, 3);
  EXPECT_EQ(replay.time2, 2.5);
  ASSERT_EQ(replay.records.size(), 2u);
  EXPECT_EQ(replay.records[1].id, "7");
  const HistoryPoint& p = replay.records[0].point;
  EXPECT_EQ(p.lon, -121500000);
  EXPECT_EQ(p.sog, 65535);
  EXPECT_EQ(p.rot, -32768);
  EXPECT_EQ(p.navi_stat, 255);
  EXPECT_EQ(p.flag3, 7);
  EXPECT_EQ(p.time, 1700000000.5);

  ShipStaticRecord s;
  s.id = "412000001";
  s.time = 99;
  s.length = 1234;
  s.imo = "9876543";
  s.callSign = "ABCDEFGHI";
  s.name = "NAME";
  s.eta[3] = 59;
  s.draught = 65535;
  s.destination = "SHANGHAI";
  QueryShipsResult ships;
  ASSERT_TRUE(ReadQueryShipsResult(vt::PackShipsReply(0, {s}), ships));
  ASSERT_EQ(ships.records.size(), 1u);
  EXPECT_EQ(ships.records[0].callSign, "ABCDEFGHI");
  EXPECT_EQ(ships.records[0].eta[3], 59);
  EXPECT_EQ(ships.records[0].draught, 65535);
  EXPECT_EQ(ships.records[0].destination, "SHANGHAI");

  QueryTrackResult track;
  ASSERT_TRUE(ReadQueryTrackResult(vt::PackTrackReply(0, 1, 2, {Sample(0), Sample(5)}), track));
  ASSERT_EQ(track.points.size(), 2u);
  EXPECT_EQ(track.points[1].lon, -121499995);

  SStatResult stat;
  ASSERT_TRUE(ReadStatResult(vt::PackStatReply(0, 1, 200, {{"412", 1, 2}}), stat));
  EXPECT_EQ(stat.time2, 200);
  ASSERT_EQ(stat.items.size(), 1u);
  EXPECT_EQ(stat.items[0].id, "412");
}

TEST(HistoryRecords, ShortArraysExtraElementsAndNumberForms) {
  // [code, t1, t2] without the list; a point of 3 elements; extra elements after a record.
  const std::string shortTrack = Pack([](auto& pk) {
    pk.pack_array(3);
    pk.pack_int8(-1);
    pk.pack_float(1.5f);
    pk.pack_uint64(200);
  });
  QueryTrackResult track;
  ASSERT_TRUE(ReadQueryTrackResult(shortTrack, track));
  EXPECT_EQ(track.code, -1);
  EXPECT_EQ(track.time1, 1.5);
  EXPECT_EQ(track.time2, 200);
  EXPECT_TRUE(track.points.empty());

  const std::string longPoint = Pack([](auto& pk) {
    pk.pack_array(4);
    pk.pack_int32(0);
    pk.pack_int32(0);
    pk.pack_int32(0);
    pk.pack_array(2);
    pk.pack_array(3);  // a short point: lon, lat, sog
    pk.pack_int32(5);
    pk.pack_int32(6);
    pk.pack_uint8(7);
    pk.pack_array(12);  // a long point: two extra elements of any type
    for (int i = 0; i < 9; ++i) pk.pack_uint8(1);
    pk.pack_uint32(1700000000);  // integer time
    pk.pack(std::string("extra"));
    pk.pack_map(1);
    pk.pack_nil();
    pk.pack_true();
  });
  ASSERT_TRUE(ReadQueryTrackResult(longPoint, track));
  ASSERT_EQ(track.points.size(), 2u);
  EXPECT_EQ(track.points[0].sog, 7);
  EXPECT_EQ(track.points[0].cog, 0);
  EXPECT_EQ(track.points[1].time, 1700000000);

  // Texts may be bin.
  const std::string binId = Pack([](auto& pk) {
    pk.pack_array(4);
    pk.pack_int32(0);
    pk.pack_int32(0);
    pk.pack_int32(0);
    pk.pack_array(1);
    pk.pack_array(2);
    pk.pack_bin(3);
    pk.pack_bin_body("412", 3);
    pk.pack_array(0);
  });
  ReplayReply replay;
  ASSERT_TRUE(ReadReplayReply(binId, replay));
  EXPECT_EQ(replay.records[0].id, "412");
}

TEST(HistoryRecords, WrongTypesAndRangesMakeTheReplyUnreadable) {
  struct Case {
    const char* name;
    std::string body;
  };
  auto track = [](auto&& pointWriter) {
    return Pack([&](auto& pk) {
      pk.pack_array(4);
      pk.pack_int32(0);
      pk.pack_double(0);
      pk.pack_double(0);
      pk.pack_array(1);
      pointWriter(pk);
    });
  };
  const Case cases[] = {
      {"not an array", Pack([](auto& pk) { pk.pack_int32(5); })},
      {"code as text", Pack([](auto& pk) { pk.pack_array(1); pk.pack(std::string("0")); })},
      {"code beyond int32", Pack([](auto& pk) { pk.pack_array(1); pk.pack_int64(int64_t(1) << 40); })},
      {"time as text", Pack([](auto& pk) { pk.pack_array(2); pk.pack_int32(0); pk.pack(std::string("t")); })},
      {"sog 65536", track([](auto& pk) { pk.pack_array(3); pk.pack_int32(0); pk.pack_int32(0); pk.pack_uint32(65536); })},
      {"sog negative", track([](auto& pk) { pk.pack_array(3); pk.pack_int32(0); pk.pack_int32(0); pk.pack_int8(-1); })},
      {"lon beyond int32", track([](auto& pk) { pk.pack_array(1); pk.pack_int64(int64_t(1) << 33); })},
      {"rot 32768", track([](auto& pk) { pk.pack_array(6); for (int i = 0; i < 5; ++i) pk.pack_uint8(0); pk.pack_uint16(32768); })},
      {"flag 256", track([](auto& pk) { pk.pack_array(7); for (int i = 0; i < 6; ++i) pk.pack_uint8(0); pk.pack_uint16(256); })},
      {"lat as float", track([](auto& pk) { pk.pack_array(2); pk.pack_int32(0); pk.pack_double(31.2); })},
      {"point not an array", track([](auto& pk) { pk.pack_int32(0); })},
      {"count beyond the bytes", std::string("\x94\x00\x00\x00\xdd\xff\xff\xff\xff", 9)},
      {"text beyond the bytes", std::string("\x94\x00\x00\x00\x91\x92\xdb\x7f\xff\xff\xff", 11)},
      {"reserved byte", std::string("\x94\x00\x00\x00\x91\x93\xa1\x31\x90\xc1", 10)},
      {"deep nesting", std::string(4, '\x94') + std::string(400, '\x91')},
      {"empty", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueryTrackResult t;
    ReplayReply r;
    EXPECT_FALSE(ReadQueryTrackResult(c.body, t) && ReadReplayReply(c.body, r));
  }
}

// A reply declaring as many records as it has bytes must not reserve a record per byte: the
// history replies are read on the user-interface thread, where 128 MiB of reply would reserve
// tens of GB. The damaged bodies below declare `filler` records and then hold unreadable bytes.
TEST(HistoryRecords, ADeclaredCountReservesOnlyWhatTheBytesCanHold) {
  constexpr uint32_t kFiller = 1u << 16;
  const std::string filler(kFiller, '\xc1');  // a byte no MessagePack value uses
  const std::string paged = vt::PackDeclaredListReply(true, kFiller, filler);
  const std::string ships = vt::PackDeclaredListReply(false, kFiller, filler);
  // The bytes of records held per byte of reply stay small whatever count the reply declares.
  const auto held = [](size_t capacity, size_t recordSize, size_t bodySize) {
    return double(capacity * recordSize) / double(bodySize);
  };
  constexpr double kMostHeldPerByte = 16;

  ReplayReply replay;
  EXPECT_FALSE(ReadReplayReply(paged, replay));
  EXPECT_LE(held(replay.records.capacity(), sizeof(ReplayRecord), paged.size()), kMostHeldPerByte);
  QueryShipsResult statics;
  EXPECT_FALSE(ReadQueryShipsResult(ships, statics));
  EXPECT_LE(held(statics.records.capacity(), sizeof(ShipStaticRecord), ships.size()), kMostHeldPerByte);
  QueryTrackResult track;
  EXPECT_FALSE(ReadQueryTrackResult(paged, track));
  EXPECT_LE(held(track.points.capacity(), sizeof(HistoryPoint), paged.size()), kMostHeldPerByte);
  SStatResult stat;
  EXPECT_FALSE(ReadStatResult(paged, stat));
  EXPECT_LE(held(stat.items.capacity(), sizeof(StatItem), paged.size()), kMostHeldPerByte);
}

TEST(HistoryRecords, EveryTruncationOfAReplyFailsCleanly) {
  std::vector<ReplayRecord> records = {{"412000001", Sample(0)}, {"412000002", Sample(1)}};
  const std::string body = vt::PackReplayReply(0, 1, 2, records);
  for (size_t n = 0; n < body.size(); ++n) {
    ReplayReply r;
    EXPECT_FALSE(ReadReplayReply(body.substr(0, n), r)) << n;
  }
  // Flipped bytes never crash; many are refused.
  int refused = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    std::string damaged = body;
    damaged[i] = char(~damaged[i]);
    ReplayReply r;
    refused += !ReadReplayReply(damaged, r);
  }
  EXPECT_GT(refused, 0);
}

TEST(HistoryRecords, SkipsEveryValueKind) {
  const std::string all = Pack([](auto& pk) {
    pk.pack_array(12);
    pk.pack_nil();
    pk.pack_false();
    pk.pack_int64(-5000000000);
    pk.pack_uint64(5000000000);
    pk.pack_float(1.0f);
    pk.pack_double(2.0);
    pk.pack(std::string(300, 'x'));
    pk.pack_bin(2);
    pk.pack_bin_body("ab", 2);
    pk.pack_map(1);
    pk.pack_int8(1);
    pk.pack_array(1);
    pk.pack_int8(2);
    pk.pack_ext(3, 1);
    pk.pack_ext_body("abc", 3);
    pk.pack_array(0);
    pk.pack_uint8(9);
  });
  MsgReader in(all.data(), all.size());
  EXPECT_TRUE(in.Skip());
  EXPECT_TRUE(in.AtEnd());
}

TEST(HistoryRequests, Bodies) {
  vt::PackedValue v;
  const std::string track = PackTrackRequest(7, 100, 200);
  EXPECT_EQ(track, std::string("\x93\xa1" "7" "\xcb\x40\x59\0\0\0\0\0\0\xcb\x40\x69\0\0\0\0\0\0", 21));
  ASSERT_TRUE(vt::UnpackForTest(track, &v));
  ASSERT_EQ(v.items.size(), 3u);
  EXPECT_EQ(v.items[0].text, "7");
  EXPECT_EQ(v.items[1].number, 100.0);
  EXPECT_EQ(v.items[2].number, 200.0);

  ASSERT_TRUE(vt::UnpackForTest(PackStatRequest(2, {121.1, 31.2, 121.5, 31.2, 121.3, 31.6}, 100, 200), &v));
  ASSERT_EQ(v.items.size(), 4u);
  EXPECT_EQ(v.items[0].number, 2);
  EXPECT_EQ(PackStatRequest(2, {}, 0, 0)[1], '\x02');  // the kind as a positive fixint
  ASSERT_EQ(v.items[1].items.size(), 6u);
  EXPECT_EQ(v.items[1].items[5].number, 31.6);

  const std::string replay = PackReplayRequest(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(replay.size(), 1u + 6 * 9);  // six float64 values
  ASSERT_TRUE(vt::UnpackForTest(PackShipsRequest({"1", "22"}), &v));
  ASSERT_EQ(v.items.size(), 1u);
  EXPECT_EQ(v.items[0].items[1].text, "22");
}

}  // namespace
}  // namespace Vantir
