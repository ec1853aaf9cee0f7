// The ship static-data cache file: opening or creating it, writing a server block, and the two
// lookups by MMSI and by call sign.
#include "ais/ship_cache_db.h"

#include <memory>

#include <sqlite3.h>

#include "ais/ship_record.h"
#include "foundation/app_folder.h"
#include "foundation/file_system.h"

namespace Vantir {
namespace {

constexpr char kShipsLayer[] = "ships";
constexpr char kVersionLayer[] = "ver";

// A block write looks up its version row by block number and every ship's row by the server's
// record id, and the ship lookups go by MMSI. Without an index each of those reads the whole
// table: a block of N new ships then visits N*N/2 rows, hours for a million ships.
constexpr const char* kIndexStatements[] = {
    "CREATE INDEX IF NOT EXISTS ships_mmsi ON ships(mmsi)",
    "CREATE INDEX IF NOT EXISTS ships_id ON ships(id)",
    "CREATE INDEX IF NOT EXISTS ver_db ON ver(db)",
};

std::vector<std::shared_ptr<FieldInfo>> ShipFields() {
  const std::pair<const char*, uint8_t> columns[] = {
      {"id", kFieldInt32},     {"mmsi", kFieldInt32},      {"length", kFieldInt32}, {"width", kFieldInt32},
      {"left", kFieldInt32},   {"trail", kFieldInt32},     {"name", kFieldText},    {"call_sign", kFieldText},
      {"imo_no", kFieldInt32}, {"ship_type", kFieldInt32}, {"source", kFieldInt32},
  };
  std::vector<std::shared_ptr<FieldInfo>> fields;
  for (const auto& [name, type] : columns) fields.push_back(std::make_shared<FieldInfo>(name, type));
  return fields;
}

std::vector<std::shared_ptr<FieldInfo>> VersionFields() {
  return {std::make_shared<FieldInfo>("db", kFieldInt32), std::make_shared<FieldInfo>("ver", kFieldInt64)};
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Prepares a fresh row buffer on the layer for the row `rowId` (0: a new row).
FeatureRow* FreshRow(DataSourceLayer* layer, int32_t rowId) {
  if (!layer->Row()) layer->SetRow(std::make_unique<FeatureRow>());
  FeatureRow* row = layer->Row();
  row->Clear();
  row->id = rowId;
  return row;
}

int32_t FieldIndex(DataSourceLayer* layer, const char* name) {
  FieldSchema* schema = layer->GetFieldSchema();
  return schema ? schema->IndexOf(name) : -1;
}

bool SetInt(DataSourceLayer* layer, const char* name, int32_t value) {
  return layer->SetFieldInt(FieldIndex(layer, name), value);
}

bool SetText(DataSourceLayer* layer, const char* name, const std::string& value) {
  return layer->SetFieldText(FieldIndex(layer, name), value);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return text && size > 0 ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

}  // namespace

std::string ShipCachePath(const std::string& dataFolder) {
  return EnsureTrailingSlash(dataFolder) + "cacheDb/cache.db";
}

std::string ShipCachePath() { return ShipCachePath(GetDataFolder()); }

ShipCacheDb::~ShipCacheDb() { Close(); }

bool ShipCacheDb::Open(const std::string& path, bool create) {
  Close();
  if (FileExists(path)) return OpenExisting(path);
  return create && CreateNew(path);
}

void ShipCacheDb::Close() {
  ships_ = nullptr;
  ver_ = nullptr;
  DataSource::Close();
}

bool ShipCacheDb::OpenExisting(const std::string& path) {
  if (!DataSource::Open(path)) return false;
  ships_ = FindLayer(kShipsLayer);
  ver_ = FindLayer(kVersionLayer);
  if (!ships_ || !ver_) {
    Close();
    return false;
  }
  AddIndexes();
  baseName_ = BaseNameOf(path);
  return true;
}

void ShipCacheDb::AddIndexes() {
  // An index already there costs a look at the schema; a missing one is built once, here. One that
  // cannot be built (a read-only file, another writer holding the lock) is tried at the next open.
  for (const char* statement : kIndexStatements) ExecuteOnce(statement);
}

bool ShipCacheDb::CreateNew(const std::string& path) {
  bool ok = DataSource::Create(path);
  if (ok) ships_ = CreateLayer(kShipsLayer, ShipFields());
  if (ships_) ver_ = CreateLayer(kVersionLayer, VersionFields());
  if (!ok || !ships_ || !ver_) {
    Close();
    DeleteTree(path);
    return false;
  }
  AddIndexes();
  baseName_ = BaseNameOf(path);
  return true;
}

int64_t ShipCacheDb::FindRowId(const char* sql, int64_t key) const {
  sqlite3_stmt* statement = Prepare(sql);
  if (!statement) return 0;
  int64_t rowId = 0;
  if (sqlite3_bind_int64(statement, 1, key) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    rowId = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return rowId;
}

bool ShipCacheDb::WriteVersionRow(int64_t version, int32_t blockNumber) {
  const int64_t rowId = FindRowId("SELECT VANTIR_ID FROM ver WHERE db=?1 LIMIT 1", blockNumber);
  if (rowId < 0 || rowId > INT32_MAX) return false;
  FreshRow(ver_, static_cast<int32_t>(rowId));
  return SetInt(ver_, "db", blockNumber) && ver_->SetFieldInt64(FieldIndex(ver_, "ver"), version) &&
         ver_->SaveRow() != 0;
}

bool ShipCacheDb::WriteShipRow(const CachedShip& ship) {
  // The server's record id is the key: the store's own row ids are unrelated to it.
  const int64_t rowId = FindRowId("SELECT VANTIR_ID FROM ships WHERE id=?1 LIMIT 1", ship.id);
  if (rowId < 0 || rowId > INT32_MAX) return false;
  FreshRow(ships_, static_cast<int32_t>(rowId));
  return SetInt(ships_, "id", ship.id) && SetInt(ships_, "mmsi", ship.mmsi) &&
         SetInt(ships_, "length", ship.length) && SetInt(ships_, "width", ship.width) &&
         SetInt(ships_, "left", ship.left) && SetInt(ships_, "trail", ship.trail) &&
         SetText(ships_, "name", ship.name) && SetText(ships_, "call_sign", ship.call_sign) &&
         SetInt(ships_, "imo_no", ship.imo_no) && SetInt(ships_, "ship_type", ship.ship_type) &&
         SetInt(ships_, "source", ship.source) && ships_->SaveRow() != 0;
}

bool ShipCacheDb::WriteBlock(const ShipBlock& block, int32_t blockNumber, const std::atomic<bool>* cancel) {
  if (!ships_ || !ver_ || !Begin()) return false;
  bool ok = WriteVersionRow(block.version, blockNumber);
  for (size_t i = 0; ok && i < block.ships.size(); ++i) {
    // A block may hold a server's whole fleet: shut-down must not wait for the rest of it.
    ok = !(cancel && cancel->load(std::memory_order_relaxed)) && WriteShipRow(block.ships[i]);
  }
  if (ok && Commit()) return true;
  Rollback();
  return false;
}

bool ShipCacheDb::FindByMmsi(int32_t mmsi, std::string& name, std::string& callSign) {
  name.clear();
  callSign.clear();
  if (!ships_) return false;
  sqlite3_stmt* statement = Prepare("SELECT name, call_sign FROM ships WHERE mmsi=?1 LIMIT 1");
  if (!statement) return false;
  if (sqlite3_bind_int(statement, 1, mmsi) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    name = ColumnText(statement, 0);
    callSign = ColumnText(statement, 1);
  }
  sqlite3_finalize(statement);
  return !name.empty() || !callSign.empty();
}

bool ShipCacheDb::FindNameAndType(int32_t mmsi, std::string& name, uint8_t& shipType) {
  name.clear();
  shipType = 0;
  if (!ships_) return false;
  sqlite3_stmt* statement = Prepare("SELECT name, ship_type FROM ships WHERE mmsi=?1 LIMIT 1");
  if (!statement) return false;
  bool found = false;
  if (sqlite3_bind_int(statement, 1, mmsi) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    name = ColumnText(statement, 0);
    // A type outside the AIS byte (a damaged row) names no type.
    const int type = sqlite3_column_int(statement, 1);
    shipType = type >= 0 && type <= 255 ? uint8_t(type) : 0;
    found = true;
  }
  sqlite3_finalize(statement);
  return found;
}

bool ShipCacheDb::FindByCallSign(const std::string& callSign, int32_t& mmsi) {
  mmsi = int32_t(kNoMmsi);
  if (!ships_) return false;
  // The call sign comes from the network: it is bound, never spliced into the statement.
  sqlite3_stmt* statement = Prepare("SELECT mmsi FROM ships WHERE call_sign=?1 LIMIT 1");
  if (!statement) return false;
  bool found = false;
  if (sqlite3_bind_text(statement, 1, callSign.data(), static_cast<int>(callSign.size()), SQLITE_TRANSIENT) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    mmsi = sqlite3_column_int(statement, 0);
    found = true;
  }
  sqlite3_finalize(statement);
  return found;
}

bool ShipCacheDb::QueryVersions(DataSourceCursor& cursor) {
  if (!ver_) return false;
  return ver_->Query(QueryFilter{}, cursor, ver_->GetFieldSchema(), false, false);
}

}  // namespace Vantir
