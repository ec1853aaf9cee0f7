// Reading the tile server's ship block: one MessagePack value [version, [ship, ...]].
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include <msgpack.hpp>

#include "ais/ship_cache_db.h"
#include "net/msgpack_text.h"

namespace Vantir {
namespace {

// Deepest nesting a block has: the block array, its ship list, one ship.
constexpr size_t kBlockDepth = 3;

bool ReadInteger(const msgpack::object& o, int64_t lo, int64_t hi, int64_t& out) {
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    if (o.via.u64 > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(o.via.u64);
  } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    out = o.via.i64;
  } else {
    return false;
  }
  return out >= lo && out <= hi;
}

template <typename T>
bool ReadField(const msgpack::object& o, T& out) {
  int64_t v = 0;
  if (!ReadInteger(o, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) return false;
  out = static_cast<T>(v);
  return true;
}

// Fields beyond the array's size keep their zero or empty value.
bool ReadCachedShip(const msgpack::object& o, CachedShip& ship) {
  if (o.type != msgpack::type::ARRAY) return false;
  const uint32_t n = o.via.array.size;
  const msgpack::object* f = o.via.array.ptr;
  if (n > 11) return false;
  bool ok = true;
  if (n > 0) ok = ok && ReadField(f[0], ship.id);
  if (n > 1) ok = ok && ReadField(f[1], ship.mmsi);
  if (n > 2) ok = ok && ReadField(f[2], ship.length);
  if (n > 3) ok = ok && ReadField(f[3], ship.width);
  if (n > 4) ok = ok && ReadField(f[4], ship.left);
  if (n > 5) ok = ok && ReadField(f[5], ship.trail);
  if (n > 6) ok = ok && ReadMsgpackText(f[6], ship.name);
  if (n > 7) ok = ok && ReadMsgpackText(f[7], ship.call_sign);
  if (n > 8) ok = ok && ReadField(f[8], ship.imo_no);
  if (n > 9) ok = ok && ReadField(f[9], ship.ship_type);
  if (n > 10) ok = ok && ReadField(f[10], ship.source);
  return ok;
}

bool ReadBlockObject(const msgpack::object& o, ShipBlock& block) {
  if (o.type != msgpack::type::ARRAY || o.via.array.size < 1 || o.via.array.size > 2) return false;
  ShipBlock read;
  if (!ReadField(o.via.array.ptr[0], read.version)) return false;
  if (o.via.array.size == 2) {
    const msgpack::object& list = o.via.array.ptr[1];
    if (list.type != msgpack::type::ARRAY) return false;
    read.ships.resize(list.via.array.size);
    for (uint32_t i = 0; i < list.via.array.size; ++i) {
      if (!ReadCachedShip(list.via.array.ptr[i], read.ships[i])) return false;
    }
  }
  block = std::move(read);
  return true;
}

}  // namespace

bool ReadShipBlock(const uint8_t* data, size_t size, ShipBlock& block) {
  if (!data || size == 0) return false;
  // Every element takes at least one byte, so no declared count or length may exceed the input;
  // the unpacker then never allocates for more than the data can back.
  const msgpack::unpack_limit limit(size, size, size, size, size, kBlockDepth);
  try {
    size_t offset = 0;
    msgpack::object_handle handle =
        msgpack::unpack(reinterpret_cast<const char*>(data), size, offset, nullptr, nullptr, limit);
    if (offset != size) return false;
    return ReadBlockObject(handle.get(), block);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Vantir
