// Integer point lists written inline in geometry tests, Pts({{0, 0}, {10, 0}, {10, 10}}), and shape
// views over them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/shape.h"
#include "foundation/value_types.h"

namespace Vantir::TestSupport {

inline std::vector<PointI> Pts(std::initializer_list<std::pair<int32_t, int32_t>> xy) {
  std::vector<PointI> v;
  for (auto [x, y] : xy) v.push_back(PointI{x, y});
  return v;
}

// A view of `pts` as a shape of `kind`, in parts of `sizes` points (none: one part); the view
// points into both vectors, which must outlive it.
inline ShapeView ShapeViewOf(uint8_t kind, const std::vector<PointI>& pts, const std::vector<int32_t>& sizes = {}) {
  ShapeView v;
  v.kind = kind;
  v.pointCount = static_cast<int32_t>(pts.size());
  v.points = pts.data();
  v.partCount = static_cast<int32_t>(sizes.size());
  v.partSizes = sizes.empty() ? nullptr : sizes.data();
  return v;
}

}  // namespace Vantir::TestSupport
