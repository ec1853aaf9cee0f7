// The spatial layer store: a SQLite file holding a registry of layers (VANTIR_REGISTRY), one table
// per layer and, for geometry layers, a bounding-box table "<layer>_RTREE" (a plain table or a
// two-dimensional R*Tree; every statement here works on both). DataSource is the open file with
// its layer list; DataSourceLayer is one layer with its field list, statistics, style, row buffer
// for writing and the query that reads it (the row side lives in data_source_rows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/data_source_query.h"
#include "foundation/field_schema.h"
#include "foundation/sqlite_base.h"
#include "foundation/value_types.h"

namespace Vantir {

// Layer types as stored in the registry's TYPE column (low 8 bits).
constexpr uint8_t kLayerPoints = 1;
constexpr uint8_t kLayerLines = 2;
constexpr uint8_t kLayerAreas = 3;
constexpr uint8_t kLayerAttributes = 100;  // the only type this program creates
constexpr uint8_t kLayerGeometry = 101;    // rows of any kind, the kind read from each blob

// Name of the registry row that carries the store's coverage and is not a layer.
inline constexpr char kMetaRowName[] = "VANTIR_META";

// Receives a layer's style: the bytes of a display-instruction list in its stored form. The
// presentation side implements it around its instruction list (chart data cannot include it).
class StyleListSink {
 public:
  virtual ~StyleListSink() = default;
  // Empties the list.
  virtual void Clear() = 0;
  // Replaces the list's contents with the instructions stored in `data`.
  virtual void Read(const uint8_t* data, size_t size) = 0;
};

class DataSource;

// One layer of an open store. Created and destroyed only by its DataSource; a pointer to it stays
// valid until the store closes. Used on the thread that owns the store.
class DataSourceLayer {
 public:
  DataSourceLayer(DataSource* store, std::string name, uint8_t type);
  // Stores the statistics first when they are stale.
  ~DataSourceLayer();
  DataSourceLayer(const DataSourceLayer&) = delete;
  DataSourceLayer& operator=(const DataSourceLayer&) = delete;

  // The field list from the registry's FIELDS blob, read once and kept; a list cut short keeps the
  // fields before the damage. Null when the registry has no row for the layer or the blob has no
  // usable count (a later call tries again).
  FieldSchema* GetFieldSchema();
  // Recounts the rows (and, for geometry layers, the extent from the bounding-box table) and stores
  // them in the registry and the layer. False leaves values and the stale flag as they were.
  bool RefreshStats();
  // Empties the list, then reads the layer's STYLE blob (uint32 n, n bytes of instructions) into
  // it. False when there is no style, the blob is shorter than it announces, or the query fails.
  bool LoadStyle(StyleListSink& list);
  // The instruction bytes of the STYLE blob (without the count); the store side of LoadStyle.
  bool ReadStyleBytes(std::vector<uint8_t>* out);

  // --- Writing rows through the row buffer (data_source_rows.cpp). ---
  // Put a value for field i (0 .. field count - 1) into the row buffer; false when there is no
  // row buffer, no schema or i is out of range.
  bool SetFieldInt(int32_t i, int32_t v);
  bool SetFieldInt64(int32_t i, int64_t v);
  bool SetFieldDouble(int32_t i, double v);
  bool SetFieldText(int32_t i, const std::string& v);
  bool SetFieldBlob(int32_t i, const std::vector<uint8_t>& v);
  // Writes the row buffer: inserts when its id is 0, updates the row of that id when positive. The
  // layer row and its bounding box are written together or not at all. Returns the row's id (the
  // new one for an insert) or 0 on failure.
  int32_t SaveRow();
  // Deletes the row and its bounding box; deleting an id that does not exist succeeds.
  bool DeleteRow(int32_t id);

  // --- Reading (data_source_query.cpp). ---
  // Prepares one SELECT for the filter into the cursor. `fields` (may be null) selects those
  // fields by name; the caller keeps it alive while the cursor is used. False with the cursor reset
  // when the statement cannot be prepared or a spatial filter is asked of an attribute-only layer.
  bool Query(const QueryFilter& filter, DataSourceCursor& cursor, FieldSchema* fields, bool withGeometry,
             bool withBox);

  DataSource* Store() const { return store_; }
  const std::string& Name() const { return name_; }
  uint8_t Type() const { return type_; }
  int32_t Count() const { return count_; }
  const RectI& Extent() const { return extent_; }
  int32_t ScaleMinimum() const { return scaleMin_; }
  int32_t ScaleMaximum() const { return scaleMax_; }
  bool Hidden() const { return hidden_; }
  bool Stale() const { return stale_; }
  // The row buffer: null until a caller sets one; the layer owns it from then on.
  FeatureRow* Row() const { return row_.get(); }
  void SetRow(std::unique_ptr<FeatureRow> row) { row_ = std::move(row); }

  // Points, lines, areas or further geometry: the layer has a bounding-box table.
  bool IsGeometryLayer() const;
  // Lines, areas or further geometry: the layer table has the VANTIR_GE column.
  bool HasGeometryColumn() const;

 private:
  friend class DataSource;

  bool SetFieldValue(int32_t i, FieldValue&& value);
  int32_t InsertRow();
  int32_t UpdateRow();

  DataSource* store_;
  std::string name_;
  uint8_t type_;
  // The layer's registry row: its field list, style and statistics are read and written by this
  // row id, which SQLite finds without reading the registry through (a style is read per tile).
  int64_t registryId_ = 0;
  int32_t count_ = 0;
  RectI extent_;
  int32_t scaleMin_ = 0;
  int32_t scaleMax_ = 0;
  bool hidden_ = false;
  std::unique_ptr<FieldSchema> schema_;
  bool stale_ = false;
  std::unique_ptr<FeatureRow> row_;
};

// One spatial layer store file. Owns its layers. Not synchronised: one thread at a time (chart
// sources on the render thread, the other stores on their owner's thread).
class DataSource : public SqliteBase {
 public:
  DataSource() = default;
  ~DataSource() override;

  // Makes a new, empty store (registry only), replacing whatever is at the path.
  bool Create(const std::string& path);
  // Opens an existing store and reads its layer list. Refuses a missing file, a file without the
  // registry, a layer without a name and two layers whose names differ only in letter case.
  bool Open(const std::string& path) override;
  // Stores the statistics of every stale layer, frees the layers and closes the connection.
  void Close() override;

  // The layer of that name, ASCII letter case ignored; null when none.
  DataSourceLayer* FindLayer(const std::string& name) const;
  // Adds an attribute-only layer: its table and registry row in one transaction. Null when no
  // store is open, the name is empty, reserved or taken, or anything fails.
  DataSourceLayer* CreateLayer(const std::string& name, const std::vector<std::shared_ptr<FieldInfo>>& fields);
  // Decodes the meta row's coverage into ScratchGeometry(); false (scratch emptied) when there is
  // no meta row, no coverage or the blob is damaged.
  bool ReadCoverage();

  int32_t LayerCount() const { return static_cast<int32_t>(layers_.size()); }
  // Null when the index is out of range.
  DataSourceLayer* LayerAt(int32_t i) const;

 private:
  void FreeLayers();

  std::vector<std::unique_ptr<DataSourceLayer>> layers_;
  std::map<std::string, DataSourceLayer*> nameIndex_;  // lower-cased name -> layer
};

// A table or column name between backquotes, every backquote inside it doubled, so that no name
// can end the quoting early.
std::string QuoteSqlName(const std::string& name);
// An integer as the decimal text of an SQL literal.
std::string SqlInteger(int64_t value);

// The FIELDS blob of a field list: int32 count, then per field a type byte, a uint16 name length
// and the UTF-8 name. False when a name is longer than 65535 bytes or there are too many fields.
bool EncodeFieldList(const std::vector<std::shared_ptr<FieldInfo>>& fields, std::vector<uint8_t>* out);
// Reads a FIELDS blob into the schema (through AddField). Every count and length is checked
// against the blob. A list cut short (a count the blob cannot hold, an entry that runs past the
// end) ends at its last whole entry and is kept; only a blob without a readable count, or with a
// negative one, is refused (false, the schema untouched).
bool DecodeFieldList(const uint8_t* data, size_t size, FieldSchema* schema);

}  // namespace Vantir
