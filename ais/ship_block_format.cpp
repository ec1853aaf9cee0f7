// Reading the tile server's ship block: one MessagePack value [version, [ship, ...]].
//
// The block arrives over plain HTTP, so its counts are not trusted: the ship list is read ship by
// ship with the checked reader, a list that declares more ships than its bytes can hold is refused
// before anything is allocated for it, and one damaged ship refuses the whole block. A ship must
// reach its name and call sign, so that what the block becomes stays within a few times its bytes.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "ais/ship_cache_db.h"
#include "foundation/msgpack_reader.h"

namespace Vantir {
namespace {

// A ship row holds [id, mmsi, length, width, left, trail, name, call_sign, imo_no, ship_type,
// source]. The server may leave the last three out, but not what the cache is kept for: the record
// id (rows are matched on it), the MMSI, the name and the call sign (the cache is looked up by them),
// with the dimensions before them. A row that stops earlier is not a ship: rows of a byte or three
// would otherwise each become a ship of some ninety bytes and a database row.
constexpr uint32_t kShipFields = 11;
constexpr uint32_t kRequiredShipFields = 8;
// The smallest row: its array header and the required fields as one-byte integers and empty texts.
constexpr size_t kMinShipBytes = 1 + kRequiredShipFields;

template <typename T>
bool ReadField(MsgReader& in, T& out) {
  int64_t v = 0;
  if (!in.ReadInt(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &v)) return false;
  out = static_cast<T>(v);
  return true;
}

bool ReadShipField(MsgReader& in, uint32_t field, CachedShip& ship) {
  switch (field) {
    case 0: return ReadField(in, ship.id);
    case 1: return ReadField(in, ship.mmsi);
    case 2: return ReadField(in, ship.length);
    case 3: return ReadField(in, ship.width);
    case 4: return ReadField(in, ship.left);
    case 5: return ReadField(in, ship.trail);
    case 6: return in.ReadText(&ship.name);
    case 7: return in.ReadText(&ship.call_sign);
    case 8: return ReadField(in, ship.imo_no);
    case 9: return ReadField(in, ship.ship_type);
    default: return ReadField(in, ship.source);
  }
}

// Fields beyond the row's size keep their zero or empty value.
bool ReadCachedShip(MsgReader& in, CachedShip& ship) {
  uint32_t n = 0;
  if (!in.ReadArray(&n) || n < kRequiredShipFields || n > kShipFields) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!ReadShipField(in, i, ship)) return false;
  }
  return true;
}

bool ReadShipList(MsgReader& in, std::vector<CachedShip>& ships) {
  uint32_t count = 0;
  if (!in.ReadArray(&count) || count > in.Remaining() / kMinShipBytes) return false;
  // The count is backed by the bytes that follow, so room for it costs at most a few times them.
  ships.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ships.emplace_back();
    if (!ReadCachedShip(in, ships.back())) return false;
  }
  return true;
}

}  // namespace

bool ReadShipBlock(const uint8_t* data, size_t size, ShipBlock& block) {
  if (!data || size == 0) return false;
  MsgReader in(data, size);
  uint32_t n = 0;
  if (!in.ReadArray(&n) || n < 1 || n > 2) return false;
  ShipBlock read;
  if (!ReadField(in, read.version)) return false;
  if (n == 2 && !ReadShipList(in, read.ships)) return false;
  if (!in.AtEnd()) return false;
  block = std::move(read);
  return true;
}

}  // namespace Vantir
