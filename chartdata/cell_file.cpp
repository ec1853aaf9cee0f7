// Cell header and feature index loading, and the spatial-index walk of FeatureIterator.
#include "chartdata/cell_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "chartdata/cell_styles.h"
#include "chartdata/feature_links.h"
#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {

constexpr int32_t kNodeEntrySize = 21;
// Cells newer than this format date carry a feature-link table.
constexpr int32_t kFeatureLinkFormatDate = 20170810;

// The box of a spatial node entry or line entry: x1, y1, x2, y2.
inline bool ReadBox(ByteCursor& in, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  int32_t box[4];
  if (!in.I32s(box, 4)) return false;
  x1 = box[0];
  y1 = box[1];
  x2 = box[2];
  y2 = box[3];
  return true;
}

bool StrictlyOverlaps(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RectI& r) {
  return x1 < r.right && r.left < x2 && y1 < r.bottom && r.top < y2;
}

}  // namespace

bool CellFileHandle::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

void CellFileHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  window_.clear();
  window_.shrink_to_fit();
  windowOffset_ = 0;
  windowLength_ = 0;
}

bool CellFileHandle::ReadDirect(uint64_t offset, void* buffer, size_t length) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += uint64_t(got);
    length -= size_t(got);
  }
  return true;
}

bool CellFileHandle::ReadAt(uint64_t offset, void* buffer, size_t length) {
  if (fd_ < 0 || !Holds(offset, length)) return false;
  if (length == 0) return true;
  if (offset >= windowOffset_ && offset + length <= windowOffset_ + windowLength_) {
    std::memcpy(buffer, window_.data() + (offset - windowOffset_), length);
    return true;
  }
  if (length > kWindowSize / 2) return ReadDirect(offset, buffer, length);
  if (window_.size() < kWindowSize) window_.resize(kWindowSize);
  size_t fill = size_t(std::min<uint64_t>(kWindowSize, size_ - offset));
  windowLength_ = 0;
  if (!ReadDirect(offset, window_.data(), fill)) return false;
  windowOffset_ = offset;
  windowLength_ = fill;
  std::memcpy(buffer, window_.data(), length);
  return true;
}

VTCFile::VTCFile() = default;
VTCFile::~VTCFile() { Close(); }

void VTCFile::Close() {
  file_.Close();
  index_.clear();
  index_.shrink_to_fit();
  header52_ = soundingDivisor_ = 0;
  extent_ = RectD{};
  header96_ = header100_ = 0;
  header106_ = headerByte3_ = 0;
  header116_ = 0;
  styleBlockOffset_ = 0;
  styleBlockSize_ = 0;
  styleTable_.clear();
  styleTableLoaded_ = false;
  featureLinkOffset_ = 0;
  suppression_.reset();
}

bool VTCFile::Open(const std::string& path) {
  Close();
  if (!file_.Open(path)) return false;
  uint8_t h[kCellHeaderSize];
  if (!file_.ReadAt(0, h, sizeof h) || h[0] != 'V' || h[1] != 'T' || h[2] != 'C') {
    Close();
    return false;
  }
  ByteCursor in(h);
  int32_t formatDate = 0, count = 0, linkOffset = 0;
  uint32_t storedCrc = 0;
  uint8_t byte116 = 0;
  in.Seek(3);
  in.U8(headerByte3_);
  in.I32(formatDate);
  in.U32(styleBlockOffset_);
  in.I32(styleBlockSize_);
  in.Seek(52);
  in.U32(header52_);
  in.U32(soundingDivisor_);
  in.F64(extent_.left);
  in.F64(extent_.top);
  in.F64(extent_.right);
  in.F64(extent_.bottom);
  in.I32(count);
  in.U32(header96_);
  in.U32(header100_);
  in.Seek(106);
  in.U8(header106_);
  in.Seek(108);
  in.U32(storedCrc);
  in.I32(linkOffset);
  in.U8(byte116);
  if (!in.Ok()) {  // the header buffer holds every field: only a broken build gets here
    Close();
    return false;
  }
  if (formatDate > kFeatureLinkFormatDate) featureLinkOffset_ = linkOffset;
  header116_ = byte116;

  uLong crc = crc32(0L, Z_NULL, 0);
  if (count > 0) {
    // The count comes from the file: it must fit in the file before anything is allocated.
    if (!file_.Holds(kCellHeaderSize, uint64_t(count) * kIndexRecordSize)) {
      Close();
      return false;
    }
    std::vector<uint8_t> raw(size_t(count) * kIndexRecordSize);
    if (!file_.ReadAt(kCellHeaderSize, raw.data(), raw.size())) {
      Close();
      return false;
    }
    crc = crc32(crc, raw.data(), static_cast<uInt>(raw.size()));
    index_.resize(size_t(count));
    ByteCursor records(raw);
    for (IndexRecord& rec : index_) {
      records.U32(rec.objectCode);
      records.I32(rec.style1);
      records.I32(rec.style2);
      records.I32(rec.scaleMinimum);
      ReadBox(records, rec.x1, rec.y1, rec.x2, rec.y2);
      records.U32(rec.offset);
      records.U8(rec.nodeFlag);
      records.U8(rec.count);
      records.U8(rec.primitive);
      records.U8(rec.reserved);
    }
    if (!records.Ok()) {
      Close();
      return false;
    }
  }
  if (uint32_t(crc) != storedCrc) {
    Close();
    return false;
  }
  return true;
}

void VTCFile::SetStyleTable(std::vector<const StyleRecord*> table) {
  styleTable_ = std::move(table);
  styleTableLoaded_ = true;
}

const StyleRecord* VTCFile::Style(int32_t reference) const {
  if (!styleTableLoaded_ || reference <= 0 || size_t(reference) > styleTable_.size()) return nullptr;
  return styleTable_[size_t(reference) - 1];
}

bool VTCFile::LoadStyles() {
  if (styleTableLoaded_) return true;
  return RunCellStyleTableBuilder(*this);
}

// ---------------------------------------------------------------------------------------------

void FeatureIterator::InitAll(VTCFile* file, const IndexRecord& record) { Init(file, record, nullptr); }

void FeatureIterator::InitInRect(VTCFile* file, const IndexRecord& record, const RectI& rect) {
  Init(file, record, &rect);
}

void FeatureIterator::Init(VTCFile* file, const IndexRecord& record, const RectI* rect) {
  blockOffsets_.clear();
  blockCounts_.clear();
  file_ = file ? &file->File() : nullptr;
  filter_ = rect != nullptr;
  rect_ = rect ? *rect : RectI{};
  entrySize_ = record.primitive != 1 ? kLineEntrySize
               : record.objectCode == kSoundingObjectCode ? kSoundingEntrySize
                                                          : kPointEntrySize;
  entryIndex_ = -1;
  blockIndex_ = -1;
  if (!file_) return;
  if (filter_ && !StrictlyOverlaps(record.x1, record.y1, record.x2, record.y2, rect_)) return;
  if (record.nodeFlag == 1) {
    visitedNodes_.clear();
    byteBudget_ = file_->Size();
    WalkNode(record.offset, record.count, 0);
  } else {
    blockOffsets_.push_back(record.offset);
    blockCounts_.push_back(record.count);
  }
}

void FeatureIterator::WalkNode(uint32_t rootOffset, uint8_t rootCount, int32_t) {
  // Depth first, children in stored order, with an explicit stack so that one node buffer serves
  // the whole walk. A damaged index could point a node at itself or an ancestor, or share one
  // node among many parents: a node already walked is refused and the depth is bounded. It could
  // also lay nodes over one another and name one block from many of them; in a sound index every
  // node and block has bytes of its own, so the nodes read and the blocks taken may not add up to
  // more bytes than the file holds (an empty block counts as one entry). Beyond that the walk ends.
  nodeStack_.clear();
  nodeStack_.push_back(PendingNode{rootOffset, rootCount, 0});
  uint8_t node[1 + kMaxBlockEntries * kNodeEntrySize];
  while (!nodeStack_.empty()) {
    PendingNode pending = nodeStack_.back();
    nodeStack_.pop_back();
    if (pending.depth >= kMaxNodeDepth || !visitedNodes_.insert(pending.offset).second) continue;
    const uint64_t nodeBytes = 1 + uint64_t(pending.count) * kNodeEntrySize;
    if (nodeBytes > byteBudget_) break;
    byteBudget_ -= nodeBytes;
    if (!file_->ReadAt(pending.offset, node, 1 + size_t(pending.count) * kNodeEntrySize)) continue;
    ByteCursor in(node, 1 + size_t(pending.count) * kNodeEntrySize);
    uint8_t kind = 0;
    in.U8(kind);
    const bool inner = kind == 1;
    size_t firstChild = nodeStack_.size();
    for (int i = 0; i < pending.count; ++i) {
      int32_t x1, y1, x2, y2;
      uint32_t offset;
      uint8_t count;
      ByteCursor entry;
      if (!in.Sub(kNodeEntrySize, entry) || !ReadBox(entry, x1, y1, x2, y2) || !entry.U32(offset) ||
          !entry.U8(count))
        break;
      if (filter_ && !StrictlyOverlaps(x1, y1, x2, y2, rect_)) continue;
      if (inner) {
        nodeStack_.push_back(PendingNode{offset, count, pending.depth + 1});
      } else {
        const uint64_t blockBytes = uint64_t(count > 0 ? count : 1) * uint64_t(entrySize_);
        if (blockBytes > byteBudget_) return;
        byteBudget_ -= blockBytes;
        blockOffsets_.push_back(offset);
        blockCounts_.push_back(count);
      }
    }
    // Children were pushed in stored order; the stack must pop the first one first.
    std::reverse(nodeStack_.begin() + static_cast<std::ptrdiff_t>(firstChild), nodeStack_.end());
  }
}

void FeatureIterator::Rewind() {
  entryIndex_ = -1;
  blockIndex_ = -1;
}

bool FeatureIterator::LoadBlock() {
  for (;;) {
    ++blockIndex_;
    if (blockIndex_ >= BlockCount()) {
      entryIndex_ = -1;
      return false;
    }
    uint8_t count = blockCounts_[size_t(blockIndex_)];
    if (count == 0) continue;  // an empty block holds no entry to stop at
    if (!file_->ReadAt(blockOffsets_[size_t(blockIndex_)], buffer_, size_t(count) * size_t(entrySize_))) {
      entryIndex_ = -1;
      blockIndex_ = BlockCount();
      return false;
    }
    entryIndex_ = 0;
    return true;
  }
}

bool FeatureIterator::EntryPasses() const {
  if (!filter_) return true;
  if (entrySize_ == kLineEntrySize) {
    ByteCursor in(Entry(), kLineEntrySize);
    int32_t x1, y1, x2, y2;
    if (!ReadBox(in, x1, y1, x2, y2)) return false;
    return x1 < rect_.right && x2 > rect_.left && y1 < rect_.bottom && y2 > rect_.top;
  }
  ByteCursor in(Entry(), 8);  // every point entry starts with x, y
  int32_t x = 0, y = 0;
  if (!(in.I32(x) && in.I32(y))) return false;
  return rect_.left <= x && x <= rect_.right && rect_.top <= y && y <= rect_.bottom;
}

bool FeatureIterator::Next() {
  if (!file_) return false;
  for (;;) {
    if (entryIndex_ < 0) {
      if (!LoadBlock()) return false;
    } else if (++entryIndex_ >= blockCounts_[size_t(blockIndex_)]) {
      if (!LoadBlock()) return false;
    }
    if (EntryPasses()) return true;
  }
}

LineEntry FeatureIterator::CurrentLine() const {
  if (entrySize_ != kLineEntrySize) return LineEntry{};
  ByteCursor in(Entry(), kLineEntrySize);
  LineEntry line{};
  if (!(ReadBox(in, line.x1, line.y1, line.x2, line.y2) && in.U32(line.geometryOffset) && in.I32(line.geometrySize)))
    return LineEntry{};
  return line;
}

PointEntry FeatureIterator::CurrentPoint() const {
  PointEntry point{};
  if (entrySize_ == kSoundingEntrySize) {
    ByteCursor in(Entry(), kSoundingEntrySize);
    if (in.I32(point.x) && in.I32(point.y) && in.I32(point.depth) && in.U8(point.flags) && in.U32(point.recordOffset))
      return point;
  } else if (entrySize_ == kPointEntrySize) {
    ByteCursor in(Entry(), kPointEntrySize);
    if (in.I32(point.x) && in.I32(point.y) && in.U8(point.flags) && in.U32(point.recordOffset)) return point;
  }
  return PointEntry{};
}

}  // namespace Vantir
