// The followed ships and their MessagePack form under "ShipFocus".
#include "panels/followed_ships_store.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include <msgpack.hpp>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "net/msgpack_text.h"

namespace Vantir {

namespace {

// The list, its pairs and their values.
constexpr size_t kShipFocusDepth = 3;
// Room the packer starts with; a long list grows it.
constexpr size_t kInitialPackBytes = 8192;

// MessagePack marks integers as positive or negative, and each kind is checked against the
// matching int32_t bound before the cast. 2147483648 is therefore refused instead of wrapping to a
// negative MMSI. On false, `mmsi` keeps its old value.
bool ReadMmsi(const msgpack::object& o, int32_t& mmsi) {
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    mmsi = static_cast<int32_t>(o.via.u64);
    return true;
  }
  if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    if (o.via.i64 < std::numeric_limits<int32_t>::min()) return false;
    mmsi = static_cast<int32_t>(o.via.i64);
    return true;
  }
  return false;
}

// Decodes into a local vector that is moved out after the last pair has passed. One bad pair
// rejects the whole list and leaves the caller's vector as it was.
bool ReadList(const msgpack::object& list, std::vector<TargetShip>& ships) {
  if (list.type != msgpack::type::ARRAY) return false;
  std::vector<TargetShip> read(list.via.array.size);
  for (uint32_t i = 0; i < list.via.array.size; ++i) {
    const msgpack::object& pair = list.via.array.ptr[i];
    if (pair.type != msgpack::type::ARRAY || pair.via.array.size != 2) return false;
    if (!ReadMmsi(pair.via.array.ptr[0], read[i].Mmsi)) return false;
    if (!ReadMsgpackText(pair.via.array.ptr[1], read[i].Name)) return false;
  }
  ships = std::move(read);
  return true;
}

// The result of UnpackShipFocus can be ignored here: on failure it leaves `ships` empty, which is
// the wanted start.
std::vector<TargetShip> LoadFromConfig() {
  std::vector<TargetShip> ships;
  const std::vector<uint8_t>& stored = GetAppConfig().followedShips;
  UnpackShipFocus(stored.data(), stored.size(), ships);
  return ships;
}

}  // namespace

// The function-local static runs LoadFromConfig once, on the first call. Later calls return the
// same live vector, so edits made through the reference are what IsFollowed and SaveShipFocus see.
std::vector<TargetShip>& FollowedShips() {
  static std::vector<TargetShip> ships = LoadFromConfig();
  return ships;
}

bool IsFollowed(int32_t mmsi) {
  const std::vector<TargetShip>& ships = FollowedShips();
  return std::any_of(ships.begin(), ships.end(), [mmsi](const TargetShip& s) { return s.Mmsi == mmsi; });
}

std::vector<uint8_t> PackShipFocus(const std::vector<TargetShip>& ships) {
  msgpack::sbuffer buffer(kInitialPackBytes);
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(static_cast<uint32_t>(ships.size()));
  for (const TargetShip& ship : ships) {
    pk.pack_array(2);
    // The unsigned packer picks the shortest encoding: 412000000 takes five bytes, a marker and
    // four value bytes. A negative value needs the signed packer to keep its sign.
    if (ship.Mmsi >= 0) {
      pk.pack_uint32(static_cast<uint32_t>(ship.Mmsi));
    } else {
      pk.pack_int32(ship.Mmsi);
    }
    // The length counts bytes, not characters, and must equal that of the body that follows, or a
    // reader would lose its place.
    pk.pack_str(static_cast<uint32_t>(ship.Name.size()));
    pk.pack_str_body(ship.Name.data(), static_cast<uint32_t>(ship.Name.size()));
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
  return std::vector<uint8_t>(bytes, bytes + buffer.size());
}

bool UnpackShipFocus(const uint8_t* data, size_t size, std::vector<TargetShip>& ships) {
  if (!data || size == 0) return false;
  // Every element takes at least one byte, so no count or length may exceed the input.
  const msgpack::unpack_limit limit(size, size, size, size, size, kShipFocusDepth);
  // Truncated input or a broken limit makes unpack throw; the catch turns that into false.
  try {
    size_t offset = 0;
    msgpack::object_handle handle =
        msgpack::unpack(reinterpret_cast<const char*>(data), size, offset, nullptr, nullptr, limit);
    // unpack stops after the first complete object and leaves its end in `offset`, so bytes after
    // the array make the input invalid.
    if (offset != size) return false;
    // The decoded objects live in the handle's zone, so ReadList must copy what it needs before
    // `handle` goes out of scope.
    return ReadList(handle.get(), ships);
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveShipFocus() {
  SqliteBase& db = GetConfigDb();
  if (!db.IsOpen()) return false;
  const std::vector<uint8_t> bytes = PackShipFocus(FollowedShips());
  return db.SetConfigBlob(ConfigKey::kShipFocus, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace Vantir
