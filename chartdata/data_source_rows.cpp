// Writing rows of a spatial layer store: the row buffer's values, insert and update of a row with
// its bounding box, and deletion.
#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "chartdata/data_source.h"

namespace Vantir {

namespace {

// Runs a one-shot statement and requires that it changed exactly `changes` rows (-1: any number).
bool ExecuteChanging(DataSource& db, const std::string& sql, int changes) {
  if (!db.ExecuteOnce(sql)) return false;
  // The count belongs to the connection's latest finished statement, so it has to be read before
  // anything else runs on this handle.
  return changes < 0 || sqlite3_changes(db.Handle()) == changes;
}

// Makes one layer save all or nothing: the layer row and its bounding box are written inside a
// savepoint, which nests inside a caller's transaction and starts one of its own otherwise.
class SaveScope {
 public:
  explicit SaveScope(DataSource& db) : db_(db), open_(db.ExecuteOnce("SAVEPOINT vantir_save_row")) {}
  ~SaveScope() {
    // Any early return in a save or delete ends here and undoes what was written since the
    // savepoint. ROLLBACK TO reverts the changes but leaves the savepoint open, so RELEASE must
    // follow; without it the transaction would stay open.
    if (!open_) return;
    db_.ExecuteOnce("ROLLBACK TO vantir_save_row");
    db_.ExecuteOnce("RELEASE vantir_save_row");
  }
  bool Opened() const { return open_; }
  bool Release() {
    if (!open_) return false;
    // Cleared before the RELEASE so that the destructor does not roll back a savepoint that is
    // already gone.
    open_ = false;
    // Without an enclosing transaction this RELEASE is the commit and can fail, for instance when
    // the database is busy. The savepoint then still exists and is undone and closed here.
    if (db_.ExecuteOnce("RELEASE vantir_save_row")) return true;
    db_.ExecuteOnce("ROLLBACK TO vantir_save_row");
    db_.ExecuteOnce("RELEASE vantir_save_row");
    return false;
  }

 private:
  DataSource& db_;
  bool open_;
};

// Binds a present value by the declared type of its field.
bool BindValue(sqlite3_stmt* st, int param, uint8_t fieldType, const FieldValue& value) {
  switch (fieldType) {
    case kFieldInt32:
    case kFieldBool:
      return sqlite3_bind_int64(st, param, value.ToInt()) == SQLITE_OK;
    case kFieldInt64:
      return sqlite3_bind_int64(st, param, value.ToInt64()) == SQLITE_OK;
    case kFieldDouble:
      return sqlite3_bind_double(st, param, value.ToDouble()) == SQLITE_OK;
    case kFieldBlob: {
      int32_t size = 0;
      const uint8_t* bytes = value.RawBytes(&size);
      // A null pointer would bind NULL: an empty byte string stays an empty blob.
      if (!bytes || size <= 0) return sqlite3_bind_zeroblob(st, param, 0) == SQLITE_OK;
      // SQLITE_STATIC makes no copy: the bytes must stay in place until the statement is
      // finalised, which RunRowStatement does while the row buffer still holds the value.
      return sqlite3_bind_blob(st, param, bytes, size, SQLITE_STATIC) == SQLITE_OK;
    }
    default: {
      const std::string text = value.ToText();
      // The text is a local that dies with this case, so SQLite has to take its own copy.
      return sqlite3_bind_text(st, param, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
  }
}

// Prepares an INSERT or UPDATE of one row, binds the geometry blob first (when there is one) and
// then every value that is set, in field order, and runs it once. A NULL value is written into the
// SQL text by the caller and binds nothing.
bool RunRowStatement(DataSource& db, const std::string& sql, const std::vector<uint8_t>* blob,
                     const std::map<int32_t, FieldValue>& values, const FieldSchema* schema) {
  sqlite3_stmt* st = db.Prepare(sql);
  if (!st) return false;
  int param = 1;
  bool ok = true;
  if (blob) {
    ok = sqlite3_bind_blob(st, param++, blob->data(), static_cast<int>(blob->size()), SQLITE_STATIC) == SQLITE_OK;
  }
  // The map iterates by ascending field index, the same order in which the callers wrote the
  // placeholders. With a blob and values for fields 0, 2 (NULL) and 4, the blob is parameter 1,
  // field 0 is 2 and field 4 is 3; field 2 uses no number.
  for (const auto& [index, value] : values) {
    if (!ok) break;
    if (value.Tag() == kFieldNone) continue;
    ok = BindValue(st, param++, schema->FieldAt(index)->type, value);
  }
  ok = ok && sqlite3_step(st) == SQLITE_DONE;
  // Finalize stands on the left of the && so that the statement is freed even when a bind or the
  // step failed.
  return sqlite3_finalize(st) == SQLITE_OK && ok;
}

}  // namespace

void FeatureRow::Clear() {
  id = 0;
  geometry = ShapeView{};
  values.clear();
}

RectI ShapeBoundingBox(const ShapeView& shape) {
  if (shape.pointCount <= 0 || !shape.points) return RectI{};
  // Starting from the first point rather than from zeros keeps the origin out of the box: (3,9)
  // and (-2,4) give left -2, top 4, right 3, bottom 9.
  RectI box{shape.points[0].x, shape.points[0].y, shape.points[0].x, shape.points[0].y};
  for (int32_t i = 1; i < shape.pointCount; ++i) {
    const PointI& p = shape.points[i];
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool DataSourceLayer::SetFieldValue(int32_t i, FieldValue&& value) {
  if (!row_) return false;
  FieldSchema* schema = GetFieldSchema();
  if (!schema || i < 0 || i >= schema->FieldCount()) return false;
  // Setting a field again replaces its earlier value. The value's type is not compared with the
  // field's here; BindValue converts it to the declared type when the row is saved.
  row_->values[i] = std::move(value);
  return true;
}

bool DataSourceLayer::SetFieldInt(int32_t i, int32_t v) {
  FieldValue value;
  value.SetInt(v);
  return SetFieldValue(i, std::move(value));
}

bool DataSourceLayer::SetFieldInt64(int32_t i, int64_t v) {
  FieldValue value;
  value.SetInt64(v);
  return SetFieldValue(i, std::move(value));
}

bool DataSourceLayer::SetFieldDouble(int32_t i, double v) {
  FieldValue value;
  value.SetDouble(v);
  return SetFieldValue(i, std::move(value));
}

bool DataSourceLayer::SetFieldText(int32_t i, const std::string& v) {
  FieldValue value;
  value.SetText(v);
  return SetFieldValue(i, std::move(value));
}

bool DataSourceLayer::SetFieldBlob(int32_t i, const std::vector<uint8_t>& v) {
  FieldValue value;
  value.SetBlob(v);
  return SetFieldValue(i, std::move(value));
}

int32_t DataSourceLayer::SaveRow() {
  if (!row_ || row_->id < 0 || !store_ || !store_->IsOpen()) return 0;
  // Neither path clears the buffer or stores the new id in it, so a second SaveRow with id 0
  // inserts another row.
  return row_->id == 0 ? InsertRow() : UpdateRow();
}

int32_t DataSourceLayer::InsertRow() {
  const bool geometry_layer = IsGeometryLayer();
  // A new row in a geometry layer needs a shape, since its bounding box is written along with it.
  if (geometry_layer && row_->geometry.kind == 0) return 0;
  const bool blobColumn = HasGeometryColumn();

  std::vector<uint8_t> blob;
  if (blobColumn && row_->geometry.Serialize(blob) == 0) return 0;

  FieldSchema* schema = row_->values.empty() ? nullptr : GetFieldSchema();
  std::string sql = "INSERT INTO " + QuoteSqlName(name_) + " (VANTIR_ID";
  if (blobColumn) sql += ",VANTIR_GE";
  std::string params = ") VALUES (NULL";
  if (blobColumn) params += ",?";
  // Column names and value list grow in step. On a layer with a geometry column, a set field A and
  // a NULL field B give (VANTIR_ID,VANTIR_GE,`A`,`B`) VALUES (NULL,?,?,NULL).
  for (const auto& [index, value] : row_->values) {
    const auto field = schema ? schema->FieldAt(index) : nullptr;
    if (!field) return 0;
    sql += ',';
    sql += QuoteSqlName(field->name);
    params += value.Tag() == kFieldNone ? ",NULL" : ",?";
  }
  sql += params;
  sql += ')';

  SaveScope scope(*store_);
  if (!scope.Opened()) return 0;
  if (!RunRowStatement(*store_, sql, blobColumn ? &blob : nullptr, row_->values, schema)) return 0;

  // Read before the box is inserted, because that insert can change the connection's last row id.
  const int64_t rowid = sqlite3_last_insert_rowid(store_->Handle());
  // Ids are int32 throughout the interface. A row id beyond that range is refused, and leaving the
  // scope takes the inserted row out again.
  if (rowid <= 0 || rowid > std::numeric_limits<int32_t>::max()) return 0;
  const int32_t id = static_cast<int32_t>(rowid);

  if (geometry_layer) {
    const RectI box = ShapeBoundingBox(row_->geometry);
    // The values go in as minimum and maximum per axis, not in RectI's order: left -2, top 4,
    // right 3, bottom 9 is written as -2,3,4,9 after the id.
    const std::string boxSql = "INSERT INTO " + QuoteSqlName(name_ + "_RTREE") + " VALUES (" + SqlInteger(id) + "," +
                                SqlInteger(box.left) + "," + SqlInteger(box.right) + "," + SqlInteger(box.top) + "," +
                                SqlInteger(box.bottom) + ")";
    if (!ExecuteChanging(*store_, boxSql, -1)) return 0;
  }
  if (!scope.Release()) return 0;
  stale_ = true;
  return id;
}

int32_t DataSourceLayer::UpdateRow() {
  const int32_t id = row_->id;
  // On an update, kind 0 means that the stored geometry and box stay as they are.
  const bool withGeometry = IsGeometryLayer() && row_->geometry.kind != 0;
  const bool setBlob = withGeometry && HasGeometryColumn();
  // An update with neither values nor geometry counts as a failure, not as a save without effect.
  if (row_->values.empty() && !withGeometry) return 0;

  std::vector<uint8_t> blob;
  if (setBlob && row_->geometry.Serialize(blob) == 0) return 0;

  SaveScope scope(*store_);
  if (!scope.Opened()) return 0;

  // A point layer keeps its position only in its bounding box: without values only the box moves.
  if (!row_->values.empty() || setBlob) {
    FieldSchema* schema = row_->values.empty() ? nullptr : GetFieldSchema();
    std::string sql = "UPDATE " + QuoteSqlName(name_);
    bool first = true;
    if (setBlob) {
      sql += " SET VANTIR_GE=?";
      first = false;
    }
    for (const auto& [index, value] : row_->values) {
      const auto field = schema ? schema->FieldAt(index) : nullptr;
      if (!field) return 0;
      sql += first ? " SET " : ",";
      first = false;
      sql += QuoteSqlName(field->name);
      sql += value.Tag() == kFieldNone ? "=NULL" : "=?";
    }
    sql += " WHERE VANTIR_ID=" + SqlInteger(id);

    // An UPDATE that matches no row still runs without error, so only the change count reveals an
    // id that does not exist.
    if (!RunRowStatement(*store_, sql, setBlob ? &blob : nullptr, row_->values, schema) ||
        sqlite3_changes(store_->Handle()) != 1) {
      return 0;
    }
  }

  if (withGeometry) {
    const RectI box = ShapeBoundingBox(row_->geometry);
    const std::string boxSql = "UPDATE " + QuoteSqlName(name_ + "_RTREE") + " SET VANTIR_X1=" + SqlInteger(box.left) +
                                ",VANTIR_X2=" + SqlInteger(box.right) + ",VANTIR_Y1=" + SqlInteger(box.top) +
                                ",VANTIR_Y2=" + SqlInteger(box.bottom) + " WHERE VANTIR_RD=" + SqlInteger(id);
    // Exactly one box must change. A missing box row fails the save and undoes the layer row's
    // update too; for a point layer without values this is the only check that the id exists.
    if (!ExecuteChanging(*store_, boxSql, 1)) return 0;
  }
  if (!scope.Release()) return 0;
  // Changing values alone affects neither the row count nor the extent, so the statistics stay
  // valid.
  if (withGeometry) stale_ = true;
  return id;
}

bool DataSourceLayer::DeleteRow(int32_t id) {
  if (!store_ || !store_->IsOpen()) return false;
  SaveScope scope(*store_);
  if (!scope.Opened()) return false;
  if (!store_->ExecuteOnce("DELETE FROM " + QuoteSqlName(name_) + " WHERE VANTIR_ID=" + SqlInteger(id))) return false;
  // Attribute-only layers have no box table, and naming one here would make the delete fail.
  if (IsGeometryLayer() &&
      !store_->ExecuteOnce("DELETE FROM " + QuoteSqlName(name_ + "_RTREE") + " WHERE VANTIR_RD=" + SqlInteger(id))) {
    return false;
  }
  if (!scope.Release()) return false;
  // Set even when no row matched the id, since the change count is not looked at here.
  stale_ = true;
  return true;
}

}  // namespace Vantir
