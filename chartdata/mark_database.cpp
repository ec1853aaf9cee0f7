// The mark-layout store: creation with the eight columns, the column check, the row reader and
// the vertex blob.
#include "chartdata/mark_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "foundation/byte_cursor.h"
#include "foundation/file_system.h"

namespace Vantir {
namespace {

// Stores marks in an SQLite table whose eight columns are located by name. Create builds a file,
// closes it and hands over to OpenChecked, which fills fieldIndex_ and then table_. ReadRows and
// FieldIndex depend on both, so they give false or -1 until a check has succeeded. ReadRows turns
// each result row into a MarkRow, passing the geometry bytes through DecodeMarkVertices, which
// reads back what EncodeMarkVertices wrote.
struct ColumnSpec {
  const char* name;
  uint8_t type;
};

// Indexed by MarkColumn, so the rows must stay in the enum's order: kColumns[kMarkGeom] is entry
// 3, "GEOM".
constexpr ColumnSpec kColumns[kMarkColumnCount] = {
    {"OrderNumber", kFieldInt32}, {"Name", kFieldText}, {"PRIM", kFieldInt32},     {"GEOM", kFieldBlob},
    {"Last", kFieldInt64},        {"Json", kFieldText}, {"Reserved1", kFieldText}, {"Reserved2", kFieldBlob},
};

// The text is fetched before its size because SQLite may convert the value to text first, and the
// size must be that of the converted form. Taking the size rather than stopping at a zero byte
// keeps embedded zeros. NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* st, int col) {
  const unsigned char* text = sqlite3_column_text(st, col);
  const int size = sqlite3_column_bytes(st, col);
  if (!text || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

std::vector<uint8_t> ColumnBlob(sqlite3_stmt* st, int col) {
  const void* data = sqlite3_column_blob(st, col);
  const int size = sqlite3_column_bytes(st, col);
  if (!data || size <= 0) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace

const char* MarkColumnName(int32_t column) {
  if (column < 0 || column >= kMarkColumnCount) return "";
  return kColumns[column].name;
}

// A virtual call in a destructor runs this class's own Close, which goes on to the base's.
MarkDatabase::~MarkDatabase() { Close(); }

void MarkDatabase::Close() {
  table_ = nullptr;
  std::fill(std::begin(fieldIndex_), std::end(fieldIndex_), -1);
  DataSource::Close();
}

bool MarkDatabase::Create(const std::string& path) {
  Close();
  if (!DataSource::Create(path)) {
    if (!path.empty() && FileExists(path)) unlink(path.c_str());
    return false;
  }
  std::vector<std::shared_ptr<FieldInfo>> fields;
  for (const ColumnSpec& c : kColumns) fields.push_back(std::make_shared<FieldInfo>(c.name, c.type));
  if (!CreateLayer(kMarkLayerName, fields)) {
    // The store is closed before its file is removed, so no connection stays open on a deleted
    // file.
    Close();
    unlink(path.c_str());
    return false;
  }
  Close();
  // Reopening goes through the same check every later operation makes.
  return OpenChecked(path);
}

bool MarkDatabase::OpenChecked(const std::string& path) {
  Close();
  if (!DataSource::Open(path)) return false;
  DataSourceLayer* first = LayerAt(0);
  // An empty store, a first layer of another type and an unreadable field list all end as a null
  // schema and share one refusal.
  FieldSchema* schema = first && first->Type() == kLayerAttributes ? first->GetFieldSchema() : nullptr;
  if (!schema) {
    Close();
    return false;
  }
  // Indexes gather in a local array and are published together with table_ only when all eight
  // names were found.
  int32_t found[kMarkColumnCount];
  for (int32_t c = 0; c < kMarkColumnCount; ++c) {
    found[c] = schema->IndexOf(kColumns[c].name);
    if (found[c] < 0) {
      Close();
      return false;
    }
  }
  std::copy(std::begin(found), std::end(found), std::begin(fieldIndex_));
  table_ = first;
  return true;
}

int32_t MarkDatabase::FieldIndex(int32_t column) const {
  if (!table_ || column < 0 || column >= kMarkColumnCount) return -1;
  return fieldIndex_[column];
}

bool MarkDatabase::ReadRows(const std::function<void(MarkRow&)>& visit) {
  if (!table_) return false;
  FieldSchema* schema = table_->GetFieldSchema();
  if (!schema) return false;
  QueryFilter filter;
  filter.mode = kQueryAll;
  filter.suffix = "ORDER BY OrderNumber,VANTIR_ID";
  DataSourceCursor cursor;
  if (!table_->Query(filter, cursor, schema, false, false)) return false;
  sqlite3_stmt* st = cursor.Statement();
  const int first = cursor.FirstFieldColumn();
  // Maps a mark column to its result column: with first at 1 and "GEOM" at field index 4, the blob
  // is read from column 5.
  auto col = [&](int32_t column) { return first + fieldIndex_[column]; };
  while (sqlite3_step(st) == SQLITE_ROW) {
    MarkRow row;
    row.id = sqlite3_column_int(st, 0);
    row.orderNumber = sqlite3_column_int(st, col(kMarkOrderNumber));
    row.prim = sqlite3_column_int(st, col(kMarkPrim));
    row.name = ColumnText(st, col(kMarkName));
    row.last = sqlite3_column_int64(st, col(kMarkLast));
    row.json = ColumnText(st, col(kMarkJson));
    // Reads the same column again as a number: the text "25000" gives 25000. The string above is
    // already a copy, so this cannot disturb it.
    row.jsonInteger = sqlite3_column_int64(st, col(kMarkJson));
    // The vertices are decoded from the row's own bytes, not from a copy of them.
    const void* geom = sqlite3_column_blob(st, col(kMarkGeom));
    const int geomBytes = sqlite3_column_bytes(st, col(kMarkGeom));
    if (geom && geomBytes > 0)
      DecodeMarkVertices(static_cast<const uint8_t*>(geom), static_cast<size_t>(geomBytes), &row.vertices);
    row.reserved1 = sqlite3_column_double(st, col(kMarkReserved1));
    row.reserved2 = ColumnBlob(st, col(kMarkReserved2));
    // The row is local to this round, so the visitor may move its contents out.
    visit(row);
  }
  cursor.Reset();
  return true;
}

std::vector<uint8_t> EncodeMarkVertices(const std::vector<PointI>& vertices) {
  std::vector<uint8_t> out;
  out.reserve(vertices.size() * 8);
  auto put = [&out](int32_t v) {
    // Shifting the unsigned form keeps negatives well defined: -2 becomes 0xFFFFFFFE and is stored
    // as FE FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
  };
  for (const PointI& p : vertices) {
    put(p.x);
    put(p.y);
  }
  return out;
}

void DecodeMarkVertices(const uint8_t* data, size_t size, std::vector<PointI>* out) {
  if (!data || !out) return;
  // Cutting the size to a multiple of 8 makes the loop stop between vertices: 20 bytes become 16,
  // giving two vertices.
  ByteCursor in(data, size - size % 8);
  out->reserve(out->size() + size / 8);
  PointI p;
  while (in.I32(p.x) && in.I32(p.y)) out->push_back(p);
}

}  // namespace Vantir
