// Band boundaries: even slices, and boundaries moved toward equal cost.
#include "render/stamps/band_balance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vantir {

namespace {

// A boundary whose bands above cost within this part of a band's share of theirs stays: the costs
// vary from frame to frame by about as much.
constexpr double kSettled = 0.03;
// How a boundary's share of the way grows while it keeps coming from one side.
constexpr double kGrowth = 1.5;

}  // namespace

void SplitRowsEvenly(int32_t top, int32_t bottom, std::span<int32_t> rows) {
  if (rows.empty()) return;
  const int64_t bands = int64_t(rows.size()) - 1;
  const int64_t height = std::max<int64_t>(0, int64_t{bottom} - top);
  rows[0] = top;
  for (int64_t k = 1; k <= bands; ++k) rows[size_t(k)] = int32_t(top + height * k / bands);
}

void BalanceRows(std::span<const double> costs, std::span<int32_t> rows, std::span<BoundaryStep> steps) {
  const size_t bands = costs.size();
  if (bands < 2 || rows.size() != bands + 1 || steps.size() != bands - 1) return;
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
    std::fill(steps.begin(), steps.end(), BoundaryStep{});
    return;
  }
  const std::vector<int32_t> old(rows.begin(), rows.end());
  size_t band = 0;     // the old band holding the equal-cost boundary
  double before = 0;   // the cost of the bands before `band`
  double above = 0;    // the cost of the bands above boundary k
  for (size_t k = 1; k < bands; ++k) {
    above += costs[k - 1];
    const double share = total * double(k) / double(bands);
    // Where the cost summed from the top reaches k / bands of the whole, growing evenly across
    // each old band.
    while (band + 1 < bands && before + costs[band] < share) before += costs[band++];
    const double within = costs[band] > 0 ? std::clamp((share - before) / costs[band], 0.0, 1.0) : 0.0;
    const double equal = old[band] + within * double(old[band + 1] - old[band]);
    BoundaryStep& step = steps[k - 1];
    int64_t moved = old[k];
    if (std::abs(above - share) > kSettled * total / double(bands)) {
      const int8_t side = above > share ? 1 : -1;
      if (step.side != 0) {
        step.share = side == step.side ? std::min(BoundaryStep::kFirst, step.share * kGrowth)
                                       : std::max(BoundaryStep::kLeast, step.share / 2);
      }
      step.side = side;
      moved = std::llround(old[k] + step.share * (equal - old[k]));
    }
    // Every band keeps `least` rows: after the one before it, and leaving room for those after it.
    rows[k] = int32_t(std::clamp<int64_t>(moved, rows[k - 1] + least, bottom - int64_t(bands - k) * least));
  }
}

}  // namespace Vantir
