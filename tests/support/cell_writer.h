// Writers of the chart data formats for tests and benchmarks: cells (".vtc"), "cells.cat",
// "global.smc" and "global.ftb". Small and exact: every field is written as the readers expect,
// and tests damage the bytes afterwards to exercise the readers' checks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chartdata/cell_file.h"
#include "foundation/value_types.h"

namespace Vantir::TestSupport {

using Attributes = std::vector<std::pair<int32_t, std::string>>;

// One edge reference of a geometry record.
struct EdgeRef {
  uint8_t flags = 0;
  uint32_t offset = 0;
  int32_t size = 0;
};

// A feature record: length, 8 reserved bytes, attributes, two empty 8-byte arrays, extra bytes
// (kind byte first; empty for none).
std::vector<uint8_t> FeatureRecordBytes(const Attributes& attributes, const std::vector<uint8_t>& extra = {},
                                        uint16_t firstArrayItems = 0, uint16_t secondArrayItems = 0);
// A geometry record. `rings` empty writes no ring count (lines); for areas pass the ring count
// and, when above 1, the ring sizes ({1} writes a ring count of 1 without sizes).
std::vector<uint8_t> GeometryRecordBytes(uint8_t featureFlags, const std::vector<EdgeRef>& edges,
                                         const std::vector<int32_t>& rings = {}, bool writeRingSizes = true);

// A node or block entry for the spatial index of an index record.
struct IndexedEntry {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // extent (for points x1 = x2, y1 = y2)
  std::vector<uint8_t> bytes;              // the entry as stored in its block
};

std::vector<uint8_t> LineEntryBytes(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t geometryOffset,
                                    int32_t geometrySize);
std::vector<uint8_t> PointEntryBytes(int32_t x, int32_t y, uint8_t flags, uint32_t recordOffset);
std::vector<uint8_t> SoundingEntryBytes(int32_t x, int32_t y, int32_t depth, uint8_t flags, uint32_t recordOffset);

struct NodeEntry {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t offset = 0;
  uint8_t count = 0;
};

// Builds a cell. The number of index records is fixed up front so that data offsets are final as
// soon as data is appended (data starts right after the index).
class CellWriter {
 public:
  explicit CellWriter(int32_t indexRecordCount);

  int32_t formatDate = 20180101;
  uint32_t soundingDivisor = 10;
  RectD extent{0, 0, 1000, 1000};  // map metres
  uint8_t byte3 = 1;

  // Appends bytes to the data area and returns their file offset.
  uint32_t Append(const std::vector<uint8_t>& bytes);
  uint32_t AddEdge(const std::vector<PointI>& points);
  // Appends a geometry record followed by its feature record; returns {offset, size} of the
  // geometry record.
  std::pair<uint32_t, int32_t> AddLineFeature(const std::vector<EdgeRef>& edges, const Attributes& attributes,
                                              const std::vector<int32_t>& rings = {},
                                              const std::vector<uint8_t>& extra = {}, uint8_t featureFlags = 0);
  uint32_t AddPointFeature(const Attributes& attributes, const std::vector<uint8_t>& extra = {});
  uint32_t AddBlock(const std::vector<IndexedEntry>& entries);
  uint32_t AddNode(uint8_t kind, const std::vector<NodeEntry>& entries);

  // Sets index record i. When `entries` is given, builds the blocks (at most `perBlock` entries)
  // and, when there is more than one block or `forceTree`, a tree of nodes over them, and fills
  // the record's extent, offset, node flag and count.
  void SetIndexRecord(int32_t i, const IndexRecord& record);
  IndexRecord IndexEntries(uint32_t objectCode, uint8_t primitive, const std::vector<IndexedEntry>& entries,
                           int32_t perBlock = 255, bool forceTree = false);

  void SetStyleBlock(const std::vector<uint8_t>& block);
  // A feature-link table: entries of {identifier bytes, offset} per group (points, soundings,
  // lines, areas).
  void SetFeatureLinkTable(const std::vector<std::vector<std::pair<std::vector<uint8_t>, int32_t>>>& groups);
  void SetFeatureLinkOffset(int32_t offset) { featureLinkOffset_ = offset; }

  // The whole file with the CRC of the index records.
  std::vector<uint8_t> Build() const;
  bool WriteTo(const std::string& path) const;

 private:
  uint32_t DataStart() const { return kCellHeaderSize + uint32_t(index_.size()) * kIndexRecordSize; }
  std::vector<IndexRecord> index_;
  std::vector<uint8_t> data_;
  uint32_t styleOffset_ = 0;
  int32_t styleSize_ = 0;
  int32_t featureLinkOffset_ = 0;
};

// Style record as stored in a style block.
std::vector<uint8_t> StyleRecordBytes(uint8_t priority, uint8_t radar, uint8_t category, int32_t viewingGroup,
                                      const std::vector<uint8_t>& instructions);

// 8-byte feature identifier.
std::vector<uint8_t> FeatureIdBytes(uint32_t a, uint16_t b, uint16_t c);

// "cells.cat".
struct CatalogEntrySpec {
  uint8_t type = 0, level = 1, hidden = 0, flag = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string name;
  int32_t compilationScale = 0, largestScale = 0, smallestScale = 0, orderKey = -1;
};
std::vector<uint8_t> CatalogRecordBody(const CatalogEntrySpec& e);
std::vector<uint8_t> CellCatalogBytes(const std::vector<CatalogEntrySpec>& entries, uint8_t ellipsoid = 0);

// "global.smc": records {object code, scale minimum, primitive}.
struct ScaleMinimumSpec {
  int32_t objectCode = 0;
  int32_t scaleMinimum = 0;
  uint8_t primitive = 0;
};
std::vector<uint8_t> ScaleMinimumTableBytes(const std::vector<ScaleMinimumSpec>& records);

// "global.ftb".
struct SoundingGroupSpec {
  std::vector<uint8_t> id;
  std::vector<PointI> positions;
};
std::vector<uint8_t> SuppressionTableBytes(const std::vector<std::vector<uint8_t>>& points,
                                           const std::vector<SoundingGroupSpec>& soundings,
                                           const std::vector<std::vector<uint8_t>>& lines,
                                           const std::vector<std::vector<uint8_t>>& areas,
                                           int32_t version = 20170819);

}  // namespace Vantir::TestSupport
