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

// The smallest items of each list: every field a one-byte value, every text `text`.
std::string Point(int fields = 10) { return std::string(1, char(0x90 + fields)) + std::string(size_t(fields), '\0'); }

// The first `fields` of the 19 fields of a static record, with the given id and destination.
std::string StaticRecord(size_t fields, const std::string& id = "", const std::string& destination = "") {
  const auto text = [](const std::string& t) { return std::string(1, char(0xA0 + t.size())) + t; };
  const std::string zero(1, '\0');
  const std::string all[19] = {text(id), Point(), zero, zero,     zero, zero, zero, text(""),          text(""), text(""),
                               zero,     zero,    zero, zero,     zero, zero, zero, text(destination), zero};
  std::string out = {'\xdc', '\0', char(fields)};
  for (size_t i = 0; i < fields; ++i) out += all[i];
  return out;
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

TEST(HistoryRecords, ShortRepliesExtraElementsAndNumberForms) {
  // [code, t1, t2] without the list; extra elements after a record.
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
    pk.pack_array(1);
    pk.pack_array(12);  // a long point: two extra elements of any type
    for (int i = 0; i < 9; ++i) pk.pack_uint8(1);
    pk.pack_uint32(1700000000);  // integer time
    pk.pack(std::string("extra"));
    pk.pack_map(1);
    pk.pack_nil();
    pk.pack_true();
  });
  ASSERT_TRUE(ReadQueryTrackResult(longPoint, track));
  ASSERT_EQ(track.points.size(), 1u);
  EXPECT_EQ(track.points[0].sog, 1);
  EXPECT_EQ(track.points[0].time, 1700000000);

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
    pk.pack_array(10);
    for (int i = 0; i < 10; ++i) pk.pack_uint8(0);
  });
  ReplayReply replay;
  ASSERT_TRUE(ReadReplayReply(binId, replay));
  EXPECT_EQ(replay.records[0].id, "412");

  // A static record may leave out its last byte, which no ship takes.
  QueryShipsResult statics;
  ASSERT_TRUE(ReadQueryShipsResult(std::string("\x92\x00\x91", 3) + StaticRecord(18, "412", "PORT"), statics));
  ASSERT_EQ(statics.records.size(), 1u);
  EXPECT_EQ(statics.records[0].id, "412");
  EXPECT_EQ(statics.records[0].destination, "PORT");
}

bool ReadsTrack(const std::string& body) {
  QueryTrackResult r;
  return ReadQueryTrackResult(body, r);
}
bool ReadsReplay(const std::string& body) {
  ReplayReply r;
  return ReadReplayReply(body, r);
}
bool ReadsShips(const std::string& body) {
  QueryShipsResult r;
  return ReadQueryShipsResult(body, r);
}
bool ReadsStat(const std::string& body) {
  SStatResult r;
  return ReadStatResult(body, r);
}

TEST(HistoryRecords, WrongTypesRangesAndShortItemsMakeTheReplyUnreadable) {
  struct Case {
    const char* name;
    std::string body;
    bool (*reads)(const std::string&);  // the reader that must refuse it; null: every reader
  };
  // A track of one point whose field `field` holds `value`, the other fields 0.
  const auto track = [](int field, const std::string& value) {
    std::string point = Point();
    point.replace(size_t(field) + 1, 1, value);
    return vt::PackDeclaredListReply(true, 1, point);
  };
  const std::string ships("\x92\x00\x91", 3);
  const Case cases[] = {
      {"not an array", Pack([](auto& pk) { pk.pack_int32(5); }), nullptr},
      {"code as text", Pack([](auto& pk) { pk.pack_array(1); pk.pack(std::string("0")); }), nullptr},
      {"code beyond int32", Pack([](auto& pk) { pk.pack_array(1); pk.pack_int64(int64_t(1) << 40); }), nullptr},
      {"time as text", Pack([](auto& pk) { pk.pack_array(2); pk.pack_int32(0); pk.pack(std::string("t")); }), nullptr},
      {"sog 65536", track(2, std::string("\xce\x00\x01\x00\x00", 5)), ReadsTrack},
      {"sog negative", track(2, "\xff"), ReadsTrack},
      {"lon beyond int32", track(0, std::string("\xcf\x00\x00\x00\x02\x00\x00\x00\x00", 9)), ReadsTrack},
      {"rot 32768", track(5, std::string("\xcd\x80\x00", 3)), ReadsTrack},
      {"flag 256", track(8, std::string("\xcd\x01\x00", 3)), ReadsTrack},
      {"lat as float", track(1, std::string("\xcb\x40\x3f\x33\x33\x33\x33\x33\x33", 9)), ReadsTrack},
      {"time as text in a point", track(9, "\xa1t"), ReadsTrack},
      {"point not an array", vt::PackDeclaredListReply(true, 1, std::string(1, '\0')), ReadsTrack},
      {"point without its time", vt::PackDeclaredListReply(true, 1, Point(9)), ReadsTrack},
      {"empty point", vt::PackDeclaredListReply(true, 1, Point(0)), ReadsTrack},
      {"replay record without its point", vt::PackDeclaredListReply(true, 1, "\x91\xa1" "1"), ReadsReplay},
      {"replay record with a short point", vt::PackDeclaredListReply(true, 1, "\x92\xa1" "1" + Point(3)), ReadsReplay},
      {"statistics item without its second value", vt::PackDeclaredListReply(true, 1, std::string("\x92\xa1" "1\x00", 4)), ReadsStat},
      {"static record without its destination", ships + StaticRecord(17, "1"), ReadsShips},
      {"static record of its id alone", ships + StaticRecord(1, "1"), ReadsShips},
      {"count beyond the bytes", std::string("\x94\x00\x00\x00\xdd\xff\xff\xff\xff", 9), nullptr},
      {"text beyond the bytes", std::string("\x94\x00\x00\x00\x91\x92\xdb\x7f\xff\xff\xff", 11), nullptr},
      {"reserved byte", std::string("\x94\x00\x00\x00\x91\x93\xa1\x31\x90\xc1", 10), nullptr},
      {"deep nesting", std::string(4, '\x94') + std::string(400, '\x91'), nullptr},
      {"empty", std::string(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reads) {
      EXPECT_FALSE(c.reads(c.body));
    } else {
      for (auto reads : {ReadsTrack, ReadsReplay, ReadsShips, ReadsStat}) EXPECT_FALSE(reads(c.body));
    }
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

// The bytes of items a list holds (its capacity, so what it reserved on the way to a refusal
// too) per byte of the reply it was read from. The items below hold no text beyond the small
// string's own room.
template <class T>
double HeldPerByte(const std::vector<T>& items, const std::string& body) {
  return double(items.capacity() * sizeof(T)) / double(body.size());
}

// About 100 KB of list items that hold almost nothing, and of the smallest items that carry every
// field their kind needs. The first are refused; the second are read, and what they become stays
// within a few bytes per byte of reply. (An empty array for an item once read as a record of
// defaults: a "/ships" reply then held 224 bytes per byte of body.)
TEST(HistoryRecords, ItemsWithoutTheirFieldsAreRefusedAndCompleteOnesCostAFewBytesEach) {
  constexpr size_t kReplyBytes = 100000;
  constexpr double kMostHeldPerByte = 12;  // a statistics item: 48 bytes from 4
  struct Case {
    const char* name;
    bool paged;
    std::string hollow;    // an item the reader must refuse
    std::string smallest;  // the smallest item it keeps
    // Reads the body; `held` gets the bytes held per byte of body.
    bool (*read)(const std::string& body, double* held);
  };
  const Case cases[] = {
      {"replay records", true, "\x90", "\x92\xa0" + Point(),
       [](const std::string& body, double* held) {
         ReplayReply r;
         const bool ok = ReadReplayReply(body, r);
         *held = HeldPerByte(r.records, body);
         return ok;
       }},
      {"replay records with empty points", true, "\x92\xa0\x90", "\x92\xa0" + Point(),
       [](const std::string& body, double* held) {
         ReplayReply r;
         const bool ok = ReadReplayReply(body, r);
         *held = HeldPerByte(r.records, body);
         return ok;
       }},
      {"static records", false, "\x90", StaticRecord(18),
       [](const std::string& body, double* held) {
         QueryShipsResult r;
         const bool ok = ReadQueryShipsResult(body, r);
         *held = HeldPerByte(r.records, body);
         return ok;
       }},
      {"static records of three fields", false, "\x93\xa0" + Point() + std::string(1, '\0'), StaticRecord(19),
       [](const std::string& body, double* held) {
         QueryShipsResult r;
         const bool ok = ReadQueryShipsResult(body, r);
         *held = HeldPerByte(r.records, body);
         return ok;
       }},
      {"track points", true, "\x90", Point(),
       [](const std::string& body, double* held) {
         QueryTrackResult r;
         const bool ok = ReadQueryTrackResult(body, r);
         *held = HeldPerByte(r.points, body);
         return ok;
       }},
      {"statistics items", true, "\x90", std::string("\x93\xa0\x00\x00", 4),
       [](const std::string& body, double* held) {
         SStatResult r;
         const bool ok = ReadStatResult(body, r);
         *held = HeldPerByte(r.items, body);
         return ok;
       }},
  };
  const auto repeated = [](const std::string& item, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += item;
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t hollowCount = kReplyBytes / c.hollow.size();
    const std::string hollow = vt::PackDeclaredListReply(c.paged, uint32_t(hollowCount), repeated(c.hollow, hollowCount));
    double held = 0;
    EXPECT_FALSE(c.read(hollow, &held));
    EXPECT_LE(held, kMostHeldPerByte);
    // The same items behind a count that the bytes of complete items could back: refused on the
    // first item, after reserving no more than complete items would take.
    const size_t backedCount = kReplyBytes / c.smallest.size();
    const std::string backed =
        vt::PackDeclaredListReply(c.paged, uint32_t(backedCount), repeated(c.hollow, kReplyBytes / c.hollow.size()));
    EXPECT_FALSE(c.read(backed, &held));
    EXPECT_LE(held, kMostHeldPerByte);

    const std::string smallest = vt::PackDeclaredListReply(c.paged, uint32_t(backedCount), repeated(c.smallest, backedCount));
    ASSERT_TRUE(c.read(smallest, &held));
    EXPECT_GT(held, 1);  // the items were kept
    EXPECT_LE(held, kMostHeldPerByte);
  }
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
