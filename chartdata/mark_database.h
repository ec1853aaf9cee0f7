// The file layout shared by the user-mark database ("usermark.lst") and the chart corrections
// list ("correct.lst"): a spatial layer store whose first layer is an attribute-only table with
// the eight mark columns, the vertex blob of its "GEOM" column, and one reader of its rows.
//
// A MarkDatabase is opened for one operation and closed again; it belongs to the thread that
// opened it. The rows it reads are copied out, so nothing it hands out outlives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chartdata/data_source.h"
#include "foundation/value_types.h"

namespace Vantir {

// The mark columns, in the order a new file has them. Files made elsewhere may order them
// differently; they are always found by name, without regard to ASCII letter case.
enum MarkColumn : int32_t {
  kMarkOrderNumber = 0,  // int32: sort key of the load; never written here
  kMarkName = 1,         // text: the style name
  kMarkPrim = 2,         // int32: 1 point, 2 line, 3 area, 4 circle
  kMarkGeom = 3,         // blob: the vertices (EncodeMarkVertices)
  kMarkLast = 4,         // int64: seconds since 1970 of the last write
  kMarkJson = 5,         // text: the mark document (user marks) or the scale limit (corrections)
  kMarkReserved1 = 6,    // text: a circle's radius in centimetres
  kMarkReserved2 = 7,    // blob: a correction's label
  kMarkColumnCount = 8,
};

// The column name of a MarkColumn ("OrderNumber" ... "Reserved2").
const char* MarkColumnName(int32_t column);

// The name of the one layer of a new file.
inline constexpr char kMarkLayerName[] = "Default";

// One row as read: every column of the layout, absent values read as 0 or empty.
struct MarkRow {
  int32_t id = 0;
  int32_t orderNumber = 0;
  int32_t prim = 0;
  std::string name;
  int64_t last = 0;
  std::string json;          // the column as text
  int64_t jsonInteger = 0;   // the column through SQLite's integer conversion ("{..." reads 0)
  std::vector<PointI> vertices;
  double reserved1 = 0;      // the column through SQLite's floating conversion
  std::vector<uint8_t> reserved2;
};

class MarkDatabase : public DataSource {
 public:
  MarkDatabase() = default;
  ~MarkDatabase() override;

  // Makes a new file at `path` (replacing one that is there) with the registry and the layer
  // "Default" of the eight columns. On failure the half-made file is deleted.
  bool Create(const std::string& path);
  // Opens an existing file and accepts it only when its first layer is attribute-only (type 100)
  // with a readable field list holding all eight columns; otherwise closes it and returns false.
  bool OpenChecked(const std::string& path);
  // The first layer once the file was accepted; null otherwise.
  DataSourceLayer* Table() const { return table_; }
  void Close() override;

  // The field index of a column in the accepted table; -1 when closed.
  int32_t FieldIndex(int32_t column) const;
  // Reads every row, ordered by "OrderNumber" and then by row id (so that rows with equal or absent
  // order numbers keep a stable order), and hands each to `visit`. False when nothing is open or the
  // query cannot be prepared; rows already handed out stay handed out.
  bool ReadRows(const std::function<void(MarkRow&)>& visit);

 private:
  DataSourceLayer* table_ = nullptr;
  int32_t fieldIndex_[kMarkColumnCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The "GEOM" blob: each vertex as two little-endian int32 x, y; no count, header or trailer.
std::vector<uint8_t> EncodeMarkVertices(const std::vector<PointI>& vertices);
// Appends the complete 8-byte groups of the blob as vertices; a shorter tail is ignored.
void DecodeMarkVertices(const uint8_t* data, size_t size, std::vector<PointI>* out);

}  // namespace Vantir
