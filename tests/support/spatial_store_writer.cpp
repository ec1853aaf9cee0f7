// Writer of spatial layer stores for tests and benchmarks (see spatial_store_writer.h).
#include "tests/support/spatial_store_writer.h"

#include <sqlite3.h>
#include <unistd.h>

#include <initializer_list>
#include <string_view>

#include "tools/fixtures/le_bytes.h"

namespace Vantir::TestSupport {

namespace {

// Joins pieces by appending: GCC 12 warns falsely (-Wrestrict) on some literal + string chains.
std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

// Doubling a backtick inside the name keeps it from ending the identifier early: a`b becomes
// `a``b`.
std::string Quoted(const std::string& name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

// The codes are those of FieldSpec::type. A code outside the list still gets a column, as TEXT, so
// a layer with an odd field type can be built.
const char* ColumnType(uint8_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
      return "INTEGER";
    case 3:
      return "REAL";
    case 5:
      return "BLOB";
    default:
      return "TEXT";
  }
}

// These are layer types, not field types, although the numbers overlap: 3 is a geometry layer here
// but a REAL column in ColumnType.
bool IsGeometryType(uint8_t type) { return type == 1 || type == 2 || type == 3 || type == 101; }

// The SQL must take the blob as its first parameter and the name as its second. An UPDATE that
// matches no row also ends in SQLITE_DONE, so true means that the statement ran, not that a row
// changed.
bool StepBlobUpdate(sqlite3* db, const char* sql, const std::vector<uint8_t>& blob, const std::string& name) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  const bool ok = sqlite3_step(st) == SQLITE_DONE;
  // Finalizing comes before the test of ok, so the statement is released after a failed step too.
  return sqlite3_finalize(st) == SQLITE_OK && ok;
}

}  // namespace

// One text field named AB gives 9 bytes: 4 for the count, 1 for the type, 2 for the length and 2
// for the name.
std::vector<uint8_t> FieldListBlob(const std::vector<FieldSpec>& fields) {
  LeBytes b;
  b.I32(static_cast<int32_t>(fields.size()));
  for (const auto& f : fields) {
    b.U8(f.type);
    b.Text(f.name);
  }
  return b.bytes;
}

std::vector<uint8_t> StyleBlob(const std::vector<uint8_t>& instructions) {
  LeBytes b;
  b.U32(static_cast<uint32_t>(instructions.size())).Raw(instructions);
  return b.bytes;
}

SpatialStoreWriter::~SpatialStoreWriter() { Close(); }

void SpatialStoreWriter::Close() {
  // SQLite refuses to close a connection that still has unfinalized statements, so statements
  // prepared through Handle must be finalized before this.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SpatialStoreWriter::Open(const std::string& path) {
  Close();
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty store.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails, and that handle has to be
    // closed as well.
    Close();
    return false;
  }
  return true;
}

bool SpatialStoreWriter::Create(const std::string& path) {
  Close();
  // An old file would keep its tables and make the CREATE TABLE below fail. A missing file is no
  // error, so the result is not looked at.
  unlink(path.c_str());
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  return Execute(
      "CREATE TABLE VANTIR_REGISTRY(VANTIR_ID INTEGER PRIMARY KEY,VANTIR_X1 INTEGER,VANTIR_X2 INTEGER,"
      "VANTIR_Y1 INTEGER,VANTIR_Y2 INTEGER,NAME TEXT,TYPE INTEGER,COUNT INTEGER,FIELDS BLOB,STYLE BLOB,"
      "HIDE INTEGER,SCAMIN INTEGER,SCAMAX INTEGER,RESERVED1 TEXT,RESERVED2 BLOB)");
}

bool SpatialStoreWriter::Execute(const std::string& sql) {
  return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SpatialStoreWriter::AddRegistryRow(const std::string& name, uint8_t type) {
  sqlite3_stmt* st = nullptr;
  // FIELDS, STYLE and the reserved columns are not named here and stay NULL until one of the blob
  // updates fills them.
  if (!db_ || sqlite3_prepare_v2(db_,
                                 "INSERT INTO VANTIR_REGISTRY(NAME,TYPE,COUNT,HIDE,SCAMIN,SCAMAX,VANTIR_X1,"
                                 "VANTIR_X2,VANTIR_Y1,VANTIR_Y2) VALUES(?,?,0,0,0,0,0,0,0,0)",
                                 -1, &st, nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, type);
  const bool ok = sqlite3_step(st) == SQLITE_DONE;
  return sqlite3_finalize(st) == SQLITE_OK && ok;
}

// The steps run in no transaction of their own, so a failure part-way leaves the tables made
// before it. A type 2 layer `A` with one text field `N` becomes `A`(VANTIR_ID INTEGER PRIMARY
// KEY,VANTIR_GE BLOB,`N` TEXT).
bool SpatialStoreWriter::AddLayer(const std::string& name, uint8_t type, const std::vector<FieldSpec>& fields,
                                  BoxTable boxes) {
  std::string sql = Cat({"CREATE TABLE ", Quoted(name), "(VANTIR_ID INTEGER PRIMARY KEY"});
  if (IsGeometryType(type) && type != 1) sql += ",VANTIR_GE BLOB";
  for (const auto& f : fields) sql += Cat({",", Quoted(f.name), " ", ColumnType(f.type)});
  sql += ")";
  if (!Execute(sql)) return false;
  if (IsGeometryType(type)) {
    // The box table carries the _RTREE suffix in both variants, so AddRow need not know which one
    // was chosen.
    const std::string box = Quoted(Cat({name, "_RTREE"}));
    // rtree_i32 keeps integer centimetres exact (the float R*Tree would round them outward).
    const std::string box_sql =
        boxes == BoxTable::kRTree
            ? Cat({"CREATE VIRTUAL TABLE ", box, " USING rtree_i32(VANTIR_RD,VANTIR_X1,VANTIR_X2,VANTIR_Y1,VANTIR_Y2)"})
            : Cat({"CREATE TABLE ", box,
                   "(VANTIR_RD INTEGER PRIMARY KEY,VANTIR_X1 INTEGER,VANTIR_X2 INTEGER,VANTIR_Y1 INTEGER,"
                   "VANTIR_Y2 INTEGER)"});
    if (!Execute(box_sql)) return false;
  }
  // The row has to exist first, because SetFieldsBlob is an UPDATE by name and would change
  // nothing without it.
  return AddRegistryRow(name, type) && SetFieldsBlob(name, FieldListBlob(fields));
}

int64_t SpatialStoreWriter::AddRow(const std::string& layer, uint8_t type, const std::vector<uint8_t>& blob,
                                   const RectI& box,
                                   const std::vector<std::pair<std::string, std::string>>& text_values) {
  if (!db_) return 0;
  const bool has_blob = IsGeometryType(type) && type != 1;
  // A NULL for an INTEGER PRIMARY KEY makes SQLite pick the id, which is read back after the
  // insert.
  std::string sql = Cat({"INSERT INTO ", Quoted(layer), "(VANTIR_ID"});
  std::string params = ") VALUES(NULL";
  if (has_blob) {
    sql += ",VANTIR_GE";
    params += ",?";
  }
  for (const auto& [column, value] : text_values) {
    sql += Cat({",", Quoted(column)});
    params += ",?";
  }
  sql += params;
  sql += ')';
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return 0;
  // SQLite numbers parameters from 1. The binding order must match the order in which the
  // placeholders were appended: the blob, if the layer has one, then the text values.
  int param = 1;
  if (has_blob) sqlite3_bind_blob(st, param++, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  for (const auto& [column, value] : text_values) {
    sqlite3_bind_text(st, param++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  const bool ok = sqlite3_step(st) == SQLITE_DONE;
  if (sqlite3_finalize(st) != SQLITE_OK || !ok) return 0;
  const int64_t id = sqlite3_last_insert_rowid(db_);
  if (IsGeometryType(type)) {
    // The box row reuses the id of the layer row, which ties the two together. The values are
    // positional: left, right, top and bottom land in X1, X2, Y1 and Y2. An R*Tree rejects a box
    // whose left exceeds its right or whose top exceeds its bottom; the result is then 0 although
    // the layer row has been inserted.
    const std::string box_sql =
        Cat({"INSERT INTO ", Quoted(Cat({layer, "_RTREE"})), " VALUES(", std::to_string(id), ",",
             std::to_string(box.left), ",", std::to_string(box.right), ",", std::to_string(box.top), ",",
             std::to_string(box.bottom), ")"});
    if (!Execute(box_sql)) return 0;
  }
  return id;
}

bool SpatialStoreWriter::AddMetaRow(const std::vector<uint8_t>& coverage) {
  // The meta row has type 0 and no tables, and it must be inserted before the UPDATE can find it
  // by name.
  if (!AddRegistryRow("VANTIR_META", 0)) return false;
  return StepBlobUpdate(db_, "UPDATE VANTIR_REGISTRY SET RESERVED2=? WHERE NAME=?", coverage, "VANTIR_META");
}

bool SpatialStoreWriter::SetStyleBlob(const std::string& layer, const std::vector<uint8_t>& blob) {
  return StepBlobUpdate(db_, "UPDATE VANTIR_REGISTRY SET STYLE=? WHERE NAME=?", blob, layer);
}

// NAME is not unique in the registry, so with clashing names the blob goes to every row of that
// name.
bool SpatialStoreWriter::SetFieldsBlob(const std::string& layer, const std::vector<uint8_t>& blob) {
  return StepBlobUpdate(db_, "UPDATE VANTIR_REGISTRY SET FIELDS=? WHERE NAME=?", blob, layer);
}

}  // namespace Vantir::TestSupport
