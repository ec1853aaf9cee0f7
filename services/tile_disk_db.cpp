// Reads, writes and deletions of tile rows in a source's disk cache file.
#include "services/tile_disk_db.h"

#include <sqlite3.h>

namespace Vantir {

namespace {

// Keeps one row per tile in the config table and reports how each change affects the number of
// rows, without adjusting the stored total itself. Open counts the rows once; afterwards isNew
// from Write and the results of Delete and DeleteUnkept are the numbers the caller passes to
// AddRows once its transaction is committed. The functions here call neither Begin nor Commit, so
// a caller can group several of them and roll them back together.
bool BindKey(sqlite3_stmt* stmt, const std::string& key) {
  return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

int64_t CountRows(const SqliteBase& db) {
  sqlite3_stmt* stmt = db.Prepare("SELECT COUNT(*) FROM config");
  if (!stmt) return -1;
  int64_t count = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return count;
}

}  // namespace

bool TileDiskDb::Open(const std::string& path) {
  maxRows_ = 0;
  rowCount_ = -1;
  if (!db_.OpenConfig(path)) return false;
  rowCount_ = CountRows(db_);
  // A count of -1 would compare as below any capacity and the file would not be trimmed, so a file
  // that cannot be counted is not kept open.
  if (rowCount_ < 0) {
    db_.Close();
    return false;
  }
  return true;
}

void TileDiskDb::Close() {
  db_.Close();
  maxRows_ = 0;
  rowCount_ = -1;
}

bool TileDiskDb::Read(const std::string& key, std::vector<uint8_t>& value) const {
  value.clear();
  bool found = false;
  db_.GetConfigBlob(key, value, &found);
  return found;
}

bool TileDiskDb::Write(const std::string& key, const std::vector<uint8_t>& value, bool* isNew) {
  bool present = false;
  // Asked before the write, because afterwards the key has a row in either case.
  if (!db_.HasConfigValue(key, &present)) return false;
  if (!db_.SetConfigBlob(key, value.data(), static_cast<int>(value.size()))) return false;
  *isNew = !present;
  return true;
}

int64_t TileDiskDb::Delete(const std::string& key) {
  sqlite3_stmt* stmt = db_.Prepare("DELETE FROM config WHERE key=?");
  if (!stmt) return -1;
  int64_t deleted = -1;
  if (BindKey(stmt, key) && sqlite3_step(stmt) == SQLITE_DONE) deleted = sqlite3_changes(db_.Handle());
  if (sqlite3_finalize(stmt) != SQLITE_OK) deleted = -1;
  return deleted;
}

int64_t TileDiskDb::DeleteUnkept(int64_t count, const std::function<bool(const std::string&)>& keep) {
  // Collect first: deleting while the SELECT is still stepping would change what it yields.
  std::vector<std::string> victims;
  sqlite3_stmt* select = db_.Prepare("SELECT key FROM config");
  if (!select) return -1;
  int rc;
  // The count is tested before the step, so no row is fetched beyond the last victim. With count 3
  // and keys a to e of which b is kept, the victims are a, c and d. A count of 0 or less selects
  // nothing.
  while (static_cast<int64_t>(victims.size()) < count && (rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    // The byte count is read after the text, so it measures the UTF-8 form just fetched. A NULL
    // key gives an empty string.
    std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    if (!keep(key)) victims.push_back(std::move(key));
  }
  const bool selected = sqlite3_finalize(select) == SQLITE_OK;
  if (!selected) return -1;
  int64_t deleted = 0;
  for (const std::string& key : victims) {
    const int64_t n = Delete(key);
    // Rows deleted before the failure stay deleted unless the caller rolls its transaction back.
    if (n < 0) return -1;
    deleted += n;
  }
  return deleted;
}

}  // namespace Vantir
