// The disk level of a web tile cache: one SQLite key/value file per tile source (the `config`
// table layout, one row per tile, the value stored as a BLOB) with its capacity in tiles and the
// number of rows it is believed to hold.
//
// Owned by one TileMemoryCache and used under its owner's lock; one thread at a time. Every key
// reaches SQL as a bound parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/sqlite_base.h"

namespace Vantir {

class TileDiskDb {
 public:
  // Opens or creates the file and counts its rows; false (and closed) when either fails.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return db_.IsOpen(); }
  const std::string& Path() const { return db_.Path(); }

  int64_t MaxRows() const { return maxRows_; }
  void SetMaxRows(int64_t rows) { maxRows_ = rows; }
  // -1 when the count could not be read.
  int64_t RowCount() const { return rowCount_; }
  void AddRows(int64_t rows) { rowCount_ += rows; }

  bool Begin() { return db_.Begin(); }
  bool Commit() { return db_.Commit(); }
  bool Rollback() { return db_.Rollback(); }

  // Reads the value of `key` into `value` (emptied first); false when there is no such row.
  bool Read(const std::string& key, std::vector<uint8_t>& value) const;
  // Writes one tile; *isNew tells whether the key had no row before. False on any failure.
  bool Write(const std::string& key, const std::vector<uint8_t>& value, bool* isNew);
  // Deletes the row of `key`; the number of rows deleted (0 or 1), -1 on failure.
  int64_t Delete(const std::string& key);
  // Deletes up to `count` rows whose keys `keep` rejects, in the order the table yields them;
  // the number deleted, -1 on failure.
  int64_t DeleteUnkept(int64_t count, const std::function<bool(const std::string&)>& keep);

 private:
  SqliteBase db_;
  int64_t maxRows_ = 0;
  int64_t rowCount_ = -1;
};

}  // namespace Vantir
