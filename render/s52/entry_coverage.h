// The coverage of a catalogue entry in screen pixels: the coverage rings of a chart cell (or its
// extent when it has none) or the stored coverage of a spatial layer store, projected through the
// drawing passes' view transform. Shared by the coverage mask of the pass drivers and the cell
// outlines. Render thread only.
#pragma once

#include <functional>

namespace Vantir {

class GeometryI;
struct CellEntry;

// Calls `sink` with every projected ring set that holds points (in the process-wide scratch
// geometry); the walk ends when `sink` returns false or the render thread is woken. False when the
// entry cannot be opened; entries of other types than cell (0) and store (1) report nothing.
bool WalkEntryCoverage(const CellEntry& entry, const std::function<bool(GeometryI& rings)>& sink);

}  // namespace Vantir
