// Integer shapes, their hit test and the geometry blob (see shape.h for the contracts and layout).
#include "foundation/shape.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "foundation/planar_geometry.h"

namespace Vantir {

namespace {

static_assert(sizeof(PointI) == 8 && alignof(PointI) == 4, "PointI must be two packed int32");

constexpr int64_t kInt32Max = INT32_MAX;
constexpr int64_t kMaxPartCapacity = int64_t{1} << 30;

// True when [p, p + n) overlaps [base, base + cap). Compared as addresses: the ranges may belong to
// unrelated allocations.
template <typename T>
bool Overlaps(const T* p, int64_t n, const T* base, int64_t cap) {
  if (!p || !base || n <= 0 || cap <= 0) return false;
  const auto a = reinterpret_cast<uintptr_t>(p);
  const auto b = reinterpret_cast<uintptr_t>(base);
  return a < b + uintptr_t(cap) * sizeof(T) && b < a + uintptr_t(n) * sizeof(T);
}

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

void PutI32(uint8_t*& p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
  p += 4;
}

double PolylineLength(const PointI* pts, int32_t n) {
  double len = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    len += std::hypot(double(pts[i + 1].x) - pts[i].x, double(pts[i + 1].y) - pts[i].y);
  }
  return len;
}

// Part sizes checked for a view that is read by part: present, each at least `min_size`, and
// summing to the point count.
bool PartsConsistent(const int32_t* sizes, int32_t parts, int32_t point_count, int32_t min_size) {
  if (!sizes) return false;
  int64_t sum = 0;
  for (int32_t i = 0; i < parts; ++i) {
    if (sizes[i] < min_size) return false;
    sum += sizes[i];
  }
  return sum == point_count;
}

// Points an area ring of `size` points is written with: at least 3, and closed.
int64_t CorrectedRingSize(const PointI* ring, int32_t size) {
  if (size < 3) return 3;
  return ring[size - 1] == ring[0] ? size : int64_t{size} + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GeometryI

GeometryI::~GeometryI() {
  std::free(points_);
  std::free(part_sizes_);
}

GeometryI::GeometryI(GeometryI&& other) noexcept
    : point_count_(other.point_count_),
      part_count_(other.part_count_),
      part_sizes_(other.part_sizes_),
      part_capacity_(other.part_capacity_),
      points_(other.points_),
      point_capacity_(other.point_capacity_) {
  other.point_count_ = other.part_count_ = other.part_capacity_ = other.point_capacity_ = 0;
  other.part_sizes_ = nullptr;
  other.points_ = nullptr;
}

GeometryI& GeometryI::operator=(GeometryI&& other) noexcept {
  if (this != &other) {
    std::free(points_);
    std::free(part_sizes_);
    point_count_ = other.point_count_;
    part_count_ = other.part_count_;
    part_sizes_ = other.part_sizes_;
    part_capacity_ = other.part_capacity_;
    points_ = other.points_;
    point_capacity_ = other.point_capacity_;
    other.point_count_ = other.part_count_ = other.part_capacity_ = other.point_capacity_ = 0;
    other.part_sizes_ = nullptr;
    other.points_ = nullptr;
  }
  return *this;
}

bool GeometryI::Reserve(int32_t point_capacity, int32_t part_capacity) {
  bool ok = true;
  if (point_capacity >= 1 && point_capacity > point_capacity_) {
    void* p = std::realloc(points_, size_t(point_capacity) * sizeof(PointI));
    if (p) {
      points_ = static_cast<PointI*>(p);
      point_capacity_ = point_capacity;
    } else {
      ok = false;
    }
  }
  if (part_capacity >= 1 && part_capacity > part_capacity_) {
    void* p = part_capacity < kMaxPartCapacity
                  ? std::realloc(part_sizes_, size_t(part_capacity) * sizeof(int32_t))
                  : nullptr;
    if (p) {
      part_sizes_ = static_cast<int32_t*>(p);
      part_capacity_ = part_capacity;
    } else {
      ok = false;
    }
  }
  return ok;
}

bool GeometryI::GrowPoints(int64_t needed) {
  if (needed <= point_capacity_) return true;
  if (needed > kInt32Max) return false;
  // Doubling keeps a run of appends linear overall.
  const int64_t grown = std::max<int64_t>({needed, int64_t{point_capacity_} * 2, 16});
  return Reserve(static_cast<int32_t>(std::min(grown, kInt32Max)), 0);
}

bool GeometryI::GrowParts(int64_t needed) {
  if (needed <= part_capacity_) return true;
  if (needed >= kMaxPartCapacity) return false;
  const int64_t grown = std::max<int64_t>({needed, int64_t{part_capacity_} * 2, 8});
  return Reserve(0, static_cast<int32_t>(std::min(grown, kMaxPartCapacity - 1)));
}

int32_t GeometryI::AddPoint(int32_t x, int32_t y) {
  if (!GrowPoints(int64_t{point_count_} + 1)) return point_count_;
  points_[point_count_] = PointI{x, y};
  return ++point_count_;
}

bool GeometryI::AppendPoints(const PointI* points, int32_t count) {
  if (count <= 0) return count == 0;
  if (!points) return false;
  if (Overlaps(points, count, points_, point_capacity_)) {
    // The source would move if the array grew.
    std::vector<PointI> copy(points, points + count);
    return AppendPoints(copy.data(), count);
  }
  if (!GrowPoints(int64_t{point_count_} + count)) return false;
  std::memcpy(points_ + point_count_, points, size_t(count) * sizeof(PointI));
  point_count_ += count;
  return true;
}

bool GeometryI::AddPartSize(int32_t size) {
  if (!GrowParts(int64_t{part_count_} + 1)) return false;
  part_sizes_[part_count_++] = size;
  return true;
}

bool GeometryI::Assign(const PointI* points, int32_t point_count, const int32_t* part_sizes,
                       int32_t part_count) {
  if (point_count < 0 || part_count < 0 || (point_count > 0 && !points)) return false;
  const bool has_sizes = part_count >= 2;
  if (has_sizes && !PartsConsistent(part_sizes, part_count, point_count, 0)) return false;
  if (Overlaps(points, point_count, points_, point_capacity_) ||
      (has_sizes && Overlaps(part_sizes, part_count, part_sizes_, part_capacity_))) {
    std::vector<PointI> pts(points, points + point_count);
    std::vector<int32_t> sizes;
    if (has_sizes) sizes.assign(part_sizes, part_sizes + part_count);
    return Assign(pts.data(), point_count, has_sizes ? sizes.data() : nullptr, part_count);
  }
  if (!Reserve(point_count, has_sizes ? part_count : 0)) return false;
  if (point_count > 0) std::memcpy(points_, points, size_t(point_count) * sizeof(PointI));
  if (has_sizes) std::memcpy(part_sizes_, part_sizes, size_t(part_count) * sizeof(int32_t));
  point_count_ = point_count;
  part_count_ = part_count;
  return true;
}

bool GeometryI::SetCounts(int32_t point_count, int32_t part_count) {
  if (point_count < 0 || point_count > point_capacity_ || part_count < 0) return false;
  if (part_count >= 2 && part_count > part_capacity_) return false;
  point_count_ = point_count;
  part_count_ = part_count;
  return true;
}

bool GeometryI::GetX(int32_t i, int32_t* x) const {
  if (!points_ || i < 0 || i >= point_count_) return false;
  *x = points_[i].x;
  return true;
}

bool GeometryI::GetY(int32_t i, int32_t* y) const {
  if (!points_ || i < 0 || i >= point_count_) return false;
  *y = points_[i].y;
  return true;
}

int32_t GeometryI::CollectPartsLongerThan(double min_length,
                                          std::vector<std::pair<const PointI*, int32_t>>& out) const {
  if (!points_) return 0;
  if (part_count_ <= 1) {
    if (point_count_ < 2 || !(PolylineLength(points_, point_count_) > min_length)) return 0;
    out.emplace_back(points_, point_count_);
    return 1;
  }
  if (!part_sizes_) return 0;
  int32_t appended = 0;
  int64_t start = 0;
  for (int32_t i = 0; i < part_count_; ++i) {
    const int32_t n = part_sizes_[i];
    // Never walk past the points, whatever the sizes claim.
    if (n < 0 || start + n > point_count_) break;
    if (n >= 2 && PolylineLength(points_ + start, n) > min_length) {
      out.emplace_back(points_ + start, n);
      ++appended;
    }
    start += n;
  }
  return appended;
}

GeometryI& ScratchGeometry() {
  static GeometryI scratch;
  return scratch;
}

// ---------------------------------------------------------------------------------------------
// ShapeView

ShapeView ShapeView::FromGeometry(uint8_t kind, const GeometryI& geometry) {
  ShapeView v;
  v.kind = kind;
  v.point_count = geometry.PointCount();
  v.points = geometry.Points();
  if (geometry.PartCount() >= 2) {
    v.part_count = geometry.PartCount();
    v.part_sizes = geometry.PartSizes();
  }
  return v;
}

bool ShapeView::CopyToScratchGeometry() const {
  GeometryI& scratch = ScratchGeometry();
  if (points == scratch.Points()) return false;
  return scratch.Assign(points, point_count, part_count >= 2 ? part_sizes : nullptr, part_count);
}

size_t ShapeView::Serialize(std::vector<uint8_t>& out) const {
  if (kind < kShapePoint || kind > kShapeArea || !points || point_count < 1 || part_count < 0) {
    return 0;
  }
  const bool multi = part_count >= 2;
  if (multi && !PartsConsistent(part_sizes, part_count, point_count, 1)) return 0;

  // Areas are stored with every ring closed and at least three points long.
  const bool area = kind == kShapeArea;
  int64_t stored_points = point_count;
  bool corrected = false;
  if (area) {
    if (!multi) {
      stored_points = CorrectedRingSize(points, point_count);
    } else {
      stored_points = 0;
      int64_t start = 0;
      for (int32_t i = 0; i < part_count; ++i) {
        stored_points += CorrectedRingSize(points + start, part_sizes[i]);
        start += part_sizes[i];
      }
    }
    corrected = stored_points != point_count;
  }
  if (stored_points > kInt32Max) return 0;

  const size_t bytes = 9 + size_t(stored_points) * 8 + (multi ? size_t(part_count) * 4 : 0);
  const size_t at = out.size();
  out.resize(at + bytes);
  uint8_t* p = out.data() + at;
  PutI32(p, static_cast<int32_t>(stored_points));
  PutI32(p, part_count);

  auto put_ring = [&](const PointI* ring, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      PutI32(p, ring[i].x);
      PutI32(p, ring[i].y);
    }
    if (!area || !corrected) return;
    for (int64_t i = n, want = CorrectedRingSize(ring, n); i < want; ++i) {
      PutI32(p, ring[0].x);
      PutI32(p, ring[0].y);
    }
  };
  if (!multi) {
    put_ring(points, point_count);
  } else {
    int64_t start = 0;
    for (int32_t i = 0; i < part_count; ++i) {
      PutI32(p, static_cast<int32_t>(area ? CorrectedRingSize(points + start, part_sizes[i]) : part_sizes[i]));
      start += part_sizes[i];
    }
    start = 0;
    for (int32_t i = 0; i < part_count; ++i) {
      put_ring(points + start, part_sizes[i]);
      start += part_sizes[i];
    }
  }
  *p++ = kind;
  return bytes;
}

double PointSegmentDistance(PointI p, PointI a, PointI b) {
  const double apx = double(p.x) - a.x, apy = double(p.y) - a.y;
  if (a == b) return std::hypot(apx, apy);
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len = std::hypot(dx, dy);
  const double u = (apy * dy + apx * dx) / (len * len);
  if (u < 0 || AgreeWithin(u, 0)) return std::hypot(apx, apy);
  if (u > 1 || AgreeWithin(u, 1)) return std::hypot(double(p.x) - b.x, double(p.y) - b.y);
  return std::fabs(apy * dx - apx * dy) / len;
}

bool ShapeView::HitTest(PointI q, double tolerance) const {
  if (kind < kShapePoint || kind > kShapeArea || !points || point_count < 1 || part_count < 0) {
    return false;
  }
  const int32_t min_part = kind == kShapePoint ? 1 : 2;
  if (part_count >= 1) {
    if (!PartsConsistent(part_sizes, part_count, point_count, min_part)) return false;
  } else if (point_count < min_part) {
    return false;
  }
  // A negative tolerance can never be met by a distance.
  const bool near_possible = tolerance >= 0;

  if (kind == kShapePoint) {
    if (!near_possible) return false;
    const double t2 = tolerance * tolerance;
    for (int32_t i = 0; i < point_count; ++i) {
      const double dx = double(points[i].x) - q.x, dy = double(points[i].y) - q.y;
      if (dx * dx + dy * dy <= t2) return true;
    }
    return false;
  }

  const bool multi = part_count >= 2;
  const int32_t parts = multi ? part_count : 1;
  auto part_size = [&](int32_t i) { return multi ? part_sizes[i] : point_count; };

  if (near_possible) {
    // A segment whose bounding box, grown by the tolerance, misses q cannot be within reach; the
    // box test spares most edges the distance computation.
    const double qx = q.x, qy = q.y;
    auto near_segment = [&](const PointI& a, const PointI& b) {
      if (qx < std::min(a.x, b.x) - tolerance || qx > std::max(a.x, b.x) + tolerance ||
          qy < std::min(a.y, b.y) - tolerance || qy > std::max(a.y, b.y) + tolerance) {
        return false;
      }
      return PointSegmentDistance(q, a, b) <= tolerance;
    };
    int64_t start = 0;
    for (int32_t i = 0; i < parts; ++i) {
      const PointI* ring = points + start;
      const int32_t n = part_size(i);
      for (int32_t j = 0; j + 1 < n; ++j) {
        if (near_segment(ring[j], ring[j + 1])) return true;
      }
      if (kind == kShapeArea && ring[n - 1] != ring[0] && near_segment(ring[n - 1], ring[0])) {
        return true;
      }
      start += n;
    }
  }
  if (kind == kShapeLine) return false;

  // Even-odd over the rings: holes and islands in holes come out right.
  bool inside = false;
  int64_t start = 0;
  for (int32_t i = 0; i < parts; ++i) {
    const int32_t n = part_size(i);
    if (PointInPolygon(q.x, q.y, points + start, n)) inside = !inside;
    start += n;
  }
  return inside;
}

// ---------------------------------------------------------------------------------------------
// Geometry blob readers

bool InspectGeometryBlob(const uint8_t* data, size_t size, GeometryBlobInfo* info) {
  if (!data || size < 9) return false;
  const int32_t n = ReadI32(data);
  const int32_t p = ReadI32(data + 4);
  if (n < 1 || p < 0) return false;
  const int64_t parts = p >= 2 ? p : 0;
  // Both counts are below 2^31, so this cannot overflow 64 bits.
  const uint64_t expected = 9 + uint64_t(n) * 8 + uint64_t(parts) * 4;
  if (expected != size) return false;
  const uint8_t kind = data[size - 1];
  if (kind < kShapePoint || kind > kShapeArea) return false;
  if (parts) {
    int64_t sum = 0;
    for (int64_t i = 0; i < parts; ++i) {
      const int32_t s = ReadI32(data + 8 + 4 * i);
      if (s < 1) return false;
      sum += s;
    }
    if (sum != n) return false;
  }
  info->kind = kind;
  info->point_count = n;
  info->part_count = static_cast<int32_t>(parts);
  info->sizes_offset = 8;
  info->points_offset = 8 + size_t(parts) * 4;
  return true;
}

bool ReadGeometryBlob(const uint8_t* data, size_t size, GeometryI* out, uint8_t* kind) {
  out->Clear();
  GeometryBlobInfo info;
  if (!InspectGeometryBlob(data, size, &info)) return false;
  if (!out->Reserve(info.point_count, info.part_count)) return false;
  PointI* pts = out->MutablePoints();
  const uint8_t* src = data + info.points_offset;
  for (int32_t i = 0; i < info.point_count; ++i, src += 8) {
    pts[i] = PointI{ReadI32(src), ReadI32(src + 4)};
  }
  int32_t* sizes = out->MutablePartSizes();
  for (int32_t i = 0; i < info.part_count; ++i) sizes[i] = ReadI32(data + info.sizes_offset + 4 * size_t(i));
  out->SetCounts(info.point_count, info.part_count);
  *kind = info.kind;
  return true;
}

bool ViewGeometryBlob(const uint8_t* data, size_t size, ShapeView* out) {
  static_assert(std::endian::native == std::endian::little, "in-place blob views need a little-endian host");
  if (reinterpret_cast<uintptr_t>(data) % alignof(int32_t) != 0) return false;
  GeometryBlobInfo info;
  if (!InspectGeometryBlob(data, size, &info)) return false;
  ShapeView v;
  v.kind = info.kind;
  v.point_count = info.point_count;
  v.part_count = info.part_count;
  v.part_sizes = info.part_count ? reinterpret_cast<const int32_t*>(data + info.sizes_offset) : nullptr;
  v.points = reinterpret_cast<const PointI*>(data + info.points_offset);
  *out = v;
  return true;
}

}  // namespace Vantir
