// Integer point lists written inline in geometry tests: Pts({{0, 0}, {10, 0}, {10, 10}}).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir::TestSupport {

inline std::vector<PointI> Pts(std::initializer_list<std::pair<int32_t, int32_t>> xy) {
  std::vector<PointI> v;
  for (auto [x, y] : xy) v.push_back(PointI{x, y});
  return v;
}

}  // namespace Vantir::TestSupport
