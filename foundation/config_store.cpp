// The configuration store: typed get and set of the key/value table `config`.
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <locale>
#include <sstream>

#include <locale.h>

#include "foundation/file_system.h"
#include "foundation/sqlite_base.h"
#include "foundation/text_convert.h"

namespace Vantir {
namespace {

// Keeps settings as rows of one key/value table, where each call prepares its own statement, runs
// it and finalizes it. The number and bool getters decode what GetConfigText returns and their
// setters hand an encoded string to SetConfigText, so these types share one text form. Blobs have
// their own pair of methods over the same SQL. OpenConfig attaches the object to a file first, and
// creates the table when the file is new.
constexpr const char* kSelectValue = "SELECT val FROM config WHERE key=?";
constexpr const char* kReplaceValue = "INSERT OR REPLACE INTO config (key,val) VALUES (?,?)";
// The TEXT affinity of val leaves a bound blob as it is. The UNIQUE key is what makes INSERT OR
// REPLACE overwrite the old row.
constexpr const char* kCreateTable = "CREATE TABLE config(key TEXT NOT NULL UNIQUE,val TEXT,PRIMARY KEY(key))";

bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  // The bind call takes an int length, so a longer text is refused rather than cut by the cast.
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call.
  if (text.size() > static_cast<size_t>(INT_MAX)) return false;
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Decimal integer as the C runtime reads it (leading space, sign, digits up to the first other
// character), saturated to the int32 range instead of wrapping.
int32_t ParseInt32(const std::string& text) {
  if (text.empty()) return 0;
  // strtoll itself saturates at the long long limits, so the clamps below also hold for longer
  // digit runs: "99999999999" gives 2147483647, "12abc" gives 12 and "abc" gives 0.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double ParseDouble(const std::string& text) {
  if (text.empty()) return 0.0;
  return strtod_l(text.c_str(), nullptr, ClassicNumericLocale());
}

float ParseFloat(const std::string& text) {
  if (text.empty()) return 0.0f;
  // Parsed directly as float, since going through double could round twice.
  return strtof_l(text.c_str(), nullptr, ClassicNumericLocale());
}

template <typename T>
std::string FormatReal(T value, uint8_t precision, bool fixed) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  if (fixed) out << std::fixed;
  // A precision of 0 keeps the stream's default of 6, so 1.5 in fixed form becomes "1.500000".
  // With precision 3, 3.14159 gives "3.142" fixed and "3.14" otherwise.
  if (precision > 0) out.precision(precision);
  out << value;
  return out.str();
}

}  // namespace

SqliteBase& GetConfigDb() {
  static SqliteBase store;
  return store;
}

bool SqliteBase::OpenConfig(const std::string& path) {
  Close();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Existence has to be asked before Open: it decides whether the table must already be there or
  // is created, and whether the file may be deleted on failure.
  if (FileExists(path)) {
    if (!Open(path)) return false;
    if (TableExists("config")) return true;
    Close();  // someone else's database: refuse it and leave it as it is
    return false;
  }
  if (!Open(path)) return false;
  if (ExecuteOnce(kCreateTable)) return true;
  // Only a file that was absent at the start gets here, so deleting it loses no earlier data. The
  // connection is closed before the unlink.
  Close();
  ::unlink(path.c_str());
  return false;
}

// `found` separates a missing key from an empty value, as both return an empty string. A row whose
// val is NULL counts as found.
std::string SqliteBase::GetConfigText(const std::string& key, bool* found) const {
  if (found) *found = false;
  std::string result;
  sqlite3_stmt* stmt = Prepare(kSelectValue);
  if (!stmt) return result;
  if (BindText(stmt, 1, key) && sqlite3_step(stmt) == SQLITE_ROW) {
    if (found) *found = true;
    // The blob accessor hands back text and blob values byte for byte, without conversion.
    const void* data = sqlite3_column_blob(stmt, 0);
    const int n = sqlite3_column_bytes(stmt, 0);
    if (data && n > 0) result.assign(static_cast<const char*>(data), static_cast<size_t>(n));
  }
  // The column pointer dies with the statement, so the bytes are copied out before this.
  sqlite3_finalize(stmt);
  return result;
}

bool SqliteBase::SetConfigText(const std::string& key, const std::string& value) {
  sqlite3_stmt* stmt = Prepare(kReplaceValue);
  if (!stmt) return false;
  if (!BindText(stmt, 1, key) || !BindText(stmt, 2, value)) {
    sqlite3_finalize(stmt);
    return false;
  }
  const int step = sqlite3_step(stmt);
  // finalize stands left of && so that it runs even when the step failed.
  return sqlite3_finalize(stmt) == SQLITE_OK && step == SQLITE_DONE;
}

int32_t SqliteBase::GetConfigInt(const std::string& key, bool* found) const {
  return ParseInt32(GetConfigText(key, found));
}

bool SqliteBase::SetConfigInt(const std::string& key, int32_t value) {
  return SetConfigText(key, std::to_string(value));
}

float SqliteBase::GetConfigFloat(const std::string& key, bool* found) const {
  return ParseFloat(GetConfigText(key, found));
}

bool SqliteBase::SetConfigFloat(const std::string& key, float value, uint8_t precision, bool fixed) {
  return SetConfigText(key, FormatReal(value, precision, fixed));
}

double SqliteBase::GetConfigDouble(const std::string& key, bool* found) const {
  return ParseDouble(GetConfigText(key, found));
}

bool SqliteBase::SetConfigDouble(const std::string& key, double value, uint8_t precision, bool fixed) {
  return SetConfigText(key, FormatReal(value, precision, fixed));
}

bool SqliteBase::GetConfigBool(const std::string& key, bool* found) const {
  // Only the exact text "1" is true; a missing key or a text such as "true" reads as false.
  return GetConfigText(key, found) == "1";
}

bool SqliteBase::SetConfigBool(const std::string& key, bool value) { return SetConfigText(key, value ? "1" : "0"); }

int32_t SqliteBase::GetConfigBlob(const std::string& key, std::vector<uint8_t>& bytes, bool* found) const {
  if (found) *found = false;
  if (!IsOpen()) return 0;
  sqlite3_stmt* stmt = Prepare(kSelectValue);
  if (!stmt) return 0;
  if (!BindText(stmt, 1, key)) {
    sqlite3_finalize(stmt);
    return 0;
  }
  int32_t appended = 0;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const int n = sqlite3_column_bytes(stmt, 0);
    if (n > 0) {
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0));
      if (data) {
        // Appends to what the caller's vector already holds; the return value counts just the
        // bytes added here.
        bytes.insert(bytes.end(), data, data + n);
        appended = n;
      }
    }
    if (found) *found = true;
  }
  sqlite3_finalize(stmt);
  return appended;
}

bool SqliteBase::SetConfigBlob(const std::string& key, const void* data, int length) {
  // An empty blob is refused, so it cannot be used to clear a key.
  if (!data || length <= 0 || !IsOpen()) return false;
  sqlite3_stmt* stmt = Prepare(kReplaceValue);
  if (!stmt) return false;
  if (!BindText(stmt, 1, key) || sqlite3_bind_blob(stmt, 2, data, length, SQLITE_TRANSIENT) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  const int step = sqlite3_step(stmt);
  return sqlite3_finalize(stmt) == SQLITE_OK && step == SQLITE_DONE;
}

bool SqliteBase::HasConfigValue(const std::string& key, bool* has_value) const {
  if (has_value) *has_value = false;
  // COUNT(val) skips NULLs and yields one row even for an absent key. The return value therefore
  // tells whether the query ran, and `has_value` carries the answer.
  sqlite3_stmt* stmt = Prepare("SELECT COUNT(val) FROM config WHERE key=?");
  if (!stmt) return false;
  bool ran = false;
  if (BindText(stmt, 1, key) && sqlite3_step(stmt) == SQLITE_ROW) {
    ran = true;
    if (has_value) *has_value = sqlite3_column_int(stmt, 0) > 0;
  }
  sqlite3_finalize(stmt);
  return ran;
}

}  // namespace Vantir
