// Coverage mask: a bit per pixel, filled by an even-odd scan-line fill of coverage polygons.
#include "render/s52/coverage_mask.h"

#include <algorithm>
#include <cstring>

namespace Vantir {

// Rasterises polygons into a mask of one bit per pixel, packed row after row with the lowest bit
// first. Reset must come before AddPolygon, as it sets the size and the offsets that turn caller
// coordinates into mask columns and rows. AddPolygon turns rings into downward edges and sorts
// them by top row; ScanEdges then keeps the edges crossing each row in active_ and fills between
// pairs of them through FillSpan and SetRun. Filling only sets bits, so polygons accumulate until
// the next Reset.
void CoverageMask::Reset(const RectI& rect) {
  int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
  width_ = static_cast<int32_t>(w);
  height_ = static_cast<int32_t>(h);
  offsetX_ = -rect.left;
  offsetY_ = -rect.top;
  bits_.clear();
  if (w <= 0 || h <= 0) return;
  int64_t pixels = w * h;
  bits_.assign(static_cast<size_t>((pixels + 7) / 8), 0);
  int spare = static_cast<int>(pixels % 8);
  // With 13 pixels in 2 bytes, spare is 5 and the last byte starts as 0xE0, its three unused bits
  // already set.
  if (spare != 0) bits_.back() = static_cast<uint8_t>(0xFF << spare);
}

// Both ends are inclusive and must satisfy 0 <= x1 <= x2 < width_, which FillSpan ensures. Rows
// are not padded to whole bytes, so a run may start and end in the middle of a byte shared with
// another row.
void CoverageMask::SetRun(int32_t row, int32_t x1, int32_t x2) {
  int64_t i1 = int64_t(row) * width_ + x1, i2 = int64_t(row) * width_ + x2;
  size_t b1 = static_cast<size_t>(i1 / 8), b2 = static_cast<size_t>(i2 / 8);
  int s1 = static_cast<int>(i1 % 8), s2 = static_cast<int>(i2 % 8);
  if (b1 == b2) {
    // For bits 2 to 5 the two masks are 0xFC and 0x3F, which leave 0x3C.
    bits_[b1] |= static_cast<uint8_t>((0xFF << s1) & (0xFF >> (7 - s2)));
    return;
  }
  bits_[b1] |= static_cast<uint8_t>(0xFF << s1);
  if (b2 > b1 + 1) std::memset(bits_.data() + b1 + 1, 0xFF, b2 - b1 - 1);
  bits_[b2] |= static_cast<uint8_t>(0xFF >> (7 - s2));
}

void CoverageMask::AddRingEdges(const PointI* ring, int32_t n) {
  if (n <= 2) return;
  for (int32_t j = 0; j < n; ++j) {
    // The first point is joined to the last, so a ring closes whether or not it repeats its first
    // point; a repeat only makes a zero-height edge, dropped below.
    const PointI& a = ring[j == 0 ? n - 1 : j - 1];
    const PointI& b = ring[j];
    int64_t x0 = int64_t(a.x) + offsetX_, y0 = int64_t(a.y) + offsetY_;
    int64_t x1 = int64_t(b.x) + offsetX_, y1 = int64_t(b.y) + offsetY_;
    // Horizontal edges are left out: the rows are bounded by the other edges, and the slope would
    // divide by zero.
    if (y0 == y1) continue;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    if (y0 >= height_ || y1 < 0) continue;
    Edge e;
    e.x = static_cast<float>(x0);
    e.dxdy = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
    // Rows beyond the int32 range cannot be reached by the scan (0 .. height - 1).
    e.top = static_cast<int32_t>(std::max<int64_t>(y0, INT32_MIN));
    e.bottom = static_cast<int32_t>(std::min<int64_t>(y1, INT32_MAX));
    edges_.push_back(e);
  }
}

void CoverageMask::AddPolygon(const ShapeView& shape) {
  if (bits_.empty() || shape.points == nullptr || shape.pointCount < 3) return;
  edges_.clear();
  edges_.reserve(static_cast<size_t>(shape.pointCount));
  if (shape.partCount <= 1 || shape.partSizes == nullptr) {
    AddRingEdges(shape.points, shape.pointCount);
  } else {
    int32_t start = 0;
    for (int32_t p = 0; p < shape.partCount; ++p) {
      int32_t n = shape.partSizes[p];
      if (n < 0 || n > shape.pointCount - start) break;  // damaged sizes: stop at what is there
      AddRingEdges(shape.points + start, n);
      start += n;
    }
  }
  // ScanEdges needs the polygon's lowest row to tell it from rows where only some edges end.
  int64_t polygonBottom = int64_t(shape.points[0].y) + offsetY_;
  for (const Edge& e : edges_) polygonBottom = std::max<int64_t>(polygonBottom, e.bottom);
  if (!edges_.empty() && polygonBottom >= 0) {
    std::stable_sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    ScanEdges(polygonBottom);
  }
  edges_.clear();
  active_.clear();
}

// Expects edges_ to be non-empty and sorted by top. active_ holds pointers into edges_, so that
// vector must not grow or be reordered during the scan.
void CoverageMask::ScanEdges(int64_t polygonBottom) {
  active_.clear();
  size_t pending = 0;
  for (int32_t y = std::max(edges_.front().top, 0); y < height_; ++y) {
    // Edges that ended above this row go; the polygon's own last row is still filled.
    size_t keep = 0;
    for (Edge* e : active_) {
      // An edge from row 2 to row 5 counts on rows 2 to 4, and one starting at row 5 takes over
      // there, so a shared vertex is not counted twice.
      if (e->bottom < y || (e->bottom == y && y != polygonBottom)) continue;
      e->x += e->dxdy;
      active_[keep++] = e;
    }
    active_.resize(keep);
    while (pending < edges_.size() && edges_[pending].top <= y) {
      Edge* e = &edges_[pending++];
      // An edge starting above the first scanned row is moved down to it: with top -3 and y 0, x
      // advances by three slopes.
      if (e->top < y) e->x += static_cast<float>(int64_t(y) - e->top) * e->dxdy;
      active_.push_back(e);
    }
    if (active_.empty() && pending >= edges_.size()) break;
    // Edges can cross between rows, so the order is restored on each one; insertion sort suits a
    // list that is already nearly sorted.
    for (size_t i = 1; i < active_.size(); ++i) {
      Edge* e = active_[i];
      size_t j = i;
      for (; j > 0 && active_[j - 1]->x > e->x; --j) active_[j] = active_[j - 1];
      active_[j] = e;
    }
    // Crossings at 2, 5, 9 and 14 fill 2 to 5 and 9 to 14, leaving the hole between them open.
    for (size_t i = 0; i + 1 < active_.size(); i += 2) FillSpan(y, active_[i]->x, active_[i + 1]->x);
  }
}

void CoverageMask::FillSpan(int32_t row, float left, float right) {
  // Truncation toward zero of x + 0.5, kept inside the int32 range.
  int64_t x1 = static_cast<int64_t>(std::clamp(left + 0.5f, -2.0e9f, 2.0e9f));
  int64_t x2 = static_cast<int64_t>(std::clamp(right + 0.5f, -2.0e9f, 2.0e9f));
  if (x1 >= width_ || x2 < 0) return;
  x1 = std::max<int64_t>(x1, 0);
  x2 = std::min<int64_t>(x2, width_ - 1);
  // Both rounded ends are filled: a span from 2.4 to 5.6 marks columns 2 to 6.
  if (x1 <= x2) SetRun(row, static_cast<int32_t>(x1), static_cast<int32_t>(x2));
}

bool CoverageMask::IsFull() const {
  size_t n = bits_.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, bits_.data() + i, 8);
    if (word != ~uint64_t{0}) return false;
  }
  for (; i < n; ++i) {
    if (bits_[i] != 0xFF) return false;
  }
  return true;
}

bool CoverageMask::IsCovered(int32_t x, int32_t y) const {
  if (bits_.empty()) return false;
  int64_t c = int64_t(x) + offsetX_, r = int64_t(y) + offsetY_;
  if (c < 0 || c >= width_ || r < 0 || r >= height_) return false;
  int64_t i = r * width_ + c;
  // In a mask 10 wide, column 3 of row 1 is bit 13, found in byte 1 at bit 5.
  return (bits_[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
}

CoverageMask& GetCoverageMask() {
  static CoverageMask mask;
  return mask;
}

}  // namespace Vantir
