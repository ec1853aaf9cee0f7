// Writer of spatial layer stores for tests and benchmarks: the registry, geometry layers with their
// bounding-box tables (plain or R*Tree), rows, the meta row and raw registry blobs, all written
// by SQL with nothing taken from the store's own code, so that damaged stores are easy to build.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/value_types.h"

struct sqlite3;

namespace Vantir::TestSupport {

enum class BoxTable { kPlain, kRTree };

struct FieldSpec {
  std::string name;
  uint8_t type;  // 1 int32, 2 int64, 3 double, 4 text, 5 blob, 6 bool
};

// The FIELDS blob of the registry: int32 count, then type byte, uint16 length and name per field.
std::vector<uint8_t> FieldListBlob(const std::vector<FieldSpec>& fields);

// One open store file. Every method returns false when its SQL fails.
class SpatialStoreWriter {
 public:
  SpatialStoreWriter() = default;
  ~SpatialStoreWriter();
  SpatialStoreWriter(const SpatialStoreWriter&) = delete;
  SpatialStoreWriter& operator=(const SpatialStoreWriter&) = delete;

  // Creates (replacing) the file with an empty registry.
  bool Create(const std::string& path);
  // Opens an existing file as it is.
  bool Open(const std::string& path);
  void Close();

  // Adds a layer of type 1, 2, 3 or 101 (layer table, bounding-box table, registry row) or any
  // other type (layer table and registry row only). The registry's COUNT and extent start at 0.
  bool AddLayer(const std::string& name, uint8_t type, const std::vector<FieldSpec>& fields,
                BoxTable boxes = BoxTable::kRTree);
  // Writes one row with the given geometry blob (omitted for point layers, whose position is only
  // in the box) and box, and text values for the fields in order (an empty optional list writes
  // none). Returns the row id or 0.
  int64_t AddRow(const std::string& layer, uint8_t type, const std::vector<uint8_t>& blob, const RectI& box,
                 const std::vector<std::pair<std::string, std::string>>& text_values = {});
  // Registry edits: the meta row (coverage in RESERVED2), a layer's STYLE, FIELDS or NAME.
  bool AddMetaRow(const std::vector<uint8_t>& coverage);
  bool SetStyleBlob(const std::string& layer, const std::vector<uint8_t>& blob);
  bool SetFieldsBlob(const std::string& layer, const std::vector<uint8_t>& blob);
  // Adds a registry row only (no tables), e.g. with an empty name or a clashing one.
  bool AddRegistryRow(const std::string& name, uint8_t type);
  bool Execute(const std::string& sql);
  bool Begin() { return Execute("BEGIN"); }
  bool Commit() { return Execute("COMMIT"); }

  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A STYLE blob: uint32 n followed by the n bytes.
std::vector<uint8_t> StyleBlob(const std::vector<uint8_t>& instructions);

}  // namespace Vantir::TestSupport
