// The local copy of the tile server's ship static data: the SQLite layer store "cacheDb/cache.db"
// with the layers `ships` (one row per ship record of the server) and `ver` (the version held of
// each server block), and the block format the server sends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chartdata/data_source.h"

namespace Vantir {

// One ship record of a block, in the server's field order.
struct CachedShip {
  int32_t id = 0;  // record id assigned by the server
  int32_t mmsi = 0;
  uint16_t length = 0;
  uint16_t width = 0;
  uint16_t left = 0;
  uint16_t trail = 0;
  std::string name;
  std::string call_sign;
  int32_t imo_no = 0;
  uint8_t ship_type = 0;
  uint8_t source = 0;
};

struct ShipBlock {
  int64_t version = 0;
  std::vector<CachedShip> ships;
};

// Reads one MessagePack value [version, [[id, mmsi, ...], ...]] from data[0, size) into `block`.
// A shorter ship array leaves its trailing fields zero or empty, but must reach the call sign
// ([id, mmsi, length, width, left, trail, name, call_sign]); [version] alone is an empty block.
// False, with `block` untouched, for anything else: damaged or cut-short data, bytes after the
// value, a field of the wrong type or out of its field's range, a ship that stops before its call
// sign, or a declared count that the input cannot hold.
bool ReadShipBlock(const uint8_t* data, size_t size, ShipBlock& block);

// The cache file under the given data folder ("cacheDb/cache.db").
std::string ShipCachePath(const std::string& dataFolder);
// The cache file under the program's data folder.
std::string ShipCachePath();

// One connection to the cache. Every user opens its own and closes it when done (SQLite's file
// locking serialises writers). Not synchronised: one thread at a time.
class ShipCacheDb : public DataSource {
 public:
  ShipCacheDb() = default;
  ~ShipCacheDb() override;

  // Opens the file when it exists (both layers must be present; the file is never repaired) or,
  // with `create`, makes it with both layers (a failed creation deletes the file). Either way the
  // file then has the indexes its writes and lookups search by: a cache made without one gains it
  // here, and one that cannot be added (a read-only file) leaves the cache usable but slower. False
  // leaves the object closed.
  bool Open(const std::string& path, bool create);
  void Close() override;

  // Writes the block's ships and its version in one transaction. A ship is matched to a stored row
  // by the server's record id (column `id`): that row is updated, otherwise a new row is added.
  // `cancel` (may be null) is looked at before each ship: once it is set the write stops. False
  // when anything fails or the write was cancelled; the transaction is then rolled back and nothing
  // of the block stays, its version included, so that the next synchronisation asks for it again.
  bool WriteBlock(const ShipBlock& block, int32_t blockNumber, const std::atomic<bool>* cancel = nullptr);

  // Name and call sign of the first row with the MMSI; true when at least one is non-empty.
  bool FindByMmsi(int32_t mmsi, std::string& name, std::string& callSign);
  // Name and AIS ship type of the first row with the MMSI; false (both cleared) when there is none.
  bool FindNameAndType(int32_t mmsi, std::string& name, uint8_t& shipType);
  // MMSI of the first row whose call sign equals the text exactly; without one `mmsi` is
  // 0x7FFFFFFF and the result false.
  bool FindByCallSign(const std::string& callSign, int32_t& mmsi);
  // A cursor over all `ver` rows (fields `db` and `ver`); false when the layer is not open.
  bool QueryVersions(DataSourceCursor& cursor);

  DataSourceLayer* Ships() const { return ships_; }
  DataSourceLayer* Versions() const { return ver_; }
  const std::string& BaseName() const { return baseName_; }

 private:
  using DataSource::Open;  // the cache always opens through Open(path, create)

  bool OpenExisting(const std::string& path);
  bool CreateNew(const std::string& path);
  void AddIndexes();
  bool WriteVersionRow(int64_t version, int32_t blockNumber);
  bool WriteShipRow(const CachedShip& ship);
  // VANTIR_ID of the first row matching a one-parameter integer query; 0 when none.
  int64_t FindRowId(const char* sql, int64_t key) const;

  DataSourceLayer* ships_ = nullptr;
  DataSourceLayer* ver_ = nullptr;
  std::string baseName_;
};

}  // namespace Vantir
