// One open chart cell (".vtc"): header, feature index and the walk over its spatial index.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class FeatureLinkTables;
struct FeatureSuppressionSets;
struct StyleRecord;  // defined by the presentation library, pooled there
class GeometryI;

// Read-only access to a cell file with its size known, so that every offset and length read from
// the file can be checked before it is used or allocated. Reads go through a read-ahead window, as
// the records of neighbouring features lie close together. Not for two threads at once.
class CellFileHandle {
 public:
  CellFileHandle() = default;
  ~CellFileHandle() { Close(); }
  CellFileHandle(const CellFileHandle&) = delete;
  CellFileHandle& operator=(const CellFileHandle&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const { return size_; }
  // True when [offset, offset + length) lies inside the file.
  bool Holds(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  // Reads exactly `length` bytes at `offset`; false when they are not all inside the file.
  bool ReadAt(uint64_t offset, void* buffer, size_t length);

 private:
  static constexpr size_t kWindowSize = 64 * 1024;
  bool ReadDirect(uint64_t offset, void* buffer, size_t length);

  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> window_;
  uint64_t windowOffset_ = 0;
  size_t windowLength_ = 0;
};

// One 40-byte index record: one object class, primitive and style pair.
struct IndexRecord {
  uint32_t objectCode = 0;
  int32_t style1 = 0;  // 1-based style reference, 0 or less for none
  int32_t style2 = 0;
  int32_t scaleMinimum = 0;  // negative: never drawn; rewritten after the open
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t offset = 0;   // root spatial node (nodeFlag 1) or the only entry block
  uint8_t nodeFlag = 0;
  uint8_t count = 0;
  uint8_t primitive = 0;  // 1 point, 2 line, 3 area
  uint8_t reserved = 0;
};

constexpr uint32_t kSoundingObjectCode = 129;  // SOUNDG
constexpr int32_t kLineEntrySize = 24;
constexpr int32_t kSoundingEntrySize = 17;
constexpr int32_t kPointEntrySize = 13;
constexpr int32_t kCellHeaderSize = 120;
constexpr int32_t kIndexRecordSize = 40;

// A cell opened read-only, with its header and feature index loaded; the spatial nodes, entry
// blocks and records are read on demand. Created, opened and closed by the open-cell cache; used
// on the thread that draws cells.
class VTCFile {
 public:
  VTCFile();
  ~VTCFile();
  VTCFile(const VTCFile&) = delete;
  VTCFile& operator=(const VTCFile&) = delete;

  // Closes, then opens the file and loads header and index (with the index CRC check).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  CellFileHandle& File() { return file_; }
  int32_t IndexRecordCount() const { return static_cast<int32_t>(index_.size()); }
  std::vector<IndexRecord>& IndexRecords() { return index_; }
  const std::vector<IndexRecord>& IndexRecords() const { return index_; }
  // Header extent in map metres {x1, y1, x2, y2}.
  const RectD& Extent() const { return extent_; }
  uint32_t SoundingDivisor() const { return soundingDivisor_; }
  int32_t FeatureLinkTableOffset() const { return featureLinkOffset_; }
  uint32_t StyleBlockOffset() const { return styleBlockOffset_; }
  int32_t StyleBlockSize() const { return styleBlockSize_; }
  uint8_t HeaderByte3() const { return headerByte3_; }
  uint32_t HeaderField52() const { return header52_; }
  uint32_t HeaderField96() const { return header96_; }
  uint32_t HeaderField100() const { return header100_; }
  uint8_t HeaderByte106() const { return header106_; }
  uint32_t HeaderByte116() const { return header116_; }

  // Style table: one pooled record per style record of the block, built on first use by the
  // presentation library's builder (see cell_styles.h). References are 1-based.
  bool LoadStyles();
  bool HasStyleTable() const { return styleTableLoaded_; }
  std::vector<const StyleRecord*>& StyleTable() { return styleTable_; }
  void SetStyleTable(std::vector<const StyleRecord*> table);
  // The pooled style of a 1-based reference; null for 0 or less or past the table.
  const StyleRecord* Style(int32_t reference) const;

  // Suppression sets joined from the feature-link table; null when nothing is suppressed.
  bool LoadFeatureLinks(const FeatureLinkTables& tables);
  const FeatureSuppressionSets* Suppression() const { return suppression_.get(); }

  // Builds the rings of the current area record (read from this cell) into the ring buffer.
  bool AssembleRings();
  // Reports the cell's coverage rings (M_COVR areas with CATCOV 1, else the header extent).
  void CollectCoverage(std::function<bool(GeometryI&)> ringCallback, std::function<bool()> cancel);

 private:
  CellFileHandle file_;
  std::vector<IndexRecord> index_;
  uint32_t header52_ = 0;
  uint32_t soundingDivisor_ = 0;
  RectD extent_;
  uint32_t header96_ = 0, header100_ = 0;
  uint8_t header106_ = 0;
  uint8_t headerByte3_ = 0;
  uint32_t header116_ = 0;
  uint32_t styleBlockOffset_ = 0;
  int32_t styleBlockSize_ = 0;
  std::vector<const StyleRecord*> styleTable_;
  bool styleTableLoaded_ = false;
  int32_t featureLinkOffset_ = 0;
  std::unique_ptr<FeatureSuppressionSets> suppression_;
};

// A line or area entry of an entry block.
struct LineEntry {
  int32_t x1, y1, x2, y2;
  uint32_t geometryOffset;
  int32_t geometrySize;
};

// A point or sounding entry (depth 0 for plain points).
struct PointEntry {
  int32_t x, y;
  int32_t depth;
  uint8_t flags;
  uint32_t recordOffset;
};

// Walk over the entries of one index record, optionally limited to a rectangle. Lives on the
// caller's stack for one walk; must not outlive the cell's open state.
class FeatureIterator {
 public:
  // Entries of one block: the count is a byte, so 255 at most.
  static constexpr int32_t kMaxBlockEntries = 255;
  // Spatial nodes deeper than this are not walked (a sound cell needs a handful of levels).
  static constexpr int32_t kMaxNodeDepth = 32;

  void InitAll(VTCFile* file, const IndexRecord& record);
  // rect: {left x1, top y1, right x2, bottom y2} in hundredths of a metre.
  void InitInRect(VTCFile* file, const IndexRecord& record, const RectI& rect);
  bool Next();
  void Rewind();

  int32_t EntrySize() const { return entrySize_; }
  const uint8_t* Entry() const { return buffer_ + entryIndex_ * entrySize_; }
  LineEntry CurrentLine() const;
  PointEntry CurrentPoint() const;
  int32_t BlockCount() const { return static_cast<int32_t>(blockOffsets_.size()); }

 private:
  void Init(VTCFile* file, const IndexRecord& record, const RectI* rect);
  void WalkNode(uint32_t rootOffset, uint8_t rootCount, int32_t depth);
  bool LoadBlock();
  bool EntryPasses() const;

  CellFileHandle* file_ = nullptr;
  std::vector<uint32_t> blockOffsets_;
  std::vector<uint8_t> blockCounts_;
  int32_t entrySize_ = kLineEntrySize;
  uint8_t buffer_[kMaxBlockEntries * kLineEntrySize];
  int32_t entryIndex_ = -1;  // wider than a byte: a block holds up to 255 entries
  int32_t blockIndex_ = -1;
  RectI rect_;
  bool filter_ = false;
  struct PendingNode {
    uint32_t offset;
    uint8_t count;
    int32_t depth;
  };
  std::vector<PendingNode> nodeStack_;
  std::unordered_set<uint32_t> visitedNodes_;
  uint64_t byteBudget_ = 0;  // node and block bytes the walk may still take (see WalkNode)
};

}  // namespace Vantir
