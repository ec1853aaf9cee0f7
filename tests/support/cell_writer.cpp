// Chart data fixture writers.
#include "tests/support/cell_writer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "tests/support/le_bytes.h"

namespace Vantir::TestSupport {

// Builds chart cell files and their companion tables as bytes, using free functions for single
// records and CellWriter for a whole cell. Each Add method appends to data_ and returns the file
// offset of what it wrote, which the caller places in later entries, so referenced data is written
// first. IndexEntries packs entries into blocks, with a tree above them when needed, and returns a
// record that the caller stores with SetIndexRecord. Build then joins header, index and data. The
// number of index records is fixed at construction.
std::vector<uint8_t> FeatureRecordBytes(const Attributes& attributes, const std::vector<uint8_t>& extra,
                                        uint16_t firstArrayItems, uint16_t secondArrayItems) {
  LeBytes body;
  body.Zeros(8).U16(static_cast<uint16_t>(attributes.size()));
  for (const auto& [code, value] : attributes) body.I32(code).Text(value);
  body.U16(firstArrayItems).Zeros(8 * size_t(firstArrayItems));
  body.U16(secondArrayItems).Zeros(8 * size_t(secondArrayItems));
  body.Raw(extra);
  LeBytes out;
  // The leading length covers the body only, not its own four bytes.
  out.I32(static_cast<int32_t>(body.Size())).Raw(body.bytes);
  return out.bytes;
}

// Writes the edge count, the feature flags and one flag byte per edge, then pads to a multiple of
// four before the edge references, and ends with the optional ring data.
std::vector<uint8_t> GeometryRecordBytes(uint8_t featureFlags, const std::vector<EdgeRef>& edges,
                                         const std::vector<int32_t>& rings, bool writeRingSizes) {
  LeBytes b;
  int32_t n = static_cast<int32_t>(edges.size());
  b.I32(n).U8(featureFlags);
  for (const EdgeRef& e : edges) b.U8(e.flags);
  // Rounds the 5 + n bytes written so far up to a multiple of four. Three edges give 8 and no
  // padding; four edges give 12, so three zero bytes follow the 9 written.
  size_t refs = ((size_t(n) + 4) & ~size_t(3)) + 4;
  b.Zeros(refs - b.Size());
  for (const EdgeRef& e : edges) b.U32(e.offset).I32(e.size);
  if (!rings.empty()) {
    // A single ring puts its own value in the count field, while several rings put their number
    // there. {5} writes 5, and {3, 4} writes 2, 3, 4, or just 2 when writeRingSizes is false.
    int32_t count = rings.size() == 1 ? rings[0] : static_cast<int32_t>(rings.size());
    b.I32(count);
    if (writeRingSizes && rings.size() > 1) {
      for (int32_t r : rings) b.I32(r);
    }
  }
  return b.bytes;
}

// The last two fields take the pair that AddLineFeature returns.
std::vector<uint8_t> LineEntryBytes(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t geometryOffset,
                                    int32_t geometrySize) {
  LeBytes b;
  b.I32(x1).I32(y1).I32(x2).I32(y2).U32(geometryOffset).I32(geometrySize);
  return b.bytes;
}

// The flags byte sits between the coordinates and the offset with no padding, so the offset is not
// aligned within the entry.
std::vector<uint8_t> PointEntryBytes(int32_t x, int32_t y, uint8_t flags, uint32_t recordOffset) {
  LeBytes b;
  b.I32(x).I32(y).U8(flags).U32(recordOffset);
  return b.bytes;
}

std::vector<uint8_t> SoundingEntryBytes(int32_t x, int32_t y, int32_t depth, uint8_t flags, uint32_t recordOffset) {
  LeBytes b;
  b.I32(x).I32(y).I32(depth).U8(flags).U32(recordOffset);
  return b.bytes;
}

// A negative count becomes an empty index. Records that are never set keep their default values
// and are still written by Build.
CellWriter::CellWriter(int32_t indexRecordCount) : index_(size_t(std::max(indexRecordCount, 0))) {}

// The offset is taken before the insertion, so it names the first appended byte. Nothing is
// aligned, and data_ only grows, so offsets handed out earlier stay valid.
uint32_t CellWriter::Append(const std::vector<uint8_t>& bytes) {
  uint32_t at = DataStart() + uint32_t(data_.size());
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return at;
}

// Returns only the offset; the caller has to supply the size of the EdgeRef that points here.
uint32_t CellWriter::AddEdge(const std::vector<PointI>& points) {
  LeBytes b;
  for (const PointI& p : points) b.I32(p.x).I32(p.y);
  return Append(b.bytes);
}

std::pair<uint32_t, int32_t> CellWriter::AddLineFeature(const std::vector<EdgeRef>& edges,
                                                        const Attributes& attributes,
                                                        const std::vector<int32_t>& rings,
                                                        const std::vector<uint8_t>& extra, uint8_t featureFlags) {
  std::vector<uint8_t> geometry = GeometryRecordBytes(featureFlags, edges, rings);
  uint32_t at = Append(geometry);
  // The feature record must directly follow the geometry: its offset is not returned and can be
  // found only as the geometry offset plus the geometry size.
  Append(FeatureRecordBytes(attributes, extra));
  return {at, static_cast<int32_t>(geometry.size())};
}

uint32_t CellWriter::AddPointFeature(const Attributes& attributes, const std::vector<uint8_t>& extra) {
  return Append(FeatureRecordBytes(attributes, extra));
}

// The block holds no entry count of its own; the count is kept by the node entry or index record
// that points to it.
uint32_t CellWriter::AddBlock(const std::vector<IndexedEntry>& entries) {
  LeBytes b;
  for (const IndexedEntry& e : entries) b.Raw(e.bytes);
  return Append(b.bytes);
}

// Like a block, a node does not store how many entries it has; whatever refers to it must carry
// the count.
uint32_t CellWriter::AddNode(uint8_t kind, const std::vector<NodeEntry>& entries) {
  LeBytes b;
  b.U8(kind);
  for (const NodeEntry& e : entries) b.I32(e.x1).I32(e.y1).I32(e.x2).I32(e.y2).U32(e.offset).U8(e.count);
  return Append(b.bytes);
}

// at() throws for an index outside the count given at construction, including a negative one,
// which turns into a huge size_t.
void CellWriter::SetIndexRecord(int32_t i, const IndexRecord& record) { index_.at(size_t(i)) = record; }

// Works from the bottom up, because a parent needs the offsets of children already written. With
// 600 entries and 2 per block there are 300 blocks, then two leaf nodes of 255 and 45 entries,
// then a root with a count of 2. The record is returned, not stored, and its style and scale
// fields keep their defaults.
IndexRecord CellWriter::IndexEntries(uint32_t objectCode, uint8_t primitive, const std::vector<IndexedEntry>& entries,
                                     int32_t perBlock, bool forceTree) {
  IndexRecord rec;
  rec.objectCode = objectCode;
  rec.primitive = primitive;
  // The box starts inside out, so that the first minimum and maximum take over the real
  // coordinates.
  rec.x1 = rec.y1 = INT32_MAX;
  rec.x2 = rec.y2 = INT32_MIN;
  // Counts are stored in one byte, hence the 255; the lower bound of 1 keeps the loop below
  // advancing.
  perBlock = std::clamp(perBlock, 1, 255);
  std::vector<NodeEntry> level;
  for (size_t start = 0; start < entries.size(); start += size_t(perBlock)) {
    size_t end = std::min(entries.size(), start + size_t(perBlock));
    std::vector<IndexedEntry> chunk(entries.begin() + long(start), entries.begin() + long(end));
    // AddBlock runs inside this initializer, so the block is already in data_ when its entry is
    // made.
    NodeEntry n{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, AddBlock(chunk), uint8_t(chunk.size())};
    for (const IndexedEntry& e : chunk) {
      n.x1 = std::min(n.x1, e.x1);
      n.y1 = std::min(n.y1, e.y1);
      n.x2 = std::max(n.x2, e.x2);
      n.y2 = std::max(n.y2, e.y2);
    }
    level.push_back(n);
  }
  for (const NodeEntry& n : level) {
    rec.x1 = std::min(rec.x1, n.x1);
    rec.y1 = std::min(rec.y1, n.y1);
    rec.x2 = std::max(rec.x2, n.x2);
    rec.y2 = std::max(rec.y2, n.y2);
  }
  // A lone block needs no tree: the record points straight at it with nodeFlag 0. forceTree puts a
  // node above it all the same.
  if (level.size() == 1 && !forceTree) {
    rec.nodeFlag = 0;
    rec.offset = level[0].offset;
    rec.count = level[0].count;
    return rec;
  }
  // Leaves point at blocks; inner nodes at nodes; up to 255 entries a node.
  uint8_t kind = 0;
  while (true) {
    std::vector<NodeEntry> parents;
    for (size_t start = 0; start < level.size(); start += 255) {
      size_t end = std::min(level.size(), start + 255);
      std::vector<NodeEntry> chunk(level.begin() + long(start), level.begin() + long(end));
      NodeEntry p{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, AddNode(kind, chunk), uint8_t(chunk.size())};
      for (const NodeEntry& c : chunk) {
        p.x1 = std::min(p.x1, c.x1);
        p.y1 = std::min(p.y1, c.y1);
        p.x2 = std::max(p.x2, c.x2);
        p.y2 = std::max(p.y2, c.y2);
      }
      parents.push_back(p);
    }
    // Only the first pass has blocks as children; each later pass groups nodes and so writes kind
    // 1.
    kind = 1;
    level = std::move(parents);
    if (level.size() == 1) break;
  }
  // One entry is left and describes the root, so its count is the number of entries in the root
  // node.
  rec.nodeFlag = 1;
  rec.offset = level[0].offset;
  rec.count = level[0].count;
  // The root's own entry count is what the record names: re-read it from the node we built.
  return rec;
}

// A second call appends another block and the header then names that one; the earlier bytes stay
// in the data.
void CellWriter::SetStyleBlock(const std::vector<uint8_t>& block) {
  styleOffset_ = Append(block);
  styleSize_ = static_cast<int32_t>(block.size());
}

void CellWriter::SetFeatureLinkTable(
    const std::vector<std::vector<std::pair<std::vector<uint8_t>, int32_t>>>& groups) {
  LeBytes b;
  b.Zeros(8);
  // Four counts are written whatever the number of groups: missing groups count 0, and groups
  // after the fourth are dropped. Two groups of 3 and 1 links give 3, 1, 0, 0.
  for (size_t g = 0; g < 4; ++g) b.I32(g < groups.size() ? int32_t(groups[g].size()) : 0);
  for (size_t g = 0; g < groups.size() && g < 4; ++g) {
    for (const auto& [id, offset] : groups[g]) b.Raw(id).I32(offset);
  }
  featureLinkOffset_ = static_cast<int32_t>(Append(b.bytes));
}

// The index is serialized first because its checksum goes into the header ahead of it. The writer
// is not changed, so Build can be called again after more data is added.
std::vector<uint8_t> CellWriter::Build() const {
  LeBytes index;
  for (const IndexRecord& r : index_) {
    index.U32(r.objectCode).I32(r.style1).I32(r.style2).I32(r.scaleMinimum);
    index.I32(r.x1).I32(r.y1).I32(r.x2).I32(r.y2).U32(r.offset);
    index.U8(r.nodeFlag).U8(r.count).U8(r.primitive).U8(r.reserved);
  }
  // The checksum covers the index bytes only, so changes to the header or the data do not affect
  // it. An empty index gives 0.
  uint32_t crc = index.bytes.empty() ? 0 : uint32_t(crc32(0L, index.bytes.data(), uInt(index.bytes.size())));
  LeBytes h;
  h.Raw("VTC", 3).U8(byte3).I32(formatDate).U32(styleOffset_).I32(styleSize_);
  h.Zeros(36).U32(52).U32(soundingDivisor);
  h.F64(extent.left).F64(extent.top).F64(extent.right).F64(extent.bottom);
  h.I32(static_cast<int32_t>(index_.size())).U32(96).U32(100).Zeros(2).U8(106).U8(0);
  h.U32(crc).I32(featureLinkOffset_).U8(116).Zeros(3);
  // The data must come straight after the index, since the offsets already handed out count from
  // DataStart().
  h.Raw(index.bytes).Raw(data_);
  return h.bytes;
}

bool CellWriter::WriteTo(const std::string& path) const { return WriteFileBytes(path, Build()); }

// The instruction length is stored just before the instructions, so records of different lengths
// can be joined.
std::vector<uint8_t> StyleRecordBytes(uint8_t priority, uint8_t radar, uint8_t category, int32_t viewingGroup,
                                      const std::vector<uint8_t>& instructions) {
  LeBytes b;
  b.U8(priority).U8(radar).U8(category).I32(viewingGroup).U32(uint32_t(instructions.size())).Raw(instructions);
  return b.bytes;
}

std::vector<uint8_t> FeatureIdBytes(uint32_t a, uint16_t b, uint16_t c) {
  LeBytes out;
  out.U32(a).U16(b).U16(c);
  return out.bytes;
}

// The body carries no length; CellCatalogBytes writes the length in front of it.
std::vector<uint8_t> CatalogRecordBody(const CatalogEntrySpec& e) {
  LeBytes b;
  b.U8(e.type).U8(e.level).U8(e.hidden).U8(e.flag).F64(e.x1).F64(e.y1).F64(e.x2).F64(e.y2);
  b.Text(e.name).I32(e.compilationScale).I32(e.largestScale).I32(e.smallestScale).I32(e.orderKey);
  return b.bytes;
}

std::vector<uint8_t> CellCatalogBytes(const std::vector<CatalogEntrySpec>& entries, uint8_t ellipsoid) {
  LeBytes b;
  b.Raw("CAT", 3).U8(ellipsoid).Zeros(4).I32(static_cast<int32_t>(entries.size()));
  for (const CatalogEntrySpec& e : entries) {
    std::vector<uint8_t> body = CatalogRecordBody(e);
    b.I32(static_cast<int32_t>(body.size())).Raw(body);
  }
  return b.bytes;
}

// The tag and five zero bytes fill eight bytes before the count. The records follow in the given
// order, neither sorted nor checked for duplicates.
std::vector<uint8_t> ScaleMinimumTableBytes(const std::vector<ScaleMinimumSpec>& records) {
  LeBytes b;
  b.Raw("SMC", 3).Zeros(5).U32(uint32_t(records.size()));
  for (const ScaleMinimumSpec& r : records) b.I32(r.objectCode).I32(r.scaleMinimum).U8(r.primitive);
  return b.bytes;
}

// The four counts come first and the groups follow in the same order. Ids are copied as given,
// with no length stored. A sounding group has a position count and its positions where the other
// records have 12 zero bytes.
std::vector<uint8_t> SuppressionTableBytes(const std::vector<std::vector<uint8_t>>& points,
                                           const std::vector<SoundingGroupSpec>& soundings,
                                           const std::vector<std::vector<uint8_t>>& lines,
                                           const std::vector<std::vector<uint8_t>>& areas, int32_t version) {
  LeBytes b;
  b.Raw("FTB", 3).U8(0).I32(version);
  b.I32(int32_t(points.size())).I32(int32_t(soundings.size())).I32(int32_t(lines.size())).I32(int32_t(areas.size()));
  for (const auto& id : points) b.Raw(id).Zeros(12);
  for (const auto& g : soundings) {
    b.Raw(g.id).I32(int32_t(g.positions.size()));
    for (const PointI& p : g.positions) b.I32(p.x).I32(p.y);
  }
  for (const auto& id : lines) b.Raw(id).Zeros(12);
  for (const auto& id : areas) b.Raw(id).Zeros(12);
  return b.bytes;
}

}  // namespace Vantir::TestSupport
