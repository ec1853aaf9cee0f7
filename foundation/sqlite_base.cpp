// SQLite connection, statements, table test and transactions.
#include "foundation/sqlite_base.h"

#include <sqlite3.h>

namespace Vantir {

SqliteBase::~SqliteBase() { CloseConnection(); }

void SqliteBase::CloseConnection() {
  path_.clear();
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

void SqliteBase::Close() { CloseConnection(); }

bool SqliteBase::Open(const std::string& path) {
  Close();
  // SQLite reads the name up to its first NUL; a name with one inside would open another file.
  if (path.find('\0') != std::string::npos) return false;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite hands back a handle even on most failures; it must be released.
    if (db) sqlite3_close(db);
    return false;
  }
  if (!db) return false;
  db_ = db;
  path_ = path;
  return true;
}

sqlite3_stmt* SqliteBase::Prepare(const std::string& sql) const {
  if (!db_) return nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;  // null for text without a statement
}

bool SqliteBase::ExecuteOnce(const std::string& sql) const {
  if (!db_) return false;
  sqlite3_stmt* stmt = Prepare(sql);
  if (!stmt) return false;
  const int step = sqlite3_step(stmt);
  const int fin = sqlite3_finalize(stmt);
  return step == SQLITE_DONE && fin == SQLITE_OK;
}

bool SqliteBase::TableExists(const std::string& name) const {
  if (!db_ || name.empty()) return false;
  std::string lowered = name;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The name is bound, not spliced into the text, so a quote in it cannot change the query.
  sqlite3_stmt* stmt =
      Prepare("SELECT count(*) FROM `sqlite_master` WHERE `type` = 'table' AND Lower(`name`) = ?");
  if (!stmt) return false;
  if (sqlite3_bind_text(stmt, 1, lowered.data(), static_cast<int>(lowered.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  int count = 0;
  if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
  return sqlite3_finalize(stmt) == SQLITE_OK && count > 0;
}

bool SqliteBase::SetCacheSize() { return ExecuteOnce("PRAGMA cache_size=6000;"); }
bool SqliteBase::Begin() { return ExecuteOnce("begin"); }
bool SqliteBase::Commit() { return ExecuteOnce("commit"); }
bool SqliteBase::Rollback() { return ExecuteOnce("rollback"); }

}  // namespace Vantir
