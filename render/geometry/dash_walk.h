// The walk that finds the dashes of a dashed polyline for an on/off pattern and a clip rectangle,
// as the painter strokes them: the phase runs on across vertices and across stretches the clip cuts
// away, and dash ends are taken on the whole segment, so that clipping cannot move them. A template
// over the sink, so that a caller with many short lines (the ship layer's course vectors) has every
// dash handed over without a call through a function object; ForEachDash (symbol_renderer.h) is
// the same walk for any callable.
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/value_types.h"
#include "render/geometry/clipped_segment.h"

namespace Vantir {

namespace DashWalk {

// The dash being built while a polyline is walked.
struct State {
  bool open = false;
  int32_t startIndex = 0;  // vertex where the open dash began
  PointI start{0, 0};      // its exact start point
};

template <class Sink>
void EndDash(State& st, const PointI* points, int32_t i, PointI end, Sink& dash) {
  dash(points + st.startIndex, i + 2 - st.startIndex, st.start, end);
  st.open = false;
}

// The dashes along the visible stretch `c` of segment i (of length L) whose start lies
// `travelled` pixels along the polyline.
template <class Sink>
void DashSegment(State& st, const PointI* points, int32_t i, bool lastSegment, const ClippedSegment& c, double L,
                 double travelled, int32_t on, int32_t off, Sink& dash) {
  const double period = double(on) + off;
  if (c.startMoved) st.open = false;
  const double phase = std::fmod(travelled + c.s0, period);
  bool inDash = phase < on;
  double remaining = inDash ? on - phase : period - phase;
  double left = c.v;
  for (;;) {
    if (inDash && !st.open) {
      st.open = true;
      st.startIndex = i;
      st.start = Along(points[i], points[i + 1], c.s0 + c.v - left, L);
    }
    if (std::fabs(left - remaining) <= 1e-6) {
      if (inDash) EndDash(st, points, i, c.end, dash);
      st.open = false;
      break;
    }
    if (remaining > left) {
      if (inDash && (lastSegment || c.endMoved)) EndDash(st, points, i, c.end, dash);
      break;
    }
    if (!inDash) {
      left -= remaining;
      remaining = on;
      inDash = true;
    } else {
      EndDash(st, points, i, Along(points[i], points[i + 1], c.s0 + c.v - left + remaining, L), dash);
      left -= remaining;
      remaining = off;
      inDash = false;
    }
  }
  if (c.endMoved) st.open = false;
}

}  // namespace DashWalk

// Hands the dashes of the polyline (n points) for the pattern `on` pixels drawn, `off` left out,
// within `clip`, in order along it, to dash(points, count, first, last): `count` points of the
// polyline from `points` on, the first replaced by `first` and the last by `last`. Nothing for
// fewer than 2 points or a pattern without both a dash and a gap.
template <class Sink>
void WalkDashes(const PointI* points, int32_t n, int32_t on, int32_t off, const RectI& clip, Sink&& dash) {
  if (points == nullptr || n < 2 || on <= 0 || off <= 0) return;
  const double period = double(on) + off;
  DashWalk::State st;
  double travelled = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const bool lastSegment = i + 2 == n;
    const double L = SegmentLength(points[i], points[i + 1]);
    ClippedSegment c = ClipSegment(points[i], points[i + 1], clip, L);
    if (!c.visible) {
      st.open = false;
      travelled += L;
      continue;
    }
    if (L == 0) {
      if (st.open && lastSegment && std::fmod(travelled, period) < on) {
        DashWalk::EndDash(st, points, i, points[i + 1], dash);
      }
      continue;
    }
    if (c.v <= 1e-6) {
      st.open = false;
      travelled += L;
      continue;
    }
    DashWalk::DashSegment(st, points, i, lastSegment, c, L, travelled, on, off, dash);
    travelled += L;
  }
}

}  // namespace Vantir
