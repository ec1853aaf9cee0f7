// Reading and packing the history service's MessagePack records.
#include "services/history_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/msgpack_reader.h"
#include "services/msgpack_writer.h"

namespace Vantir {

namespace {

template <class T>
bool ReadSigned(MsgReader& in, T* out) {
  int64_t v = 0;
  if (!in.ReadInt(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v)) return false;
  *out = T(v);
  return true;
}

template <class T>
bool ReadUnsigned(MsgReader& in, T* out) {
  uint64_t v = 0;
  if (!in.ReadUInt(std::numeric_limits<T>::max(), &v)) return false;
  *out = T(v);
  return true;
}

// Reads the fields of one record array: `field(i)` reads element i of the first `fields`
// elements; the elements after those are skipped. An array of fewer than `required` elements is
// refused: the replies themselves may stop short (a page without its list), but an item of a list
// is kept only with every field its kind needs, so that a reply never grows by more than a few
// bytes of records per byte of body however little each item holds.
template <class F>
bool ReadRecord(MsgReader& in, uint32_t fields, uint32_t required, F&& field) {
  uint32_t n = 0;
  if (!in.ReadArray(&n) || n < required) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const bool ok = i < fields ? field(i) : in.Skip();
    if (!ok) return false;
  }
  return true;
}

// What each item of a list must hold: a point every field up to its time; a replay record its id
// and point; a static record every field that is applied to a ship (the last byte is not); a
// statistics item its id and both values.
constexpr uint32_t kPointFields = 10;
constexpr uint32_t kReplayRecordFields = 2;
constexpr uint32_t kShipStaticFields = 19;
constexpr uint32_t kShipStaticRequired = 18;
constexpr uint32_t kStatItemFields = 3;

// The fewest bytes of each item: its array header (three bytes from 16 elements on) and every
// required field at its shortest encoding (a one-byte integer or number, an empty text), a point
// inside counted whole. A list declaring more items than its remaining bytes can hold is damaged,
// and an item of this size is what the memory held per byte of reply is measured against.
constexpr size_t kMinPointBytes = 1 + kPointFields;
constexpr size_t kMinReplayRecordBytes = 1 + (kReplayRecordFields - 1) + kMinPointBytes;
constexpr size_t kMinShipStaticBytes = 3 + (kShipStaticRequired - 1) + kMinPointBytes;
constexpr size_t kMinStatItemBytes = 1 + kStatItemFields;

template <class T, class F>
bool ReadList(MsgReader& in, std::vector<T>& out, size_t minRecordBytes, F&& readOne, size_t mostItems = SIZE_MAX) {
  uint32_t n = 0;
  if (!in.ReadArray(&n)) return false;
  out.clear();
  if (n > in.Remaining() / minRecordBytes || n > mostItems) return false;
  out.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    out.emplace_back();
    if (!readOne(in, out.back())) return false;
  }
  return true;
}

// The shape shared by the track reply and the statistics page: [code, time1, time2, items].
template <class Result, class Item, class F>
bool ReadPagedResult(const std::string& body, Result& out, std::vector<Item>& items, size_t minItemBytes,
                     F&& readItem) {
  MsgReader in(body.data(), body.size());
  return ReadRecord(in, 4, 0, [&](uint32_t i) {
    switch (i) {
      case 0: return ReadSigned(in, &out.code);
      case 1: return in.ReadNumber(&out.time1);
      case 2: return in.ReadNumber(&out.time2);
      default: return ReadList(in, items, minItemBytes, readItem);
    }
  });
}

}  // namespace

int64_t TruncateSeconds(double seconds) {
  if (!(std::fabs(seconds) < kLargestSeconds)) return 0;
  return int64_t(seconds);
}

bool ReadHistoryPoint(MsgReader& in, HistoryPoint& p) {
  return ReadRecord(in, kPointFields, kPointFields, [&](uint32_t i) {
    switch (i) {
      case 0: return ReadSigned(in, &p.lon);
      case 1: return ReadSigned(in, &p.lat);
      case 2: return ReadUnsigned(in, &p.sog);
      case 3: return ReadUnsigned(in, &p.cog);
      case 4: return ReadUnsigned(in, &p.hdg);
      case 5: return ReadSigned(in, &p.rot);
      case 6: return ReadUnsigned(in, &p.accuracy);
      case 7: return ReadUnsigned(in, &p.navi_stat);
      case 8: return ReadUnsigned(in, &p.flag3);
      default: return in.ReadNumber(&p.time);
    }
  });
}

bool ReadReplayRecords(MsgReader& in, std::vector<ReplayRecord>& out) {
  return ReadList(in, out, kMinReplayRecordBytes, [](MsgReader& r, ReplayRecord& rec) {
    return ReadRecord(r, kReplayRecordFields, kReplayRecordFields,
                      [&](uint32_t i) { return i == 0 ? r.ReadText(&rec.id) : ReadHistoryPoint(r, rec.point); });
  });
}

bool ReadShipStaticRecord(MsgReader& in, ShipStaticRecord& s) {
  return ReadRecord(in, kShipStaticFields, kShipStaticRequired, [&](uint32_t i) {
    switch (i) {
      case 0: return in.ReadText(&s.id);
      case 1: return ReadHistoryPoint(in, s.point);
      case 2: return in.ReadNumber(&s.time);
      case 3: return ReadUnsigned(in, &s.length);
      case 4: return ReadUnsigned(in, &s.width);
      case 5: return ReadUnsigned(in, &s.left);
      case 6: return ReadUnsigned(in, &s.trail);
      case 7: return in.ReadText(&s.imo);
      case 8: return in.ReadText(&s.callSign);
      case 9: return in.ReadText(&s.name);
      case 10: return ReadUnsigned(in, &s.type);
      case 11: return ReadUnsigned(in, &s.epfd);
      case 12: case 13: case 14: case 15: return ReadUnsigned(in, &s.eta[i - 12]);
      case 16: return ReadUnsigned(in, &s.draught);
      case 17: return in.ReadText(&s.destination);
      default: return ReadUnsigned(in, &s.last);
    }
  });
}

bool ReadReplayReply(const std::string& body, ReplayReply& out) {
  MsgReader in(body.data(), body.size());
  return ReadRecord(in, 4, 0, [&](uint32_t i) {
    switch (i) {
      case 0: return ReadSigned(in, &out.code);
      case 1: return in.ReadNumber(&out.time1);
      case 2: return in.ReadNumber(&out.time2);
      default: return ReadReplayRecords(in, out.records);
    }
  });
}

bool ReadQueryShipsResult(const std::string& body, QueryShipsResult& out, size_t mostRecords) {
  MsgReader in(body.data(), body.size());
  return ReadRecord(in, 2, 0, [&](uint32_t i) {
    return i == 0 ? ReadSigned(in, &out.code)
                  : ReadList(in, out.records, kMinShipStaticBytes, ReadShipStaticRecord, mostRecords);
  });
}

bool ReadQueryTrackResult(const std::string& body, QueryTrackResult& out) {
  return ReadPagedResult(body, out, out.points, kMinPointBytes, ReadHistoryPoint);
}

bool ReadStatResult(const std::string& body, SStatResult& out) {
  return ReadPagedResult(body, out, out.items, kMinStatItemBytes, [](MsgReader& in, StatItem& item) {
    return ReadRecord(in, kStatItemFields, kStatItemFields, [&](uint32_t i) {
      switch (i) {
        case 0: return in.ReadText(&item.id);
        case 1: return in.ReadNumber(&item.value1);
        default: return in.ReadNumber(&item.value2);
      }
    });
  });
}

// The largest real records: integers at the width of their field (a longitude of five bytes), the
// time a float64, an id the ten digits of an MMSI, the static texts at their AIS lengths (call sign
// 7 characters, name and destination 20, each character up to three bytes of UTF-8) and the IMO
// number ten digits.
constexpr uint64_t kLargestPointBytes = 1 + 5 + 5 + 3 + 3 + 3 + 3 + 2 + 2 + 2 + 9;
constexpr uint64_t kLargestIdBytes = 1 + 10;
constexpr uint64_t kLargestReplayRecordBytes = 1 + kLargestIdBytes + kLargestPointBytes;
constexpr uint64_t kLargestShipStaticBytes = 3 + kLargestIdBytes + kLargestPointBytes + 9 + 4 * 3 + kLargestIdBytes +
                                             (1 + 7) + (2 + 60) + 2 + 2 + 4 * 2 + 3 + (2 + 60) + 2;
constexpr uint64_t kLargestStatItemBytes = 1 + kLargestIdBytes + 9 + 9;
// A reply's own array with its code and two times, and its list's header.
constexpr uint64_t kReplyHeadBytes = 1 + 5 + 9 + 9 + 5;

// A "/replay" block is at most 640 seconds of history (ten seconds a step at the highest speed);
// 500 records a second is a region in which 5,000 ships each report every ten seconds.
constexpr uint64_t kMostReplayRecords = 640 * 500;
// A ship reports its position at most every two seconds, and a track reply covers at most a week
// of them: a longer period is asked for whole only of a ship that reports more rarely.
constexpr double kShortestReportSeconds = 2;
constexpr double kMostTrackPoints = 7 * 86400 / kShortestReportSeconds;
// "/ships" is asked for the ships of one replay block, and a statistics page lists the ships of
// one area once each: neither holds more than the 100,000 ships the program follows.
constexpr uint64_t kMostShips = 100000;

uint64_t ReplayReplyLimit() { return kReplyHeadBytes + kMostReplayRecords * kLargestReplayRecordBytes; }

// A record of each ship asked for.
uint64_t ShipsReplyLimit(size_t idsAsked) {
  return kReplyHeadBytes + std::min<uint64_t>(idsAsked, kMostShips) * kLargestShipStaticBytes;
}

uint64_t TrackReplyLimit(double start, double end) {
  const double seconds = end - start;
  const double points =
      seconds >= 0 ? std::min(std::floor(seconds / kShortestReportSeconds) + 1, kMostTrackPoints) : 1;
  return kReplyHeadBytes + uint64_t(points) * kLargestPointBytes;
}

uint64_t StatReplyLimit() { return kReplyHeadBytes + kMostShips * kLargestStatItemBytes; }

std::string PackReplayRequest(double minLon, double minLat, double maxLon, double maxLat, double start, double end) {
  MsgWriter w;
  w.Array(6);
  for (double v : {minLon, minLat, maxLon, maxLat, start, end}) w.Float64(v);
  return w.Bytes();
}

std::string PackShipsRequest(const std::vector<std::string>& ids) {
  MsgWriter w;
  w.Array(1);
  w.Array(uint32_t(ids.size()));
  for (const std::string& id : ids) w.Text(id);
  return w.Bytes();
}

std::string PackTrackRequest(int32_t shipId, double start, double end) {
  MsgWriter w;
  w.Array(3);
  w.Text(std::to_string(shipId));
  w.Float64(start);
  w.Float64(end);
  return w.Bytes();
}

std::string PackStatRequest(int32_t kind, const std::vector<double>& area, double start, double end) {
  MsgWriter w;
  w.Array(4);
  w.Int(kind);
  w.Array(uint32_t(area.size()));
  for (double v : area) w.Float64(v);
  w.Float64(start);
  w.Float64(end);
  return w.Bytes();
}

}  // namespace Vantir
