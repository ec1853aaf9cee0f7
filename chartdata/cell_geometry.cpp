// Geometry record and edge readers.
#include "chartdata/cell_geometry.h"

#include <algorithm>
#include <cstring>

#include "chartdata/cell_file.h"
#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {
// The int32 at `at` among the first `size` bytes of a record buffer; 0 beyond them.
int32_t I32In(const std::vector<uint8_t>& buffer, size_t size, size_t at) {
  ByteCursor in(buffer.data(), std::min(size, buffer.size()), at);
  int32_t v = 0;
  return in.I32(v) ? v : 0;
}
}  // namespace

uint32_t LineData::EdgeOffset(int32_t i) const {
  return static_cast<uint32_t>(I32In(buffer_, size_t(size_), EdgeRefsStart(edgeCount_) + 8 * size_t(i)));
}

int32_t LineData::EdgeSize(int32_t i) const {
  return I32In(buffer_, size_t(size_), EdgeRefsStart(edgeCount_) + 8 * size_t(i) + 4);
}

void LineData::Reset() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  size_ = 0;
  featureFlags_ = 0;
  edgeCount_ = 0;
}

bool LineData::ReadRecord(CellFileHandle& file, uint32_t offset, int32_t size) {
  featureFlags_ = 0;
  edgeCount_ = 0;
  size_ = 0;
  if (size < 5 || !file.Holds(offset, uint64_t(size))) return false;
  if (buffer_.size() < size_t(size)) buffer_.resize(size_t(size));
  if (!file.ReadAt(offset, buffer_.data(), size_t(size))) return false;
  ByteCursor in(buffer_.data(), size_t(size));
  int32_t count = 0;
  uint8_t flags = 0;
  if (!in.I32(count) || !in.U8(flags) || count < 0) return false;
  if (count > 0) {
    // Flags, padding and 8 bytes per edge reference must all lie inside the record.
    uint64_t end = EdgeRefsStart(count) + 8 * uint64_t(count);
    if (end > uint64_t(size)) return false;
  }
  size_ = size;
  featureFlags_ = flags;
  edgeCount_ = count;
  return true;
}

bool LineData::Read(CellFileHandle& file, uint32_t offset, int32_t size) { return ReadRecord(file, offset, size); }

void AreaData::Reset() {
  LineData::Reset();
  ringCount_ = 0;
  ringSizesAt_ = 0;
}

bool AreaData::Read(CellFileHandle& file, uint32_t offset, int32_t size) {
  ringCount_ = 0;
  ringSizesAt_ = 0;
  if (!ReadRecord(file, offset, size)) return false;
  size_t p = (size_t(edgeCount_) & ~size_t(3)) + 8 * size_t(edgeCount_) + 4;
  ByteCursor in(buffer_.data(), size_t(size), p + 4);
  int32_t rings = 0;
  if (in.I32(rings)) {
    if (rings > 1) {
      if (in.Left() / 4 < size_t(rings)) {
        edgeCount_ = 0;
        return false;
      }
      int64_t total = 0;
      for (int32_t i = 0; i < rings; ++i) {
        int32_t n = -1;  // a read that fails rejects the record
        in.I32(n);
        total += n;
        if (n < 0 || total > edgeCount_) {
          edgeCount_ = 0;
          return false;
        }
      }
      ringSizesAt_ = p + 8;
    }
    ringCount_ = rings;
  }
  return true;
}

int32_t AreaData::RingSize(int32_t i) const {
  if (ringSizesAt_ == 0 || i < 0 || i >= ringCount_) return 0;
  return I32In(buffer_, size_t(size_), ringSizesAt_ + 4 * size_t(i));
}

bool PointArray::Read(CellFileHandle& file, uint32_t offset, int32_t size) {
  count_ = size > 0 ? size / 8 : 0;
  if (count_ == 0) return file.IsOpen();
  if (!file.Holds(offset, uint64_t(count_) * 8)) {
    count_ = 0;
    return false;
  }
  if (points_.size() < size_t(count_)) points_.resize(size_t(count_));
  // Stored as little-endian int32 x, y pairs: the layout of PointI on the little-endian hosts we
  // build for, so the points are read in place.
  static_assert(sizeof(PointI) == 8);
  if (!file.ReadAt(offset, points_.data(), size_t(count_) * 8)) {
    count_ = 0;
    return false;
  }
  return true;
}

LineData& CurrentLineData() {
  static LineData data;
  return data;
}

AreaData& CurrentAreaData() {
  static AreaData data;
  return data;
}

PointArray& EdgePoints() {
  static PointArray points;
  return points;
}

}  // namespace Vantir
