// The spatial layer store as a whole: creating and opening the file, the registry, the layer list
// and the per-layer descriptions (field list, statistics, style, coverage).
#include "chartdata/data_source.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/byte_cursor.h"
#include "foundation/file_system.h"

namespace Vantir {

namespace {

// Seven tabs between the pieces of the two long statements: SQLite skips them as white space.
constexpr char kRegistryCreate[] =
    "CREATE TABLE VANTIR_REGISTRY(VANTIR_ID INTEGER PRIMARY KEY,\t\t\t\t\t\t\t"
    "VANTIR_X1 INTEGER,VANTIR_X2 INTEGER,VANTIR_Y1 INTEGER,VANTIR_Y2 INTEGER,\t\t\t\t\t\t\t"
    "NAME TEXT,TYPE INTEGER,COUNT INTEGER,FIELDS BLOB,STYLE BLOB,HIDE INTEGER,\t\t\t\t\t\t\t"
    "SCAMIN INTEGER,SCAMAX INTEGER,RESERVED1 TEXT,RESERVED2 BLOB)";

// Open reads these columns by position: 0 to 3 the extent, 4 the name, 5 the type, 6 the count, 7
// hidden, 8 and 9 the scale limits, 10 the row id. Changing the order here means changing the
// indexes there. The VANTIR_META row is not a layer; ReadCoverage reads it on its own. A row with
// a NULL name fails the comparison and is skipped too.
constexpr char kRegistrySelect[] =
    "SELECT VANTIR_X1,VANTIR_X2,VANTIR_Y1,VANTIR_Y2,NAME,TYPE,COUNT,HIDE,SCAMIN,SCAMAX,VANTIR_ID \t\t\t\t\t\t\t "
    "FROM VANTIR_REGISTRY WHERE NAME <> 'VANTIR_META' ORDER BY VANTIR_ID";

// Makes the keys of nameIndex_. Only A to Z are folded, whatever the locale, and other bytes stay
// as they are, which matches how SQLite compares table names.
std::string LowerAscii(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The leading space separates the word from the quoted column name that CreateLayer puts right
// before it. A type not listed becomes TEXT.
const char* TypeWord(uint8_t type) {
  switch (type) {
    case kFieldInt32:
    case kFieldInt64:
    case kFieldBool:
      return " INTEGER";
    case kFieldDouble:
      return " REAL";
    case kFieldBlob:
      return " BLOB";
    default:
      return " TEXT";
  }
}

// Lowest byte first: 258 is written as 2, 1, 0, 0.
void AppendU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Prepares `sql`, binds the layer's registry row id to parameter 1 and steps once. Returns the
// statement (caller finalises) positioned on its first row, or null when preparing failed; *hasRow
// tells whether a row came.
sqlite3_stmt* SelectRegistryRow(const SqliteBase& db, const char* sql, int64_t registryId, bool* hasRow) {
  *hasRow = false;
  sqlite3_stmt* st = db.Prepare(sql);
  if (!st) return nullptr;
  if (sqlite3_bind_int64(st, 1, registryId) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  *hasRow = sqlite3_step(st) == SQLITE_ROW;
  // A statement without a row is returned as well, so the caller finalises whenever the result is
  // not null. Blob pointers taken from it end with the statement, so their bytes must be copied or
  // decoded first.
  return st;
}

}  // namespace

std::string SqlInteger(int64_t value) { return std::to_string(value); }

// Table and column names cannot be bound as parameters, so they are quoted into the statement
// text. A backquote inside the name is doubled so that it does not end the quoting: a
// three-character name containing one comes out six characters long.
std::string QuoteSqlName(const std::string& name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  for (char c : name) {
    if (c == '`') out.push_back('`');
    out.push_back(c);
  }
  out.push_back('`');
  return out;
}

// Writes a 32-bit count, then for each field a type byte, a 16-bit name length and the name,
// lowest bytes first. One field named ID takes 4 + 1 + 2 + 2 = 9 bytes. After a false return the
// output may hold part of a list and must not be stored.
bool EncodeFieldList(const std::vector<std::shared_ptr<FieldInfo>>& fields, std::vector<uint8_t>* out) {
  out->clear();
  if (fields.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  AppendU32(out, static_cast<uint32_t>(fields.size()));
  for (const auto& f : fields) {
    // The length has to fit its two bytes. CreateLayer also relies on this null check, since it
    // dereferences every field afterwards.
    if (!f || f->name.size() > 0xFFFF) return false;
    out->push_back(f->type);
    out->push_back(static_cast<uint8_t>(f->name.size() & 0xFF));
    out->push_back(static_cast<uint8_t>(f->name.size() >> 8));
    out->insert(out->end(), f->name.begin(), f->name.end());
  }
  return true;
}

// Reads the layout EncodeFieldList writes. False only when the count is absent or too large, with
// the schema untouched; a count of 5 followed by 3 whole entries gives three fields and true.
bool DecodeFieldList(const uint8_t* data, size_t size, FieldSchema* schema) {
  ByteCursor in(data, size);
  uint32_t rawCount = 0;
  if (!data || !in.U32(rawCount)) return false;
  if (rawCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  // A list cut short ends at its last whole entry: field i is still the i-th column of the table,
  // so the fields before the damage keep their meaning. Each entry goes into the schema as it is
  // read, so the list is held once.
  for (uint32_t i = 0; i < rawCount; ++i) {
    uint8_t type;
    std::string name;
    if (!in.U8(type) || !in.ShortString(name)) break;
    schema->AddField(name, type);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// DataSourceLayer

DataSourceLayer::DataSourceLayer(DataSource* store, std::string name, uint8_t type)
    : store_(store), name_(std::move(name)), type_(type) {}

DataSourceLayer::~DataSourceLayer() {
  // The result is ignored: if the write fails, the registry simply keeps its earlier figures.
  if (stale_) RefreshStats();
  if (row_) row_->Clear();
}

// These types have a companion table ending in _RTREE, from which RefreshStats takes both the
// count and the extent.
bool DataSourceLayer::IsGeometryLayer() const {
  return type_ == kLayerPoints || type_ == kLayerLines || type_ == kLayerAreas || type_ == kLayerGeometry;
}

// Points are the one geometry type left out here.
bool DataSourceLayer::HasGeometryColumn() const {
  return type_ == kLayerLines || type_ == kLayerAreas || type_ == kLayerGeometry;
}

// Read on the first successful call and kept; the layer owns the result. A failure is not
// remembered, so the next call queries again. A NULL field list gives an empty schema, while an
// unreadable one gives null.
FieldSchema* DataSourceLayer::GetFieldSchema() {
  if (schema_) return schema_.get();
  bool hasRow = false;
  sqlite3_stmt* st =
      SelectRegistryRow(*store_, "SELECT FIELDS FROM VANTIR_REGISTRY WHERE VANTIR_ID=?", registryId_, &hasRow);
  if (!st) return nullptr;
  if (hasRow) {
    // Decoded into a local first, so a failed decode never leaves a partial schema in schema_.
    auto schema = std::make_unique<FieldSchema>();
    bool ok = true;
    if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
      const int size = sqlite3_column_bytes(st, 0);
      ok = DecodeFieldList(data, static_cast<size_t>(size), schema.get());
    }
    if (ok) schema_ = std::move(schema);
  }
  sqlite3_finalize(st);
  return schema_.get();
}

// Measures the layer's table, writes the figures to the registry, and only then updates the
// members and clears stale_. A failure on the way leaves the members as they were and the layer
// still stale.
bool DataSourceLayer::RefreshStats() {
  if (!store_ || !store_->IsOpen()) return false;
  const bool geometry = IsGeometryLayer();
  std::string sql = geometry ? "SELECT COUNT(*),MIN(VANTIR_X1),MAX(VANTIR_X2),MIN(VANTIR_Y1),MAX(VANTIR_Y2) FROM " +
                                   QuoteSqlName(name_ + "_RTREE")
                             : "SELECT COUNT(*) FROM " + QuoteSqlName(name_);
  sqlite3_stmt* st = store_->Prepare(sql);
  if (!st) return false;
  int64_t count = 0;
  // Filled in the order X1, X2, Y1, Y2. On an empty layer MIN and MAX are NULL, which SQLite
  // converts to 0, so the extent becomes all zeros.
  int32_t box[4] = {0, 0, 0, 0};
  if (sqlite3_step(st) == SQLITE_ROW) {
    count = sqlite3_column_int64(st, 0);
    if (geometry) {
      for (int i = 0; i < 4; ++i) box[i] = sqlite3_column_int(st, i + 1);
    }
  }
  // Finalising returns the error of a failed step, so a query that broke off is caught here and
  // not taken for a count of 0.
  if (sqlite3_finalize(st) != SQLITE_OK) return false;
  const int32_t count32 = static_cast<int32_t>(count);

  sql = geometry
            ? "UPDATE VANTIR_REGISTRY SET VANTIR_X1=?,VANTIR_X2=?,VANTIR_Y1=?,VANTIR_Y2=?,COUNT=? WHERE VANTIR_ID=?"
            : "UPDATE VANTIR_REGISTRY SET COUNT=? WHERE VANTIR_ID=?";
  st = store_->Prepare(sql);
  if (!st) return false;
  // With geometry the box takes parameters 1 to 4, the count 5 and the row id 6; without it the
  // count is 1 and the row id 2.
  int param = 1;
  bool bound = true;
  if (geometry) {
    for (int i = 0; i < 4; ++i) bound = bound && sqlite3_bind_int64(st, param++, box[i]) == SQLITE_OK;
  }
  bound = bound && sqlite3_bind_int64(st, param++, count32) == SQLITE_OK;
  bound = bound && sqlite3_bind_int64(st, param, registryId_) == SQLITE_OK;
  const bool done = bound && sqlite3_step(st) == SQLITE_DONE;
  if (sqlite3_finalize(st) != SQLITE_OK || !done) return false;

  count_ = count32;
  if (geometry) extent_ = RectI{box[0], box[2], box[1], box[3]};
  stale_ = false;
  return true;
}

// The stored blob is a 32-bit length followed by that many bytes; only the bytes after the length
// are returned. On false the output is empty.
bool DataSourceLayer::ReadStyleBytes(std::vector<uint8_t>* out) {
  out->clear();
  if (!store_ || !store_->IsOpen()) return false;
  bool hasRow = false;
  sqlite3_stmt* st =
      SelectRegistryRow(*store_, "SELECT STYLE FROM VANTIR_REGISTRY WHERE VANTIR_ID=?", registryId_, &hasRow);
  if (!st) return false;
  bool read = false;
  // A layer fresh from CreateLayer has a NULL style and so reads as false.
  if (hasRow && sqlite3_column_type(st, 0) == SQLITE_BLOB) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
    const size_t size = static_cast<size_t>(sqlite3_column_bytes(st, 0));
    ByteCursor in(data, size);
    uint32_t n = 0;
    const uint8_t* bytes = nullptr;
    if (in.U32(n) && in.Bytes(n, &bytes)) {
      // Copied before the statement is finalised, because SQLite's blob memory goes with it.
      out->assign(bytes, bytes + n);
      read = true;
    }
  }
  const bool finalised = sqlite3_finalize(st) == SQLITE_OK;
  if (!read || !finalised) {
    out->clear();
    return false;
  }
  return true;
}

bool DataSourceLayer::LoadStyle(StyleListSink& list) {
  // Cleared before reading, so a layer without a readable style leaves an empty list and not the
  // styles of the layer loaded before.
  list.Clear();
  std::vector<uint8_t> bytes;
  if (!ReadStyleBytes(&bytes)) return false;
  list.Read(bytes.data(), bytes.size());
  return true;
}

// ---------------------------------------------------------------------------------------------
// DataSource

DataSource::~DataSource() { DataSource::Close(); }

void DataSource::FreeLayers() {
  // Layers store their statistics while the connection is still open.
  layers_.clear();
  // The index holds plain pointers to the layers just freed, so the two are emptied together.
  nameIndex_.clear();
}

// Also the way out of a failed Create or Open. Every layer pointer handed out earlier is invalid
// afterwards.
void DataSource::Close() {
  FreeLayers();
  SqliteBase::Close();
}

// Leaves an open store with an empty registry and no layers. An existing file is deleted before
// the new one is made, so a later failure does not bring it back.
bool DataSource::Create(const std::string& path) {
  Close();
  if (path.empty()) return false;
  if (FileExists(path)) {
    // Only a file is replaced; a directory (or anything unlink refuses) fails the creation.
    if (unlink(path.c_str()) != 0) return false;
  }
  if (!SqliteBase::Open(path)) return false;
  if (!ExecuteOnce(kRegistryCreate)) {
    Close();
    return false;
  }
  SetCacheSize();
  return true;
}

bool DataSource::Open(const std::string& path) {
  Close();
  // Create uses the same base Open to make a new file, so without this check a wrong path would
  // leave an empty database behind.
  if (path.empty() || !FileExists(path)) return false;
  if (!SqliteBase::Open(path)) return false;
  if (!TableExists("VANTIR_REGISTRY")) {
    Close();
    return false;
  }
  sqlite3_stmt* st = Prepare(kRegistrySelect);
  if (!st) {
    Close();
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
    const int bytes = sqlite3_column_bytes(st, 4);
    std::string name = text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
    const std::string key = LowerAscii(name);
    // Names must be unique without regard to ASCII case, or the index could reach only one of the
    // two layers. One bad row rejects the whole store. The statement is finalised before Close
    // because SQLite does not fully close a connection that still has one.
    if (key.empty() || nameIndex_.count(key) != 0) {
      sqlite3_finalize(st);
      Close();
      return false;
    }
    auto layer = std::make_unique<DataSourceLayer>(this, std::move(name),
                                                   static_cast<uint8_t>(sqlite3_column_int(st, 5) & 0xFF));
    // The columns come as X1, X2, Y1, Y2 but the rectangle is filled as X1, Y1, X2, Y2: a row of
    // 10, 50, 20, 80 becomes 10, 20, 50, 80. RefreshStats reorders its box the same way.
    layer->extent_ = RectI{sqlite3_column_int(st, 0), sqlite3_column_int(st, 2), sqlite3_column_int(st, 1),
                           sqlite3_column_int(st, 3)};
    layer->count_ = sqlite3_column_int(st, 6);
    layer->hidden_ = sqlite3_column_int64(st, 7) != 0;
    layer->scaleMin_ = sqlite3_column_int(st, 8);
    layer->scaleMax_ = sqlite3_column_int(st, 9);
    layer->registryId_ = sqlite3_column_int64(st, 10);
    // Taken before the move below empties the unique_ptr; the layer itself stays where it is, so
    // the pointer holds even when the vector grows.
    nameIndex_[key] = layer.get();
    layers_.push_back(std::move(layer));
  }
  // The loop also ends on an error. Only SQLITE_DONE means every row was read, and a partial list
  // is thrown away.
  if (sqlite3_finalize(st) != SQLITE_OK || rc != SQLITE_DONE) {
    Close();
    return false;
  }
  SetCacheSize();
  return true;
}

DataSourceLayer* DataSource::FindLayer(const std::string& name) const {
  auto it = nameIndex_.find(LowerAscii(name));
  return it == nameIndex_.end() ? nullptr : it->second;
}

DataSourceLayer* DataSource::LayerAt(int32_t i) const {
  if (i < 0 || i >= LayerCount()) return nullptr;
  return layers_[static_cast<size_t>(i)].get();
}

// Adds an attribute layer: its table and its registry row are made in one transaction, so both
// exist or neither does. The layer joins the list in memory only after the commit. Null for an
// empty, reserved or already used name, or for fields that cannot be encoded.
DataSourceLayer* DataSource::CreateLayer(const std::string& name,
                                         const std::vector<std::shared_ptr<FieldInfo>>& fields) {
  if (!IsOpen() || name.empty()) return nullptr;
  const std::string key = LowerAscii(name);
  // That name marks the coverage row, which Open keeps out of the layer list, so it is refused in
  // any letter case.
  if (key == "vantir_meta") return nullptr;
  if (FindLayer(name)) return nullptr;

  std::vector<uint8_t> blob;
  if (!EncodeFieldList(fields, &blob)) return nullptr;
  if (!Begin()) return nullptr;

  std::string sql = "CREATE TABLE " + QuoteSqlName(name) + "(VANTIR_ID INTEGER PRIMARY KEY";
  for (const auto& f : fields) {
    sql += ',';
    sql += QuoteSqlName(f->name);
    sql += TypeWord(f->type);
  }
  sql += ')';
  bool ok = ExecuteOnce(sql);
  if (ok) {
    // The first NULL lets SQLite choose the row id. The parameters are the name, the type and the
    // field list; extent and count start at 0 and the style at NULL.
    sqlite3_stmt* st = Prepare("INSERT INTO VANTIR_REGISTRY VALUES(NULL,0,0,0,0,?,?,0,?,NULL,0,0,0,NULL,NULL)");
    ok = st != nullptr;
    if (ok) {
      ok = sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_int64(st, 2, kLayerAttributes) == SQLITE_OK &&
           sqlite3_bind_blob(st, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_step(st) == SQLITE_DONE;
      // The call stands left of the && so that the statement is finalised even after a failed bind
      // or step, before the transaction ends.
      ok = sqlite3_finalize(st) == SQLITE_OK && ok;
    }
  }
  const int64_t registryId = sqlite3_last_insert_rowid(Handle());
  if (!ok || !Commit()) {
    Rollback();
    return nullptr;
  }
  auto layer = std::make_unique<DataSourceLayer>(this, name, kLayerAttributes);
  // The schema, statistics and style queries find their registry row by this id.
  layer->registryId_ = registryId;
  DataSourceLayer* result = layer.get();
  layers_.push_back(std::move(layer));
  nameIndex_[key] = result;
  return result;
}

// Leaves the coverage in the shared scratch geometry, so the caller must use it before something
// else fills that geometry. On false it is empty, also when the blob was read in part.
bool DataSource::ReadCoverage() {
  GeometryI& scratch = ScratchGeometry();
  scratch.Clear();
  sqlite3_stmt* st = Prepare("SELECT RESERVED2 FROM VANTIR_REGISTRY WHERE NAME = 'VANTIR_META'");
  if (!st) return false;
  bool ok = false;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_BLOB) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
    const size_t size = static_cast<size_t>(sqlite3_column_bytes(st, 0));
    uint8_t kind = 0;
    // The reader checks every count against the blob's length before it copies anything.
    ok = ReadGeometryBlob(data, size, &scratch, &kind);
  }
  if (sqlite3_finalize(st) != SQLITE_OK) ok = false;
  if (!ok) scratch.Clear();
  return ok;
}

}  // namespace Vantir
