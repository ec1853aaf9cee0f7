// Band boundaries: even slices, and boundaries moved toward equal cost.
#include "render/band_balance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vantir {

namespace {

// The share of the way to the equal-cost boundaries taken at each step: a band's cost is taken as
// spread evenly over its rows, which it is not, and it varies from frame to frame, so a whole step
// overshoots and the boundaries would swing about where they belong.
constexpr double kStep = 0.5;

}  // namespace

void SplitRowsEvenly(int32_t top, int32_t bottom, std::span<int32_t> rows) {
  if (rows.empty()) return;
  const int64_t bands = int64_t(rows.size()) - 1;
  const int64_t height = std::max<int64_t>(0, int64_t{bottom} - top);
  rows[0] = top;
  for (int64_t k = 1; k <= bands; ++k) rows[size_t(k)] = int32_t(top + height * k / bands);
}

void BalanceRows(std::span<const double> costs, std::span<int32_t> rows) {
  const size_t bands = costs.size();
  if (bands < 2 || rows.size() != bands + 1) return;
  double total = 0;
  for (const double cost : costs) {
    if (!std::isfinite(cost) || cost < 0) return;
    total += cost;
  }
  if (!(total > 0) || !std::isfinite(total)) return;
  const int64_t top = rows.front(), bottom = rows.back();
  bool ordered = true;
  for (size_t k = 1; k <= bands; ++k) ordered = ordered && rows[k - 1] <= rows[k];
  const int64_t least = std::min<int64_t>(kMinBandRows, (bottom - top) / int64_t(bands));
  if (!ordered || least < kMinBandRows) {
    SplitRowsEvenly(int32_t(top), int32_t(bottom), rows);
    return;
  }
  const std::vector<int32_t> old(rows.begin(), rows.end());
  // Boundary k goes where the cost summed from the top reaches k / bands of the whole, the cost
  // growing evenly across each old band.
  size_t band = 0;
  double above = 0;  // the cost of the bands before `band`
  for (size_t k = 1; k < bands; ++k) {
    const double share = total * double(k) / double(bands);
    while (band + 1 < bands && above + costs[band] < share) above += costs[band++];
    const double within = costs[band] > 0 ? std::clamp((share - above) / costs[band], 0.0, 1.0) : 0.0;
    const double equal = old[band] + within * double(old[band + 1] - old[band]);
    const int64_t moved = std::llround(old[k] + kStep * (equal - old[k]));
    // Every band keeps `least` rows: after the one before it, and leaving room for those after it.
    rows[k] = int32_t(std::clamp<int64_t>(moved, rows[k - 1] + least, bottom - int64_t(bands - k) * least));
  }
}

}  // namespace Vantir
