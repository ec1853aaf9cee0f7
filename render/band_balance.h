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

// Moves the boundaries `rows` (rows.size() == costs.size() + 1; band k covers [rows[k],
// rows[k + 1])) toward those that give every band the same cost, taking band k's cost costs[k] as
// spread evenly over its rows, part of the way there so that noise in the costs does not make the
// boundaries swing. rows.front() and rows.back() stay, so the whole span stays covered exactly once;
// every band keeps at least kMinBandRows rows where the span has room for that, else the span is
// split evenly. With no cost to go by (none positive, or one negative or not finite) the
// boundaries stay.
void BalanceRows(std::span<const double> costs, std::span<int32_t> rows);

}  // namespace Vantir
