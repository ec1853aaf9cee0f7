// Feature geometry in screen pixels for the chart passes: projection of the scratch geometry and
// of shapes, the screen rings of the current area feature assembled from the cell's shared edges
// (optionally clipped to the clipper's window), and the lazily computed label points of an area
// and of an edge at which the per-frame pass places texts and centred symbols.
//
// Everything here writes the process-wide scratch geometry or the clipper's output; render thread
// only.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

class CellFileHandle;
class CoverageMask;
class GeometryI;
struct EdgeEntry;
struct ShapeView;

// Re-projects the scratch geometry (world centimetres) in place, part by part.
void ProjectScratchGeometry();
// Fills the scratch geometry with the shape's projected parts.
void ProjectShapeToScratch(const ShapeView& shape);

// The screen rings of the current area record (its edges read from `file`) in the scratch geometry,
// with their pixel bounds; null when an edge cannot be read or memory runs out. An area whose ring
// sizes name more edges than it holds is never built (its record does not read).
GeometryI* BuildScreenRings(CellFileHandle& file, RectI* bounds);
// The same clipped to the clipper's window when the bounds leave it (the bounds are then cut to the
// window); the unclipped rings when they lie inside.
GeometryI* BuildClippedScreenRings(CellFileHandle& file, RectI* bounds);

// The least extent, in pixels, of a feature or a line part that gets a text: the label minimum of
// the display settings on this screen.
double MinLabelPixels();

// Where the texts and centred symbols of one area feature go; computed at most once per feature.
struct AreaLabel {
  GeometryI* geometry = nullptr;
  RectI bounds{0, 0, 0, 0};
  bool computed = false;
  bool result = false;
  int32_t x = 0, y = 0;

  void Reset() { *this = AreaLabel{}; }
  // True when the area is big enough on the screen and its label point is not covered by `mask`.
  bool Compute(CellFileHandle& file, const CoverageMask* mask);
};

// The label point of one edge entry; computed at most once per entry.
struct EdgeLabel {
  bool computed = false;
  bool result = false;
  int32_t x = 0, y = 0;

  void Reset() { *this = EdgeLabel{}; }
  bool Compute(const EdgeEntry& entry, CellFileHandle& file, const CoverageMask* mask);
};

// The process-wide label records of the per-frame pass.
AreaLabel& CurrentAreaLabel();
EdgeLabel& CurrentEdgeLabel();

}  // namespace Vantir
