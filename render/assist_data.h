// The state of the drawing tools while the operator draws a point, a line or an area on the chart:
// the shell's input handlers fill it, the drawing assist layer shows it. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

struct AssistData {
  enum Tool : uint8_t { kPoint = 1, kLine = 2, kArea = 3, kNone = 255 };

  bool drawing = false;        // the operator is drawing
  uint8_t tool = kNone;
  bool finished = false;       // the geometry is complete; the pointer no longer extends it
  std::vector<PointD> points;  // collected points, map metres

  // Back to no tool: points dropped, not drawing, not finished.
  void Reset();
  // Appends a point while drawing and not finished; `index` is its place, -1 when refused.
  bool AddPoint(const PointD& point, int32_t* index);

  // Copies the collected points into `out` and, while drawing and not finished, appends `pointer`
  // and returns its index; -1 otherwise. `out` is left empty when not drawing.
  int32_t PreviewPoints(const PointD& pointer, std::vector<PointD>* out) const;
};

// The process-wide drawing state, created on first use.
AssistData& GetAssistData();

}  // namespace Vantir
