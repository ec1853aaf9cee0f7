// Integer shapes, their hit test and the geometry blob (see shape.h for the contracts and layout).
#include "foundation/shape.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "foundation/byte_cursor.h"
#include "foundation/planar_geometry.h"

namespace Vantir {

namespace {

// The arrays are copied with memcpy and ViewGeometryBlob reads stored points in place as PointI,
// so the struct has to match the 8 bytes of a stored point and need no more than 4-byte alignment.
static_assert(sizeof(PointI) == 8 && alignof(PointI) == 4, "PointI must be two packed int32");

constexpr int64_t kInt32Max = INT32_MAX;
constexpr int64_t kMaxPartCapacity = int64_t{1} << 30;

// True when [p, p + n) overlaps [base, base + cap). Compared as addresses: the ranges may belong to
// unrelated allocations.
template <typename T>
bool Overlaps(const T* p, int64_t n, const T* base, int64_t cap) {
  // A null or empty range overlaps nothing, so a geometry that has no buffers yet goes straight to
  // the plain copy in its callers.
  if (!p || !base || n <= 0 || cap <= 0) return false;
  const auto a = reinterpret_cast<uintptr_t>(p);
  const auto b = reinterpret_cast<uintptr_t>(base);
  // Both ranges are half-open, so ranges that merely touch do not overlap. With 8-byte points, a
  // base at 1000 and a capacity of 4, the buffer ends at 1032: a source at 1024 overlaps, one at
  // 1032 does not.
  return a < b + uintptr_t(cap) * sizeof(T) && b < a + uintptr_t(n) * sizeof(T);
}

// Shifts the value out low byte first, which gives the same bytes on any host, and moves the
// caller's pointer on by 4 so that calls can follow each other. -2 is written as FE FF FF FF.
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
    // Widening to double before subtracting matters: the difference of two int32 coordinates can
    // need 33 bits.
    len += std::hypot(double(pts[i + 1].x) - pts[i].x, double(pts[i + 1].y) - pts[i].y);
  }
  return len;
}

// Part sizes checked for a view that is read by part: present, each at least `minSize`, and
// summing to the point count.
bool PartsConsistent(const int32_t* sizes, int32_t parts, int32_t pointCount, int32_t minSize) {
  if (!sizes) return false;
  // Summed in 64 bits, so that large sizes cannot wrap round to a total that happens to equal the
  // point count.
  int64_t sum = 0;
  for (int32_t i = 0; i < parts; ++i) {
    if (sizes[i] < minSize) return false;
    sum += sizes[i];
  }
  return sum == pointCount;
}

// Points an area ring of `size` points is written with: at least 3, and closed.
int64_t CorrectedRingSize(const PointI* ring, int32_t size) {
  // Tested before the ring is indexed, so a size of 0 reads nothing. Of the longer rings, an open
  // one of 4 points gives 5 and a closed one of 4 stays 4. The result is never below `size`, which
  // Serialize relies on.
  if (size < 3) return 3;
  return ring[size - 1] == ring[0] ? size : int64_t{size} + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GeometryI

GeometryI::~GeometryI() {
  std::free(points_);
  std::free(partSizes_);
}

GeometryI::GeometryI(GeometryI&& other) noexcept
    : pointCount_(other.pointCount_),
      partCount_(other.partCount_),
      partSizes_(other.partSizes_),
      partCapacity_(other.partCapacity_),
      points_(other.points_),
      pointCapacity_(other.pointCapacity_) {
  // The source is left empty with null buffers, so its destructor frees nothing and the arrays
  // keep a single owner.
  other.pointCount_ = other.partCount_ = other.partCapacity_ = other.pointCapacity_ = 0;
  other.partSizes_ = nullptr;
  other.points_ = nullptr;
}

GeometryI& GeometryI::operator=(GeometryI&& other) noexcept {
  // Without this test a self-move would free the buffers and then go on using them.
  if (this != &other) {
    std::free(points_);
    std::free(partSizes_);
    pointCount_ = other.pointCount_;
    partCount_ = other.partCount_;
    partSizes_ = other.partSizes_;
    partCapacity_ = other.partCapacity_;
    points_ = other.points_;
    pointCapacity_ = other.pointCapacity_;
    other.pointCount_ = other.partCount_ = other.partCapacity_ = other.pointCapacity_ = 0;
    other.partSizes_ = nullptr;
    other.points_ = nullptr;
  }
  return *this;
}

bool GeometryI::Reserve(int32_t pointCapacity, int32_t partCapacity) {
  bool ok = true;
  if (pointCapacity >= 1 && pointCapacity > pointCapacity_) {
    // The result goes to a local first: when realloc fails the old block is still valid and owned,
    // and overwriting points_ with null would lose it.
    void* p = std::realloc(points_, size_t(pointCapacity) * sizeof(PointI));
    if (p) {
      points_ = static_cast<PointI*>(p);
      pointCapacity_ = pointCapacity;
    } else {
      // The part array is still tried after this, so a false result can leave one of the two
      // arrays grown.
      ok = false;
    }
  }
  if (partCapacity >= 1 && partCapacity > partCapacity_) {
    void* p = partCapacity < kMaxPartCapacity
                  ? std::realloc(partSizes_, size_t(partCapacity) * sizeof(int32_t))
                  : nullptr;
    if (p) {
      partSizes_ = static_cast<int32_t*>(p);
      partCapacity_ = partCapacity;
    } else {
      ok = false;
    }
  }
  return ok;
}

bool GeometryI::GrowPoints(int64_t needed) {
  if (needed <= pointCapacity_) return true;
  if (needed > kInt32Max) return false;
  // Doubling keeps a run of appends linear overall.
  const int64_t grown = std::max<int64_t>({needed, int64_t{pointCapacity_} * 2, 16});
  // A full array of 16 asked for 17 grows to 32, and an empty one starts at 16. Near the top the
  // doubled figure is cut to INT32_MAX, which still covers `needed` because of the check above.
  // The 0 leaves the part array alone.
  return Reserve(static_cast<int32_t>(std::min(grown, kInt32Max)), 0);
}

bool GeometryI::GrowParts(int64_t needed) {
  if (needed <= partCapacity_) return true;
  if (needed >= kMaxPartCapacity) return false;
  const int64_t grown = std::max<int64_t>({needed, int64_t{partCapacity_} * 2, 8});
  // Reserve refuses kMaxPartCapacity itself, so the doubled figure is cut to one below it.
  return Reserve(0, static_cast<int32_t>(std::min(grown, kMaxPartCapacity - 1)));
}

int32_t GeometryI::AddPoint(int32_t x, int32_t y) {
  if (!GrowPoints(int64_t{pointCount_} + 1)) return pointCount_;
  points_[pointCount_] = PointI{x, y};
  return ++pointCount_;
}

bool GeometryI::AppendPoints(const PointI* points, int32_t count) {
  // Zero points is a success whatever the pointer is; a negative count is a failure.
  if (count <= 0) return count == 0;
  if (!points) return false;
  if (Overlaps(points, count, points_, pointCapacity_)) {
    // The source would move if the array grew.
    std::vector<PointI> copy(points, points + count);
    // The copy lies outside this geometry's buffer, so the second call takes the direct path and
    // the recursion ends there.
    return AppendPoints(copy.data(), count);
  }
  if (!GrowPoints(int64_t{pointCount_} + count)) return false;
  // The destination is worked out only after GrowPoints, which may have moved the array.
  std::memcpy(points_ + pointCount_, points, size_t(count) * sizeof(PointI));
  pointCount_ += count;
  return true;
}

bool GeometryI::AddPartSize(int32_t size) {
  if (!GrowParts(int64_t{partCount_} + 1)) return false;
  // The size is stored unchecked. Whoever builds a shape this way must make the sizes sum to the
  // point count; Serialize and HitTest refuse a view of several parts that breaks this.
  partSizes_[partCount_++] = size;
  return true;
}

bool GeometryI::Assign(const PointI* points, int32_t pointCount, const int32_t* partSizes,
                       int32_t partCount) {
  if (pointCount < 0 || partCount < 0 || (pointCount > 0 && !points)) return false;
  // Below two parts the sizes are neither checked nor copied, so `partSizes` may be null then.
  const bool hasSizes = partCount >= 2;
  if (hasSizes && !PartsConsistent(partSizes, partCount, pointCount, 0)) return false;
  // Reserve could move or free the very memory being copied from, and memcpy does not allow
  // overlapping ranges. If either array overlaps, both are copied out and the call is repeated on
  // the copies.
  if (Overlaps(points, pointCount, points_, pointCapacity_) ||
      (hasSizes && Overlaps(partSizes, partCount, partSizes_, partCapacity_))) {
    std::vector<PointI> pts(points, points + pointCount);
    std::vector<int32_t> sizes;
    if (hasSizes) sizes.assign(partSizes, partSizes + partCount);
    return Assign(pts.data(), pointCount, hasSizes ? sizes.data() : nullptr, partCount);
  }
  // Room for both arrays is secured before anything is written, so a failed allocation leaves the
  // old shape intact, though a capacity may have grown.
  if (!Reserve(pointCount, hasSizes ? partCount : 0)) return false;
  // The guard keeps a null source away from memcpy, which does not accept one even for zero bytes.
  if (pointCount > 0) std::memcpy(points_, points, size_t(pointCount) * sizeof(PointI));
  if (hasSizes) std::memcpy(partSizes_, partSizes, size_t(partCount) * sizeof(int32_t));
  pointCount_ = pointCount;
  partCount_ = partCount;
  return true;
}

bool GeometryI::SetCounts(int32_t pointCount, int32_t partCount) {
  // Only the counts are checked against the capacities; that the part sizes sum to the point count
  // is left to the producer.
  if (pointCount < 0 || pointCount > pointCapacity_ || partCount < 0) return false;
  if (partCount >= 2 && partCount > partCapacity_) return false;
  pointCount_ = pointCount;
  partCount_ = partCount;
  return true;
}

bool GeometryI::GetX(int32_t i, int32_t* x) const {
  if (!points_ || i < 0 || i >= pointCount_) return false;
  *x = points_[i].x;
  return true;
}

bool GeometryI::GetY(int32_t i, int32_t* y) const {
  if (!points_ || i < 0 || i >= pointCount_) return false;
  *y = points_[i].y;
  return true;
}

// Walks the parts by adding up their sizes. The pointers put in `out` lead into this geometry's
// own point array, so they hold only until that array is grown, replaced or freed.
int32_t GeometryI::CollectPartsLongerThan(double minLength,
                                          std::vector<std::pair<const PointI*, int32_t>>& out) const {
  if (!points_) return 0;
  if (partCount_ <= 1) {
    // Written as a negated "greater than" so that a NaN limit selects nothing, as the test in the
    // loop below does too.
    if (pointCount_ < 2 || !(PolylineLength(points_, pointCount_) > minLength)) return 0;
    out.emplace_back(points_, pointCount_);
    return 1;
  }
  if (!partSizes_) return 0;
  int32_t appended = 0;
  int64_t start = 0;
  for (int32_t i = 0; i < partCount_; ++i) {
    const int32_t n = partSizes_[i];
    // Never walk past the points, whatever the sizes claim.
    if (n < 0 || start + n > pointCount_) break;
    if (n >= 2 && PolylineLength(points_ + start, n) > minLength) {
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
  // The view borrows the geometry's arrays, so growing the geometry afterwards can leave it
  // dangling. The kind is taken as given; HitTest and Serialize check it.
  ShapeView v;
  v.kind = kind;
  v.pointCount = geometry.PointCount();
  v.points = geometry.Points();
  if (geometry.PartCount() >= 2) {
    v.partCount = geometry.PartCount();
    v.partSizes = geometry.PartSizes();
  }
  return v;
}

bool ShapeView::CopyToScratchGeometry() const {
  GeometryI& scratch = ScratchGeometry();
  // Compares only the start of the arrays. A view that begins further inside the scratch buffer
  // gets past this and is handled by the overlap copy in Assign.
  if (points == scratch.Points()) return false;
  return scratch.Assign(points, pointCount, partCount >= 2 ? partSizes : nullptr, partCount);
}

size_t ShapeView::Serialize(std::vector<uint8_t>& out) const {
  if (kind < kShapePoint || kind > kShapeArea || !points || pointCount < 1 || partCount < 0) {
    return 0;
  }
  const bool multi = partCount >= 2;
  // The minimum of 1 matches what InspectGeometryBlob accepts, and it lets the ring code below
  // read the first point of every part.
  if (multi && !PartsConsistent(partSizes, partCount, pointCount, 1)) return 0;

  // Areas are stored with every ring closed and at least three points long.
  const bool area = kind == kShapeArea;
  int64_t storedPoints = pointCount;
  bool corrected = false;
  if (area) {
    if (!multi) {
      storedPoints = CorrectedRingSize(points, pointCount);
    } else {
      storedPoints = 0;
      int64_t start = 0;
      for (int32_t i = 0; i < partCount; ++i) {
        storedPoints += CorrectedRingSize(points + start, partSizes[i]);
        start += partSizes[i];
      }
    }
    // Correction never shortens a ring, so gains and losses cannot cancel out: equal totals mean
    // that no ring needs a change. An open ring of 4 and a closed one of 5 give 5 + 5 = 10 against
    // 9.
    corrected = storedPoints != pointCount;
  }
  // Closing many rings can push the total past what the blob's int32 count can hold, even though
  // the original count fitted.
  if (storedPoints > kInt32Max) return 0;

  // The 9 is two 4-byte counts and the kind byte. A single closed ring of 5 points takes 9 + 40 =
  // 49 bytes; two rings with 10 stored points take 9 + 80 + 8 = 97.
  const size_t bytes = 9 + size_t(storedPoints) * 8 + (multi ? size_t(partCount) * 4 : 0);
  const size_t at = out.size();
  out.resize(at + bytes);
  // Taken after the resize, which may move the buffer. For the same reason the viewed arrays must
  // not lie in `out`.
  uint8_t* p = out.data() + at;
  PutI32(p, static_cast<int32_t>(storedPoints));
  PutI32(p, partCount);

  auto putRing = [&](const PointI* ring, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      PutI32(p, ring[i].x);
      PutI32(p, ring[i].y);
    }
    if (!area || !corrected) return;
    // Repeats the first point until the corrected size is reached: a ring a, b becomes a, b, a,
    // and a lone a becomes a, a, a.
    for (int64_t i = n, want = CorrectedRingSize(ring, n); i < want; ++i) {
      PutI32(p, ring[0].x);
      PutI32(p, ring[0].y);
    }
  };
  if (!multi) {
    putRing(points, pointCount);
  } else {
    int64_t start = 0;
    for (int32_t i = 0; i < partCount; ++i) {
      // The corrected sizes are stored, not the view's own, because a reader checks that they sum
      // to the stored point count.
      PutI32(p, static_cast<int32_t>(area ? CorrectedRingSize(points + start, partSizes[i]) : partSizes[i]));
      start += partSizes[i];
    }
    // A second pass is needed because the format puts all the sizes ahead of the first point.
    start = 0;
    for (int32_t i = 0; i < partCount; ++i) {
      putRing(points + start, partSizes[i]);
      start += partSizes[i];
    }
  }
  *p++ = kind;
  return bytes;
}

double PointSegmentDistance(PointI p, PointI a, PointI b) {
  const double apx = double(p.x) - a.x, apy = double(p.y) - a.y;
  // A segment of no length would make the division by len * len below 0 / 0.
  if (a == b) return std::hypot(apx, apy);
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len = std::hypot(dx, dy);
  // u is where p projects onto the line through a and b, 0 at a and 1 at b. For a (0,0), b (10,0)
  // and p (3,4) it is 0.3, and the last line gives 40 / 10 = 4. For p (13,4) it is 1.3, so b is
  // nearest and the distance is 5.
  const double u = (apy * dy + apx * dx) / (len * len);
  if (u < 0 || AgreeWithin(u, 0)) return std::hypot(apx, apy);
  if (u > 1 || AgreeWithin(u, 1)) return std::hypot(double(p.x) - b.x, double(p.y) - b.y);
  // The cross product is the area of the parallelogram spanned by a-p and a-b; divided by the base
  // length it leaves the height, which is the perpendicular distance.
  return std::fabs(apy * dx - apx * dy) / len;
}

bool ShapeView::HitTest(PointI q, double tolerance) const {
  if (kind < kShapePoint || kind > kShapeArea || !points || pointCount < 1 || partCount < 0) {
    return false;
  }
  const int32_t minPart = kind == kShapePoint ? 1 : 2;
  if (partCount >= 1) {
    if (!PartsConsistent(partSizes, partCount, pointCount, minPart)) return false;
  } else if (pointCount < minPart) {
    return false;
  }
  // A negative tolerance can never be met by a distance.
  const bool nearPossible = tolerance >= 0;

  if (kind == kShapePoint) {
    if (!nearPossible) return false;
    // Comparing squares spares a root per point. A tolerance of 0 still hits a point that equals
    // q.
    const double t2 = tolerance * tolerance;
    for (int32_t i = 0; i < pointCount; ++i) {
      const double dx = double(points[i].x) - q.x, dy = double(points[i].y) - q.y;
      if (dx * dx + dy * dy <= t2) return true;
    }
    return false;
  }

  const bool multi = partCount >= 2;
  const int32_t parts = multi ? partCount : 1;
  auto partSize = [&](int32_t i) { return multi ? partSizes[i] : pointCount; };

  if (nearPossible) {
    // A segment whose bounding box, grown by the tolerance, misses q cannot be within reach; the
    // box test spares most edges the distance computation.
    const double qx = q.x, qy = q.y;
    auto nearSegment = [&](const PointI& a, const PointI& b) {
      if (qx < std::min(a.x, b.x) - tolerance || qx > std::max(a.x, b.x) + tolerance ||
          qy < std::min(a.y, b.y) - tolerance || qy > std::max(a.y, b.y) + tolerance) {
        return false;
      }
      return PointSegmentDistance(q, a, b) <= tolerance;
    };
    int64_t start = 0;
    for (int32_t i = 0; i < parts; ++i) {
      const PointI* ring = points + start;
      const int32_t n = partSize(i);
      for (int32_t j = 0; j + 1 < n; ++j) {
        if (nearSegment(ring[j], ring[j + 1])) return true;
      }
      // An area ring may be given open, so its closing edge is tested here; a closed ring had that
      // edge in the loop above. Lines get no such edge. Reading ring[n - 1] is sound because every
      // part was checked to have at least 2 points.
      if (kind == kShapeArea && ring[n - 1] != ring[0] && nearSegment(ring[n - 1], ring[0])) {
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
    const int32_t n = partSize(i);
    // Each ring that contains q flips the answer: inside an outer ring and its hole gives true,
    // then false, and an island within the hole makes it true again. The order of the rings does
    // not matter.
    if (PointInPolygon(q.x, q.y, points + start, n)) inside = !inside;
    start += n;
  }
  return inside;
}

// ---------------------------------------------------------------------------------------------
// Geometry blob readers

bool InspectGeometryBlob(const uint8_t* data, size_t size, GeometryBlobInfo* info) {
  if (!data || size < 9) return false;
  ByteCursor in(data, size);
  int32_t n = 0, p = 0;
  if (!in.I32(n) || !in.I32(p) || n < 1 || p < 0) return false;
  // A stored part count of 1 is treated like 0, since no sizes follow in either case.
  const int64_t parts = p >= 2 ? p : 0;
  // Both counts are below 2^31, so this cannot overflow 64 bits.
  const uint64_t expected = 9 + uint64_t(n) * 8 + uint64_t(parts) * 4;
  // An exact match is what bounds the later reads: the sizes and points then lie within the data
  // and the kind is its last byte. N = 5 with P = 2 must be 9 + 40 + 8 = 57 bytes long.
  if (expected != size) return false;
  const uint8_t kind = data[size - 1];
  if (kind < kShapePoint || kind > kShapeArea) return false;
  if (parts) {
    int64_t sum = 0;
    for (int64_t i = 0; i < parts; ++i) {
      int32_t s = 0;
      // The cursor already stands on the first size, having just read the two counts.
      if (!in.I32(s) || s < 1) return false;
      sum += s;
    }
    if (sum != n) return false;
  }
  // `info` is filled only once each check has passed, so a failure leaves it as it was.
  info->kind = kind;
  info->pointCount = n;
  info->partCount = static_cast<int32_t>(parts);
  info->sizesOffset = 8;
  info->pointsOffset = 8 + size_t(parts) * 4;
  return true;
}

bool ReadGeometryBlob(const uint8_t* data, size_t size, GeometryI* out, uint8_t* kind) {
  // Emptied first, so that each early return below leaves `out` without a shape.
  out->Clear();
  GeometryBlobInfo info;
  if (!InspectGeometryBlob(data, size, &info)) return false;
  if (!out->Reserve(info.pointCount, info.partCount)) return false;
  // The points directly follow the sizes, so one cursor started at the sizes runs on into the
  // points without being moved.
  ByteCursor in(data, size, info.sizesOffset);
  // Fetched after Reserve, which may have moved the arrays. With no sizes stored this may be null,
  // and the loop does not run.
  int32_t* sizes = out->MutablePartSizes();
  for (int32_t i = 0; i < info.partCount; ++i) in.I32(sizes[i]);
  PointI* pts = out->MutablePoints();
  for (int32_t i = 0; i < info.pointCount; ++i) {
    in.I32(pts[i].x);
    in.I32(pts[i].y);
  }
  if (!in.Ok()) {  // the blob was measured above: only a broken inspection gets here
    out->Clear();
    return false;
  }
  // The counts stayed at 0 while the arrays were filled. This call makes the shape visible, and it
  // fits because Reserve has already provided both capacities.
  out->SetCounts(info.pointCount, info.partCount);
  *kind = info.kind;
  return true;
}

bool ViewGeometryBlob(const uint8_t* data, size_t size, ShapeView* out) {
  static_assert(std::endian::native == std::endian::little, "in-place blob views need a little-endian host");
  // Checking the start is enough: the sizes begin at 8 and the points at 8 + 4P, both multiples of
  // 4. A null pointer passes here and is refused by InspectGeometryBlob.
  if (reinterpret_cast<uintptr_t>(data) % alignof(int32_t) != 0) return false;
  GeometryBlobInfo info;
  if (!InspectGeometryBlob(data, size, &info)) return false;
  ShapeView v;
  v.kind = info.kind;
  v.pointCount = info.pointCount;
  v.partCount = info.partCount;
  v.partSizes = info.partCount ? reinterpret_cast<const int32_t*>(data + info.sizesOffset) : nullptr;
  v.points = reinterpret_cast<const PointI*>(data + info.pointsOffset);
  *out = v;
  return true;
}

}  // namespace Vantir
