// Where a picture's rows split into bands painted by threads of their own: equal slices to begin
// with, then, frame after frame, boundaries moved toward where each band costs the same, from what
// each band cost over the last frames. Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <span>

namespace Vantir {

// Fewest rows a band keeps while the rows allow every band that many.
inline constexpr int32_t kMinBandRows = 8;

// Splits [top, bottom) into rows.size() - 1 equal slices: rows[k] is where band k starts, and
// rows.back() == bottom. An empty or inverted span gives every band no row.
void SplitRowsEvenly(int32_t top, int32_t bottom, std::span<int32_t> rows);

// What a boundary keeps from one step to the next: the share of the way it goes toward where it
// would give equal costs, and on which side of that it was.
struct BoundaryStep {
  static constexpr double kFirst = 0.5, kLeast = 1.0 / 64;
  double share = kFirst;
  // +1: the bands above it cost more than their share (it moves up), -1: less, 0: not known.
  int8_t side = 0;
};

// Moves the boundaries `rows` (rows.size() == costs.size() + 1 == steps.size() + 2; band k covers
// [rows[k], rows[k + 1])) toward those that give every band the same cost. Band k's cost costs[k]
// is taken as spread evenly over its rows, which it is not: traffic crowds a lane or a harbour, so
// a boundary heading for where the costs would be equal may pass it. Each boundary goes only its
// step's share of the way, a share that halves whenever the boundary passed where the costs are
// equal and grows again while it keeps coming from one side; a boundary within a few percent of a
// band's share stays. rows.front() and rows.back() stay, so the whole span stays covered exactly
// once; every band keeps at least kMinBandRows rows where the span has room for that, else the
// span is split evenly. With no cost to go by (none positive, or one negative or not finite) the
// boundaries stay.
void BalanceRows(std::span<const double> costs, std::span<int32_t> rows, std::span<BoundaryStep> steps);

}  // namespace Vantir
