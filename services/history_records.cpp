// Reading and packing the history service's MessagePack records.
#include "services/history_records.h"

#include <algorithm>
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
// elements; the elements after those are skipped.
template <class F>
bool ReadRecord(MsgReader& in, uint32_t fields, F&& field) {
  uint32_t n = 0;
  if (!in.ReadArray(&n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const bool ok = i < fields ? field(i) : in.Skip();
    if (!ok) return false;
  }
  return true;
}

// The fewest bytes a complete record takes: its array header and every field at its shortest
// encoding (a one-byte integer or number, an empty text). Shorter arrays are still read, but the
// list is reserved only for as many complete records as the bytes left can hold, so a declared
// count never reserves more than a few bytes of records per byte of reply.
constexpr size_t kMinPointBytes = 1 + 10;
constexpr size_t kMinReplayRecordBytes = 1 + 1 + kMinPointBytes;
constexpr size_t kMinShipStaticBytes = 1 + 1 + kMinPointBytes + 17;
constexpr size_t kMinStatItemBytes = 1 + 3;

template <class T, class F>
bool ReadList(MsgReader& in, std::vector<T>& out, size_t minRecordBytes, F&& readOne) {
  uint32_t n = 0;
  if (!in.ReadArray(&n)) return false;
  out.clear();
  out.reserve(std::min<size_t>(n, in.Remaining() / minRecordBytes));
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
  return ReadRecord(in, 4, [&](uint32_t i) {
    switch (i) {
      case 0: return ReadSigned(in, &out.code);
      case 1: return in.ReadNumber(&out.time1);
      case 2: return in.ReadNumber(&out.time2);
      default: return ReadList(in, items, minItemBytes, readItem);
    }
  });
}

}  // namespace

bool ReadHistoryPoint(MsgReader& in, HistoryPoint& p) {
  return ReadRecord(in, 10, [&](uint32_t i) {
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
    return ReadRecord(r, 2, [&](uint32_t i) { return i == 0 ? r.ReadText(&rec.id) : ReadHistoryPoint(r, rec.point); });
  });
}

bool ReadShipStaticRecord(MsgReader& in, ShipStaticRecord& s) {
  return ReadRecord(in, 19, [&](uint32_t i) {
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
  return ReadRecord(in, 4, [&](uint32_t i) {
    switch (i) {
      case 0: return ReadSigned(in, &out.code);
      case 1: return in.ReadNumber(&out.time1);
      case 2: return in.ReadNumber(&out.time2);
      default: return ReadReplayRecords(in, out.records);
    }
  });
}

bool ReadQueryShipsResult(const std::string& body, QueryShipsResult& out) {
  MsgReader in(body.data(), body.size());
  return ReadRecord(in, 2, [&](uint32_t i) {
    return i == 0 ? ReadSigned(in, &out.code) : ReadList(in, out.records, kMinShipStaticBytes, ReadShipStaticRecord);
  });
}

bool ReadQueryTrackResult(const std::string& body, QueryTrackResult& out) {
  return ReadPagedResult(body, out, out.points, kMinPointBytes, ReadHistoryPoint);
}

bool ReadStatResult(const std::string& body, SStatResult& out) {
  return ReadPagedResult(body, out, out.items, kMinStatItemBytes, [](MsgReader& in, StatItem& item) {
    return ReadRecord(in, 3, [&](uint32_t i) {
      switch (i) {
        case 0: return in.ReadText(&item.id);
        case 1: return in.ReadNumber(&item.value1);
        default: return in.ReadNumber(&item.value2);
      }
    });
  });
}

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
