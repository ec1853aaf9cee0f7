// Rows of a spatial layer store: the row buffer that writes one row (FeatureRow), the description
// of a query (QueryFilter) and the cursor over its result (DataSourceCursor).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/field_schema.h"
#include "foundation/shape.h"
#include "foundation/value_types.h"

struct sqlite3_stmt;

namespace Vantir {

class DataSourceLayer;

// The row buffer of a layer. id 0 inserts a new row, a positive id updates that row, a negative
// id is refused. The geometry points to the caller's points, which must stay valid until SaveRow
// returns. Values are keyed by field index.
struct FeatureRow {
  int32_t id = 0;
  ShapeView geometry;
  std::map<int32_t, FieldValue> values;

  // Back to the state of a new buffer (the caller's points are not touched).
  void Clear();
};

// Query modes.
constexpr uint8_t kQueryAll = 0;        // no spatial test
constexpr uint8_t kQueryRectangle = 1;  // the row's bounding box meets the rectangle
constexpr uint8_t kQueryHit = 2;        // as 1, and the geometry passes within tolerance of the point

struct QueryFilter {
  uint8_t mode = kQueryAll;  // other values act as kQueryAll
  std::string where;         // an extra SQL condition, empty for none
  std::string suffix;        // appended to the statement, e.g. "ORDER BY VANTIR_ID"
  RectI rectangle;           // world centimetres, left <= right, top <= bottom
  PointI point;              // query point for kQueryHit
  double tolerance = 0;      // world centimetres
  int32_t minSize = 0;      // a line/area row's box must be at least this wide or high; 0: none
};

// The result of DataSourceLayer::Query. Holds its statement until Reset, the next Query or its
// destruction; it must be reset before its store closes. Callers may read further columns from
// Statement() with the SQLite column calls, using the column numbers below.
class DataSourceCursor {
 public:
  DataSourceCursor() = default;
  ~DataSourceCursor();
  DataSourceCursor(const DataSourceCursor&) = delete;
  DataSourceCursor& operator=(const DataSourceCursor&) = delete;

  // Advances to the next row (under kQueryHit, the next row whose geometry is hit).
  bool Step();
  // The named selected field of the current row; 0 / empty when it was not selected.
  int64_t GetInt(const std::string& fieldName) const;
  std::string GetText(const std::string& fieldName) const;
  // The current row's geometry blob as a view (lines, areas and further geometry layers only);
  // valid until the next Step, Reset or Query. False, with the view emptied, when there is no
  // geometry column or the blob is missing or damaged; false with the view untouched on other
  // layer types.
  bool ReadGeometry(ShapeView* view);
  // Finalises the statement and forgets layer, schema and columns (the filter copy stays).
  void Reset();

  const QueryFilter& Filter() const { return filter_; }
  DataSourceLayer* Layer() const { return layer_; }
  sqlite3_stmt* Statement() const { return statement_; }
  FieldSchema* Schema() const { return schema_; }
  int32_t GeometryColumn() const { return geometryColumn_; }
  int32_t FirstFieldColumn() const { return firstFieldColumn_; }
  int32_t BoxColumn() const { return boxColumn_; }

 private:
  friend class DataSourceLayer;

  // Column of the named field; -1 when it was not selected.
  int32_t FieldColumn(const std::string& fieldName) const;

  QueryFilter filter_;
  DataSourceLayer* layer_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  FieldSchema* schema_ = nullptr;
  int32_t geometryColumn_ = -1;
  int32_t firstFieldColumn_ = -1;
  int32_t boxColumn_ = -1;
  // A copy of the current blob when SQLite's row memory is not 4-byte aligned.
  std::vector<int32_t> alignedBlob_;
};

// The smallest box around the points: (min x, min y, max x, max y); all zero for no points.
RectI ShapeBoundingBox(const ShapeView& shape);

}  // namespace Vantir
