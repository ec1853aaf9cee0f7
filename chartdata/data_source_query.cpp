// Reading rows of a spatial layer store: the SELECT built from a query filter and the cursor that
// walks its result.
#include "chartdata/data_source_query.h"

#include <sqlite3.h>

#include <cstring>

#include "chartdata/data_source.h"

namespace Vantir {

namespace {

std::string Decimal(int64_t v) { return std::to_string(v); }

}  // namespace

bool DataSourceLayer::Query(const QueryFilter& filter, DataSourceCursor& cursor, FieldSchema* fields,
                            bool with_geometry, bool with_box) {
  cursor.Reset();
  const bool spatial = filter.mode == kQueryRectangle || filter.mode == kQueryHit;
  if (spatial && !IsGeometryLayer()) return false;
  if (!store_ || !store_->IsOpen()) return false;

  const int32_t field_count = fields ? fields->FieldCount() : 0;
  const std::string table = QuoteSqlName(name_);
  const std::string box_table = QuoteSqlName(name_ + "_RTREE");

  std::string sql = "SELECT VANTIR_ID";
  int32_t geometry_column = -1;
  int32_t first_field_column = -1;
  int32_t box_column = -1;
  auto append_fields = [&]() {
    for (int32_t i = 0; i < field_count; ++i) {
      sql += ',';
      sql += QuoteSqlName(fields->FieldAt(i)->name);
    }
  };

  bool join = false;
  if (type_ == kLayerPoints) {
    append_fields();
    if (field_count > 0) first_field_column = 1;
    if (with_geometry || with_box) {
      sql += ",VANTIR_X1,VANTIR_Y1";
      geometry_column = 1 + field_count;
      box_column = geometry_column;
    }
    join = with_geometry || with_box || spatial;
  } else if (HasGeometryColumn()) {
    if (with_geometry) {
      sql += ",VANTIR_GE";
      geometry_column = 1;
    }
    append_fields();
    if (field_count > 0) first_field_column = with_geometry ? 2 : 1;
    if (with_box) {
      sql += ",VANTIR_X1,VANTIR_X2,VANTIR_Y1,VANTIR_Y2";
      box_column = (with_geometry ? 1 : 0) + 1 + field_count;
    }
    join = with_box || spatial || filter.min_size > 0;
  } else {
    append_fields();
    if (field_count > 0) first_field_column = 1;
  }

  if (join) {
    sql += " FROM " + table + "," + box_table + " WHERE (" + table + ".VANTIR_ID=" + box_table + ".VANTIR_RD)";
  } else {
    sql += " FROM " + table;
  }

  if (spatial) {
    const RectI& r = filter.rectangle;
    if (type_ == kLayerPoints) {
      sql += " AND (VANTIR_X1<=" + Decimal(r.right) + " AND VANTIR_X1>=" + Decimal(r.left) +
             " AND VANTIR_Y1<=" + Decimal(r.bottom) + " AND VANTIR_Y1>=" + Decimal(r.top) + ")";
    } else {
      sql += " AND (VANTIR_X1<=" + Decimal(r.right) + " AND VANTIR_X2>=" + Decimal(r.left) +
             " AND VANTIR_Y1<=" + Decimal(r.bottom) + " AND VANTIR_Y2>=" + Decimal(r.top) + ")";
    }
  }
  if (HasGeometryColumn() && filter.min_size > 0) {
    sql += " AND ((VANTIR_X2-VANTIR_X1)>=" + Decimal(filter.min_size) +
           " OR (VANTIR_Y2-VANTIR_Y1)>=" + Decimal(filter.min_size) + ")";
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
  cursor.geometry_column_ = geometry_column;
  cursor.first_field_column_ = first_field_column;
  cursor.box_column_ = box_column;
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
  geometry_column_ = -1;
  first_field_column_ = -1;
  box_column_ = -1;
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

int32_t DataSourceCursor::FieldColumn(const std::string& field_name) const {
  if (!statement_ || !schema_ || first_field_column_ < 0) return -1;
  const int32_t index = schema_->IndexOf(field_name);
  if (index < 0) return -1;
  return first_field_column_ + index;
}

int64_t DataSourceCursor::GetInt(const std::string& field_name) const {
  const int32_t column = FieldColumn(field_name);
  return column < 0 ? 0 : sqlite3_column_int64(statement_, column);
}

std::string DataSourceCursor::GetText(const std::string& field_name) const {
  const int32_t column = FieldColumn(field_name);
  if (column < 0) return std::string();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!text) return std::string();
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

bool DataSourceCursor::ReadGeometry(ShapeView* view) {
  if (!layer_ || !layer_->HasGeometryColumn()) return false;
  *view = ShapeView{};
  if (!statement_ || geometry_column_ < 0) return false;
  if (sqlite3_column_type(statement_, geometry_column_) != SQLITE_BLOB) return false;
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, geometry_column_));
  const int size = sqlite3_column_bytes(statement_, geometry_column_);
  if (!data || size <= 0) return false;
  // The view reads int32 values in place, so the bytes must be 4-byte aligned; SQLite's row memory
  // usually is, and otherwise the blob is copied into the cursor's own buffer.
  if (reinterpret_cast<uintptr_t>(data) % alignof(int32_t) != 0) {
    aligned_blob_.assign((static_cast<size_t>(size) + 3) / 4, 0);
    std::memcpy(aligned_blob_.data(), data, static_cast<size_t>(size));
    data = reinterpret_cast<const uint8_t*>(aligned_blob_.data());
  }
  // Every count in the blob is checked against its length before the view points into it.
  if (!ViewGeometryBlob(data, static_cast<size_t>(size), view)) {
    *view = ShapeView{};
    return false;
  }
  return true;
}

}  // namespace Vantir
