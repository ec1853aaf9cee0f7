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

namespace Vantir {

namespace {

constexpr int32_t kNodeEntrySize = 21;
// Cells newer than this format date carry a feature-link table.
constexpr int32_t kFeatureLinkFormatDate = 20170810;

inline uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t I32At(const uint8_t* p) { return static_cast<int32_t>(U32At(p)); }
inline double F64At(const uint8_t* p) {
  uint64_t u = uint64_t(U32At(p)) | uint64_t(U32At(p + 4)) << 32;
  double d;
  std::memcpy(&d, &u, 8);
  return d;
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
  headerByte3_ = h[3];
  int32_t formatDate = I32At(h + 4);
  styleBlockOffset_ = U32At(h + 8);
  styleBlockSize_ = I32At(h + 12);
  header52_ = U32At(h + 52);
  soundingDivisor_ = U32At(h + 56);
  extent_ = RectD{F64At(h + 60), F64At(h + 68), F64At(h + 76), F64At(h + 84)};
  int32_t count = I32At(h + 92);
  header96_ = U32At(h + 96);
  header100_ = U32At(h + 100);
  header106_ = h[106];
  uint32_t storedCrc = U32At(h + 108);
  if (formatDate > kFeatureLinkFormatDate) featureLinkOffset_ = I32At(h + 112);
  header116_ = h[116];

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
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* r = raw.data() + size_t(i) * kIndexRecordSize;
      IndexRecord& rec = index_[size_t(i)];
      rec.objectCode = U32At(r);
      rec.style1 = I32At(r + 4);
      rec.style2 = I32At(r + 8);
      rec.scaleMinimum = I32At(r + 12);
      rec.x1 = I32At(r + 16);
      rec.y1 = I32At(r + 20);
      rec.x2 = I32At(r + 24);
      rec.y2 = I32At(r + 28);
      rec.offset = U32At(r + 32);
      rec.nodeFlag = r[36];
      rec.count = r[37];
      rec.primitive = r[38];
      rec.reserved = r[39];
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
    WalkNode(record.offset, record.count, 0);
  } else {
    blockOffsets_.push_back(record.offset);
    blockCounts_.push_back(record.count);
  }
}

void FeatureIterator::WalkNode(uint32_t rootOffset, uint8_t rootCount, int32_t) {
  // Depth first, children in stored order, with an explicit stack so that one node buffer serves
  // the whole walk. A damaged index could point a node at itself or an ancestor, or share one
  // node among many parents: a node already walked is refused and the depth is bounded.
  nodeStack_.clear();
  nodeStack_.push_back(PendingNode{rootOffset, rootCount, 0});
  uint8_t node[1 + kMaxBlockEntries * kNodeEntrySize];
  while (!nodeStack_.empty()) {
    PendingNode pending = nodeStack_.back();
    nodeStack_.pop_back();
    if (pending.depth >= kMaxNodeDepth || !visitedNodes_.insert(pending.offset).second) continue;
    if (!file_->ReadAt(pending.offset, node, 1 + size_t(pending.count) * kNodeEntrySize)) continue;
    bool inner = node[0] == 1;
    size_t firstChild = nodeStack_.size();
    for (int i = 0; i < pending.count; ++i) {
      const uint8_t* e = node + 1 + i * kNodeEntrySize;
      if (filter_ && !StrictlyOverlaps(I32At(e), I32At(e + 4), I32At(e + 8), I32At(e + 12), rect_)) continue;
      if (inner) {
        nodeStack_.push_back(PendingNode{U32At(e + 16), e[20], pending.depth + 1});
      } else {
        blockOffsets_.push_back(U32At(e + 16));
        blockCounts_.push_back(e[20]);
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
  const uint8_t* e = Entry();
  if (entrySize_ == kLineEntrySize) {
    return I32At(e) < rect_.right && I32At(e + 8) > rect_.left && I32At(e + 4) < rect_.bottom &&
           I32At(e + 12) > rect_.top;
  }
  int32_t x = I32At(e), y = I32At(e + 4);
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
  const uint8_t* e = Entry();
  return LineEntry{I32At(e), I32At(e + 4), I32At(e + 8), I32At(e + 12), U32At(e + 16), I32At(e + 20)};
}

PointEntry FeatureIterator::CurrentPoint() const {
  const uint8_t* e = Entry();
  if (entrySize_ == kSoundingEntrySize) return PointEntry{I32At(e), I32At(e + 4), I32At(e + 8), e[12], U32At(e + 13)};
  return PointEntry{I32At(e), I32At(e + 4), 0, e[8], U32At(e + 9)};
}

}  // namespace Vantir
