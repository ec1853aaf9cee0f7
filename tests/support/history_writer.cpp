// Packing history replies with msgpack-c, and decoding requests for checks.
#include "tests/support/history_writer.h"

#include <msgpack.hpp>

namespace Vantir::Test {

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// Packs a point as the nested array that replay, ship and track records share. The order of the
// calls is the format, and their number must match the declared ten: the packer writes the count
// as given, so with one call too few a reader would take the next value of the reply as part of
// the point.
void PackPoint(Packer& pk, const HistoryPoint& p) {
  pk.pack_array(10);
  pk.pack_int32(p.lon);
  pk.pack_int32(p.lat);
  pk.pack_uint16(p.sog);
  pk.pack_uint16(p.cog);
  pk.pack_uint16(p.hdg);
  pk.pack_int16(p.rot);
  pk.pack_uint8(p.accuracy);
  pk.pack_uint8(p.navi_stat);
  pk.pack_uint8(p.flag3);
  pk.pack_double(p.time);
}

// Built from pointer and size, because packed data may contain zero bytes.
std::string Bytes(const msgpack::sbuffer& b) { return std::string(b.data(), b.size()); }

// Copies a decoded value into the test's tree, recursing into arrays. Kinds without a case, such
// as nil, booleans and maps, keep the defaults: number 0 and neither flag set. Integers beyond
// 2^53 may be rounded, since numbers are held as doubles.
void Convert(const msgpack::object& o, PackedValue* out) {
  switch (o.type) {
    case msgpack::type::STR:
      out->isText = true;
      out->text.assign(o.via.str.ptr, o.via.str.size);
      break;
    case msgpack::type::ARRAY:
      out->isArray = true;
      for (uint32_t i = 0; i < o.via.array.size; ++i) {
        out->items.emplace_back();
        // The pointer to the new element stays valid during the recursion, which grows only that
        // element's own list.
        Convert(o.via.array.ptr[i], &out->items.back());
      }
      break;
    case msgpack::type::POSITIVE_INTEGER: out->number = double(o.via.u64); break;
    case msgpack::type::NEGATIVE_INTEGER: out->number = double(o.via.i64); break;
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: out->number = o.via.f64; break;
    default: break;
  }
}

}  // namespace

std::string PackReplayReply(int32_t code, double t1, double t2, const std::vector<ReplayRecord>& records) {
  msgpack::sbuffer b;
  Packer pk(b);
  pk.pack_array(4);
  pk.pack_int32(code);
  pk.pack_double(t1);
  pk.pack_double(t2);
  pk.pack_array(uint32_t(records.size()));
  for (const ReplayRecord& r : records) {
    pk.pack_array(2);
    pk.pack(r.id);
    PackPoint(pk, r.point);
  }
  return Bytes(b);
}

// Declares a count without checking it against `rest`. Unpaged, with 3 declared and an empty
// `rest`, the result is the bytes 92 00 93: an array of two, code 0, and an array of three that
// ends at once.
std::string PackDeclaredListReply(bool paged, uint32_t declared, const std::string& rest) {
  msgpack::sbuffer b;
  Packer pk(b);
  pk.pack_array(paged ? 4 : 2);
  pk.pack_int32(0);
  if (paged) {
    pk.pack_double(0);
    pk.pack_double(0);
  }
  pk.pack_array(declared);
  return Bytes(b) + rest;
}

std::string PackShipsReply(int32_t code, const std::vector<ShipStaticRecord>& records) {
  msgpack::sbuffer b;
  Packer pk(b);
  pk.pack_array(2);
  pk.pack_int32(code);
  pk.pack_array(uint32_t(records.size()));
  for (const ShipStaticRecord& s : records) {
    // The fields besides eta make 15 elements, the point counting as one, so eta must supply
    // exactly four to reach 19.
    pk.pack_array(19);
    pk.pack(s.id);
    PackPoint(pk, s.point);
    pk.pack_double(s.time);
    for (uint16_t v : {s.length, s.width, s.left, s.trail}) pk.pack_uint16(v);
    pk.pack(s.imo);
    pk.pack(s.callSign);
    pk.pack(s.name);
    pk.pack_uint8(s.type);
    pk.pack_uint8(s.epfd);
    for (uint8_t v : s.eta) pk.pack_uint8(v);
    pk.pack_uint16(s.draught);
    pk.pack(s.destination);
    pk.pack_uint8(s.last);
  }
  return Bytes(b);
}

std::string PackTrackReply(int32_t code, double t1, double t2, const std::vector<HistoryPoint>& points) {
  msgpack::sbuffer b;
  Packer pk(b);
  pk.pack_array(4);
  pk.pack_int32(code);
  pk.pack_double(t1);
  pk.pack_double(t2);
  pk.pack_array(uint32_t(points.size()));
  for (const HistoryPoint& p : points) PackPoint(pk, p);
  return Bytes(b);
}

std::string PackStatReply(int32_t code, double t1, double t2, const std::vector<StatItem>& items) {
  msgpack::sbuffer b;
  Packer pk(b);
  pk.pack_array(4);
  pk.pack_int32(code);
  pk.pack_double(t1);
  pk.pack_double(t2);
  pk.pack_array(uint32_t(items.size()));
  for (const StatItem& item : items) {
    pk.pack_array(3);
    pk.pack(item.id);
    pk.pack_double(item.value1);
    pk.pack_double(item.value2);
  }
  return Bytes(b);
}

std::vector<ReplayRecord> MakeFleetRecords(int ships, int64_t start, int64_t end) {
  std::vector<ReplayRecord> out;
  // Both ends of the time range count: 2 ships over [10, 12] give 2 * 3 = 6 records.
  out.reserve(size_t(ships) * size_t(end - start + 1));
  // Time is the outer loop, so the records come out in time order, with the whole fleet at one
  // second before the next.
  for (int64_t t = start; t <= end; ++t) {
    for (int i = 0; i < ships; ++i) {
      ReplayRecord r;
      r.id = std::to_string(412000000 + i);
      // Ships stand in rows of 100. Ship 250 at t = 12345 gets longitude 121000000 + 50 * 10000 +
      // 2345 * 10 = 121523450 and latitude 31000000 + 2 * 10000 = 31020000. The eastward offset
      // starts again from 0 every 10000 seconds.
      r.point.lon = 121000000 + (i % 100) * 10000 + int32_t(t % 10000) * 10;
      r.point.lat = 31000000 + (i / 100) * 10000;
      r.point.sog = 5000;
      r.point.cog = 9000;
      r.point.hdg = 9000;
      r.point.time = double(t);
      out.push_back(r);
    }
  }
  return out;
}

bool UnpackForTest(const std::string& bytes, PackedValue* out) {
  try {
    // No container or string can hold more elements or bytes than the input has bytes: a count
    // beyond that is damage, refused before anything is allocated for it.
    const size_t n = bytes.size();
    // The last value limits nesting to 32 levels, which also bounds the recursion of Convert.
    const msgpack::unpack_limit limit(n, n, n, n, n, 32);
    // Damaged input throws here, before *out is reset, so the caller's value is then left as it
    // was. The handle owns the decoded objects; Convert copies the text, so the result outlives
    // it.
    msgpack::object_handle h = msgpack::unpack(bytes.data(), n, nullptr, nullptr, limit);
    *out = PackedValue();
    if (!bytes.empty()) out->firstByte = uint8_t(bytes[0]);
    Convert(h.get(), out);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Vantir::Test
