// Reading rows of a spatial layer store: the SELECT built from a query filter and the cursor that
// walks its result.
#include "chartdata/data_source_query.h"

#include <sqlite3.h>

#include <cstring>

#include "chartdata/data_source.h"

namespace Vantir {

namespace {
// The store's own columns a query may name besides the fields: the row id, the geometry blob and
// the four box columns.
constexpr int64_t kMostStoreColumnsNamed = 6;
}  // namespace

bool DataSourceLayer::Query(const QueryFilter& filter, DataSourceCursor& cursor, FieldSchema* fields,
                            bool withGeometry, bool withBox) {
  cursor.Reset();
  const bool spatial = filter.mode == kQueryRectangle || filter.mode == kQueryHit;
  if (spatial && !IsGeometryLayer()) return false;
  if (!store_ || !store_->IsOpen()) return false;

  const int32_t fieldCount = fields ? fields->FieldCount() : 0;
  // No table has more columns than the connection's column limit, and no statement can name more:
  // a field list longer than that (a few bytes a field in a damaged registry) would only make a
  // statement text and a parse many times its size before the statement failed.
  if (int64_t{fieldCount} + kMostStoreColumnsNamed > sqlite3_limit(store_->Handle(), SQLITE_LIMIT_COLUMN, -1))
    return false;
  const std::string table = QuoteSqlName(name_);
  const std::string boxTable = QuoteSqlName(name_ + "_RTREE");

  std::string sql = "SELECT VANTIR_ID";
  int32_t geometryColumn = -1;
  int32_t firstFieldColumn = -1;
  int32_t boxColumn = -1;
  auto appendFields = [&]() {
    for (int32_t i = 0; i < fieldCount; ++i) {
      sql += ',';
      sql += QuoteSqlName(fields->FieldAt(i)->name);
    }
  };

  bool join = false;
  if (type_ == kLayerPoints) {
    appendFields();
    if (fieldCount > 0) firstFieldColumn = 1;
    if (withGeometry || withBox) {
      sql += ",VANTIR_X1,VANTIR_Y1";
      geometryColumn = 1 + fieldCount;
      boxColumn = geometryColumn;
    }
    join = withGeometry || withBox || spatial;
  } else if (HasGeometryColumn()) {
    if (withGeometry) {
      sql += ",VANTIR_GE";
      geometryColumn = 1;
    }
    appendFields();
    if (fieldCount > 0) firstFieldColumn = withGeometry ? 2 : 1;
    if (withBox) {
      sql += ",VANTIR_X1,VANTIR_X2,VANTIR_Y1,VANTIR_Y2";
      boxColumn = (withGeometry ? 1 : 0) + 1 + fieldCount;
    }
    join = withBox || spatial || filter.minSize > 0;
  } else {
    appendFields();
    if (fieldCount > 0) firstFieldColumn = 1;
  }

  if (join) {
    sql += " FROM " + table + "," + boxTable + " WHERE (" + table + ".VANTIR_ID=" + boxTable + ".VANTIR_RD)";
  } else {
    sql += " FROM " + table;
  }

  if (spatial) {
    const RectI& r = filter.rectangle;
    if (type_ == kLayerPoints) {
      sql += " AND (VANTIR_X1<=" + SqlInteger(r.right) + " AND VANTIR_X1>=" + SqlInteger(r.left) +
             " AND VANTIR_Y1<=" + SqlInteger(r.bottom) + " AND VANTIR_Y1>=" + SqlInteger(r.top) + ")";
    } else {
      sql += " AND (VANTIR_X1<=" + SqlInteger(r.right) + " AND VANTIR_X2>=" + SqlInteger(r.left) +
             " AND VANTIR_Y1<=" + SqlInteger(r.bottom) + " AND VANTIR_Y2>=" + SqlInteger(r.top) + ")";
    }
  }
  if (HasGeometryColumn() && filter.minSize > 0) {
    sql += " AND ((VANTIR_X2-VANTIR_X1)>=" + SqlInteger(filter.minSize) +
           " OR (VANTIR_Y2-VANTIR_Y1)>=" + SqlInteger(filter.minSize) + ")";
  }
  if (!filter.where.empty()) {
    sql += join ? " AND (" : " WHERE (";
    sql += filter.where;
    sql += ')';
  }
  if (!filter.suffix.empty()) {
    sql += ' ';
    sql += filter.suffix;
  }

  sqlite3_stmt* st = store_->Prepare(sql);
  if (!st) return false;
  if (&filter != &cursor.filter_) cursor.filter_ = filter;
  cursor.layer_ = this;
  cursor.statement_ = st;
  cursor.schema_ = fields;
  cursor.geometryColumn_ = geometryColumn;
  cursor.firstFieldColumn_ = firstFieldColumn;
  cursor.boxColumn_ = boxColumn;
  return true;
}

// ---------------------------------------------------------------------------------------------
// DataSourceCursor

DataSourceCursor::~DataSourceCursor() { Reset(); }

void DataSourceCursor::Reset() {
  if (statement_) sqlite3_finalize(statement_);
  statement_ = nullptr;
  layer_ = nullptr;
  schema_ = nullptr;
  geometryColumn_ = -1;
  firstFieldColumn_ = -1;
  boxColumn_ = -1;
}

bool DataSourceCursor::Step() {
  if (!statement_ || !layer_) return false;
  if (filter_.mode != kQueryHit) return sqlite3_step(statement_) == SQLITE_ROW;
  while (sqlite3_step(statement_) == SQLITE_ROW) {
    ShapeView view;
    if (ReadGeometry(&view) && view.HitTest(filter_.point, filter_.tolerance)) return true;
  }
  return false;
}

int32_t DataSourceCursor::FieldColumn(const std::string& fieldName) const {
  if (!statement_ || !schema_ || firstFieldColumn_ < 0) return -1;
  const int32_t index = schema_->IndexOf(fieldName);
  if (index < 0) return -1;
  return firstFieldColumn_ + index;
}

int64_t DataSourceCursor::GetInt(const std::string& fieldName) const {
  const int32_t column = FieldColumn(fieldName);
  return column < 0 ? 0 : sqlite3_column_int64(statement_, column);
}

std::string DataSourceCursor::GetText(const std::string& fieldName) const {
  const int32_t column = FieldColumn(fieldName);
  if (column < 0) return std::string();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!text) return std::string();
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

bool DataSourceCursor::ReadGeometry(ShapeView* view) {
  if (!layer_ || !layer_->HasGeometryColumn()) return false;
  *view = ShapeView{};
  if (!statement_ || geometryColumn_ < 0) return false;
  if (sqlite3_column_type(statement_, geometryColumn_) != SQLITE_BLOB) return false;
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, geometryColumn_));
  const int size = sqlite3_column_bytes(statement_, geometryColumn_);
  if (!data || size <= 0) return false;
  // The view reads int32 values in place, so the bytes must be 4-byte aligned; SQLite's row memory
  // usually is, and otherwise the blob is copied into the cursor's own buffer.
  if (reinterpret_cast<uintptr_t>(data) % alignof(int32_t) != 0) {
    alignedBlob_.assign((static_cast<size_t>(size) + 3) / 4, 0);
    std::memcpy(alignedBlob_.data(), data, static_cast<size_t>(size));
    data = reinterpret_cast<const uint8_t*>(alignedBlob_.data());
  }
  // Every count in the blob is checked against its length before the view points into it.
  if (!ViewGeometryBlob(data, static_cast<size_t>(size), view)) {
    *view = ShapeView{};
    return false;
  }
  return true;
}

}  // namespace Vantir
