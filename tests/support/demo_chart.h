// Where the tests find the committed demo harbour chart and "world" cell, and the process-wide
// chart engine objects (presentation library, object catalogue, procedure symbols, style-table
// builder) that reading and portraying them needs.
#pragma once

#include <string>

#include "foundation/value_types.h"

namespace Vantir::TestSupport {

// The folder holding "cells.cat" and the demo cells, ending in '/'.
std::string DemoChartFolder();

// Cell names of the demo harbour, from the smallest scale to the largest.
inline constexpr const char* kDemoOverviewCell = "demo1_overview_not_for_navigation";
inline constexpr const char* kDemoApproachCell = "demo2_approach_not_for_navigation";
inline constexpr const char* kDemoHarbourCell = "demo3_harbour_not_for_navigation";

// A place of the demo harbour given in metres east and north of the island's centre (124.5 E,
// 29.0 N), in map metres. The sectored light stands at (760, 0), the pier heads at (1300, +-180).
PointD DemoHarbourPoint(double east, double north);

// Loads what is missing of the embedded presentation library and object catalogue, the procedures'
// symbol table and the cell style-table builder. Returns false when a part cannot be loaded.
bool EnsureChartEngine();

}  // namespace Vantir::TestSupport
