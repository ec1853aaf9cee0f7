// Clips integer screen geometry to a pixel window before it is drawn: closed rings as polygons
// (the result follows the window edge where a ring was cut) and open polylines as lines (one part
// per visible run). The window's left and top edges are inside, its right and bottom edges outside.
//
// One process-wide clipper (GetPolygonClipper) serves the chart passes on the render thread, its
// window set by the pass drivers; overlay layers that clip on their own hold one of their own.
// Callers read `output` right after a call; every call starts by emptying it.
#pragma once

#include <cstdint>

#include "foundation/shape.h"
#include "foundation/value_types.h"

namespace Vantir {

// Result of ClipSegmentToRange.
enum class SegmentClip : int32_t { kGone = 0, kUntouched = 1, kMoved = 2 };

// Clips the segment (a0, b0)-(a1, b1) along its first axis to lo <= a <= hi (both inclusive),
// moving the cut ends along the segment. Pass the y coordinates first to clip in y.
SegmentClip ClipSegmentToRange(int32_t& a0, int32_t& b0, int32_t& a1, int32_t& b1, int32_t lo, int32_t hi);

class PolygonClipper {
 public:
  PolygonClipper() = default;

  void SetClipWindow(const RectI& window) { window_ = window; }
  const RectI& ClipWindow() const { return window_; }

  // Clips one closed ring (the closing edge is implied); the result is one ring, part count 0.
  void Clip(const PointI* points, int32_t count);
  // Clips consecutive rings; one output part per ring that keeps a point.
  void ClipRings(const PointI* points, int32_t count, const int32_t* ringSizes, int32_t ringCount);
  // Clips an open polyline into its visible runs, one part each.
  void ClipPolyline(const PointI* points, int32_t count);
  void ClipPolylineParts(const PointI* points, int32_t count, const int32_t* partSizes, int32_t partCount);

  GeometryI output;

 private:
  void ResetStages();
  void Feed(int stage, PointI p);
  void Emit(int stage, PointI p);
  void CloseStages();
  bool Inside(int stage, PointI p) const;
  PointI Crossing(int stage, PointI s, PointI p) const;
  void ClipPolylineRun(const PointI* points, int32_t count);

  bool stageFirst_[4] = {true, true, true, true};
  PointI stageFirstPoint_[4] = {};
  PointI stagePrevPoint_[4] = {};
  bool stagePrevInside_[4] = {};
  RectI window_{0, 0, 1024, 768};
};

// The process-wide clipper of the chart passes (render thread), created on first use.
PolygonClipper& GetPolygonClipper();

}  // namespace Vantir
