// The state of the drawing tools while the operator draws a point, a line or an area on the chart:
// the shell's input handlers fill it, the drawing assist layer shows it. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// What the drawing tools say when a drawing ends with too few different points to bound anything.
inline constexpr char kTooFewAreaPointsText[] = "面不能少于3个节点";
inline constexpr char kTooFewLinePointsText[] = "线不能少于2个节点";
// Why a new drawing cannot start: the finished one has gone to the server and waits for its answer.
inline constexpr char kDrawingSentText[] = "物标已锁定,等待服务器返回";

struct AssistData {
  enum Tool : uint8_t { kPoint = 1, kLine = 2, kArea = 3, kNone = 255 };

  bool drawing = false;        // the operator is drawing
  uint8_t tool = kNone;
  bool finished = false;       // the geometry is complete; the pointer no longer extends it
  std::vector<PointD> points;  // collected points, map metres

  // Back to no tool: points dropped, not drawing, not finished.
  void Reset();
  // Appends a point while drawing and not finished; `index` is its place, -1 when refused. A point
  // equal to the last collected one is that point again (a double click delivers a click at each
  // of its releases before the double click itself): it is taken, nothing is appended, and `index`
  // names the last point.
  bool AddPoint(const PointD& point, int32_t* index);

  // Copies the collected points into `out` and, while drawing and not finished, appends `pointer`
  // and returns its index; -1 otherwise. `out` is left empty when not drawing.
  int32_t PreviewPoints(const PointD& pointer, std::vector<PointD>* out) const;
};

// How many different points `points` holds (points agreeing within PointD's tolerance count once).
int32_t CountDistinctPoints(const std::vector<PointD>& points);

// The process-wide drawing state, created on first use.
AssistData& GetAssistData();

}  // namespace Vantir
