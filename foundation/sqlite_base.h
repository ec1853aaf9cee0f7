// SqliteBase: the one way the program opens a SQLite database file. Holds the connection and its
// path, compiles statements for its users, tests for tables, runs transactions, and carries the
// typed key/value operations of the `config` table (the configuration store and the tile caches).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Vantir {

// Owns one connection. Opening and closing are done by the owner while no other thread uses the
// object; every other operation prepares, steps and finalises its own statement within one call,
// so with SQLite in serialized mode they may be called from several threads. Nothing throws;
// failures are false, null or empty results.
class SqliteBase {
 public:
  SqliteBase() = default;
  virtual ~SqliteBase();
  SqliteBase(const SqliteBase&) = delete;
  SqliteBase& operator=(const SqliteBase&) = delete;

  // Closes first (through the virtual slot), then opens or creates the file read-write.
  virtual bool Open(const std::string& path);
  virtual void Close();

  bool IsOpen() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }
  sqlite3* Handle() const { return db_; }

  // Compiles the first statement of `sql`; null when closed, on error or when there is no
  // statement. The caller finalises the result.
  sqlite3_stmt* Prepare(const std::string& sql) const;
  // Whether a table (not a view or index) of that name exists, ASCII case-insensitively.
  bool TableExists(const std::string& name) const;
  bool SetCacheSize();
  bool Begin();
  bool Commit();
  bool Rollback();
  // Prepare, step once, finalise: true only when the step gave SQLITE_DONE and the finalise OK.
  bool ExecuteOnce(const std::string& sql) const;

  // --- Configuration store: the table `config` (key TEXT primary key, val TEXT). ---

  // Opens an existing store (which must have the table) or creates one with the table; a new
  // file whose table cannot be created is deleted again, an existing file without it is kept.
  bool OpenConfig(const std::string& path);

  std::string GetConfigText(const std::string& key, bool* found = nullptr) const;
  bool SetConfigText(const std::string& key, const std::string& value);
  int32_t GetConfigInt(const std::string& key, bool* found = nullptr) const;
  bool SetConfigInt(const std::string& key, int32_t value);
  float GetConfigFloat(const std::string& key, bool* found = nullptr) const;
  // precision 0 and fixed false: six significant digits, shortest form; precision 0 and fixed
  // true: six decimals; precision > 0: that many decimals (fixed) or significant digits.
  bool SetConfigFloat(const std::string& key, float value, uint8_t precision, bool fixed);
  double GetConfigDouble(const std::string& key, bool* found = nullptr) const;
  bool SetConfigDouble(const std::string& key, double value, uint8_t precision, bool fixed);
  // True exactly when the stored text is "1".
  bool GetConfigBool(const std::string& key, bool* found = nullptr) const;
  bool SetConfigBool(const std::string& key, bool value);
  // Appends the value's bytes to `bytes` (not emptied first); returns how many were appended.
  int32_t GetConfigBlob(const std::string& key, std::vector<uint8_t>& bytes, bool* found = nullptr) const;
  bool SetConfigBlob(const std::string& key, const void* data, int length);
  // True when the query ran; *has_value tells whether the key exists with a non-NULL value.
  bool HasConfigValue(const std::string& key, bool* has_value) const;

 private:
  void CloseConnection();

  std::string path_;
  sqlite3* db_ = nullptr;
};

// The process-wide configuration store; exists for the whole process, open only between the
// engine start-up's OpenConfig and the shut-down's Close.
SqliteBase& GetConfigDb();

}  // namespace Vantir
