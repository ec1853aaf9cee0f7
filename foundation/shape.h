// Integer shapes: the owned, growable GeometryI, the non-owning ShapeView with its hit test, and the
// geometry blob (the byte form in which every store keeps a shape) with its writer and readers.
//
// Geometry blob, all integers little-endian:
//   int32 N (points), int32 P (parts; below 2 means one part and no sizes follow),
//   P x int32 part sizes when P >= 2, N x (int32 x, int32 y), uint8 kind (1 point, 2 line, 3 area).
// Its length is therefore exactly 9 + 8N (+ 4P when P >= 2). Areas are written with every ring
// closed and at least three points long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// An integer multi-part geometry owning its point and part-size arrays. A part count of 0 or 1
// means one part made of all points; with 2 or more the part sizes sum to the point count and the
// parts follow each other in the point array. Not synchronised: one thread at a time.
class GeometryI {
 public:
  GeometryI() = default;
  ~GeometryI();
  GeometryI(const GeometryI&) = delete;
  GeometryI& operator=(const GeometryI&) = delete;
  GeometryI(GeometryI&& other) noexcept;
  GeometryI& operator=(GeometryI&& other) noexcept;

  // Grows the point array to at least `pointCapacity` points and the part-size array to at least
  // `partCapacity` entries; a count <= 0 leaves that array alone, contents are kept. False when an
  // allocation fails or a part capacity of 2^30 or more is asked for; the failing array keeps its
  // old contents and capacity.
  bool Reserve(int32_t pointCapacity, int32_t partCapacity);

  // Appends a point, growing the array geometrically when it is full. Returns the new point count
  // (unchanged when the array could not grow).
  int32_t AddPoint(int32_t x, int32_t y);

  // Appends `count` points (growing as needed). False, with nothing appended, on allocation failure.
  bool AppendPoints(const PointI* points, int32_t count);

  // Appends one part size and counts the part (growing as needed). False on allocation failure.
  bool AddPartSize(int32_t size);

  // Replaces the whole shape by a copy of the given arrays (which may lie inside this geometry's
  // own buffers). False, with nothing changed, when the description is inconsistent (negative
  // counts, missing arrays, part sizes that are negative or do not sum to `pointCount` when
  // `partCount` >= 2) or memory cannot be had.
  bool Assign(const PointI* points, int32_t pointCount, const int32_t* partSizes, int32_t partCount);

  // Sets the counts after a producer has written the arrays through the mutable pointers. False when
  // a count is negative or exceeds the reserved capacity (parts only checked when 2 or more).
  bool SetCounts(int32_t pointCount, int32_t partCount);

  // Empties the shape; the buffers are kept for reuse.
  void Clear() {
    pointCount_ = 0;
    partCount_ = 0;
  }

  // Coordinate of point i; false (output untouched) when i is outside 0 .. point count - 1.
  bool GetX(int32_t i, int32_t* x) const;
  bool GetY(int32_t i, int32_t* y) const;

  // Appends (first point, point count) for every part whose polyline length is strictly greater
  // than `minLength`; parts of fewer than 2 points never qualify. Returns how many it appended.
  int32_t CollectPartsLongerThan(double minLength, std::vector<std::pair<const PointI*, int32_t>>& out) const;

  int32_t PointCount() const { return pointCount_; }
  int32_t PartCount() const { return partCount_; }
  int32_t PointCapacity() const { return pointCapacity_; }
  int32_t PartCapacity() const { return partCapacity_; }
  const PointI* Points() const { return points_; }
  const int32_t* PartSizes() const { return partSizes_; }
  PointI* MutablePoints() { return points_; }
  int32_t* MutablePartSizes() { return partSizes_; }

 private:
  bool GrowPoints(int64_t needed);
  bool GrowParts(int64_t needed);

  int32_t pointCount_ = 0;
  int32_t partCount_ = 0;
  int32_t* partSizes_ = nullptr;
  int32_t partCapacity_ = 0;
  PointI* points_ = nullptr;
  int32_t pointCapacity_ = 0;
};

// Shape kinds.
inline constexpr uint8_t kShapePoint = 1;
inline constexpr uint8_t kShapeLine = 2;
inline constexpr uint8_t kShapeArea = 3;

// A non-owning view of a shape; the owner of the arrays must outlive it and not change them while
// it is used. partCount is 0 (or 1) for a single part, in which case partSizes may be null.
struct ShapeView {
  uint8_t kind = 0;
  int32_t pointCount = 0;
  int32_t partCount = 0;
  const int32_t* partSizes = nullptr;
  const PointI* points = nullptr;

  // View of the geometry with the given kind; a geometry of one part gives part count 0.
  static ShapeView FromGeometry(uint8_t kind, const GeometryI& geometry);

  // Copies the view into ScratchGeometry(). False when the view already shows the scratch buffer's
  // own points, when it is inconsistent, or when memory cannot be had.
  bool CopyToScratchGeometry() const;

  // Appends the geometry blob and returns the number of bytes appended. A view that cannot be
  // written faithfully (kind not 1..3, no points, part sizes missing, below 1 or not summing to the
  // point count) appends nothing and returns 0.
  size_t Serialize(std::vector<uint8_t>& out) const;

  // True when q lies within `tolerance` of a point (kind 1), of a segment (kind 2), or of a ring's
  // edge or inside the area by the even-odd rule over its rings (kind 3). False for an invalid view
  // (kind not 1..3, no points, part sizes missing or not summing to the point count, parts shorter
  // than 1 point for kind 1 or 2 points otherwise) and for a negative tolerance.
  bool HitTest(PointI q, double tolerance) const;
};

// Euclidean distance from p to the segment a-b (to a when a equals b). No overflow for any int32.
double PointSegmentDistance(PointI p, PointI a, PointI b);

// The process-wide scratch geometry of the render thread (no lock), created on first use.
GeometryI& ScratchGeometry();

// Header of a checked geometry blob.
struct GeometryBlobInfo {
  uint8_t kind = 0;
  int32_t pointCount = 0;
  int32_t partCount = 0;  // 0 for a single part (a stored 0 or 1), else the stored count
  size_t sizesOffset = 0;
  size_t pointsOffset = 0;
};

// Checks a geometry blob completely: its length must be exactly what N and P say, N at least 1, P
// not negative, every part size at least 1 and their sum N, the kind 1..3. False on any damage.
bool InspectGeometryBlob(const uint8_t* data, size_t size, GeometryBlobInfo* info);

// Decodes a checked blob into `out` (replacing its shape) and its kind. False, with `out` emptied,
// on damage or allocation failure.
bool ReadGeometryBlob(const uint8_t* data, size_t size, GeometryI* out, uint8_t* kind);

// Decodes a checked blob in place: the view points into `data`, which must stay alive and be
// 4-byte aligned (false otherwise; copy the blob or use ReadGeometryBlob then).
bool ViewGeometryBlob(const uint8_t* data, size_t size, ShapeView* out);

}  // namespace Vantir
