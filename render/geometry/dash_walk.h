// The walk that finds the dashes of a dashed polyline for an on/off pattern and a clip rectangle,
// as the painter strokes them: the phase runs on across vertices and across stretches the clip cuts
// away, and dash ends are taken on the whole segment, so that clipping cannot move them. A template
// over the sink, so that a caller with many short lines (the ship layer's course vectors) has every
// dash handed over without a call through a function object; ForEachDash (symbol_renderer.h) is
// the same walk for any callable. A straight line's walk may also be held to a stretch along it
// (WalkLineDashes): the dashes outside it are passed over without their ends being worked out,
// and those within it come out exactly as the whole walk gives them.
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
  bool passed = false;     // the open dash lies outside the stretch walked: it is not handed over
  int32_t startIndex = 0;  // vertex where the open dash began
  PointI start{0, 0};      // its exact start point
};

// Every dash is handed over.
struct Everywhere {
  static constexpr bool Wants(double, double) { return true; }
};

// The dashes that may reach the stretch [from, to] of a segment, in pixels along it from its
// start: a dash is passed over when what it covers of the segment, [start, end], misses it.
struct Stretch {
  double from, to;
  bool Wants(double start, double end) const { return end >= from && start <= to; }
};

template <class Sink>
void EndDash(State& st, const PointI* points, int32_t i, PointI end, Sink& dash) {
  if (!st.passed) dash(points + st.startIndex, i + 2 - st.startIndex, st.start, end);
  st.open = false;
}

// The dashes along the visible stretch `c` of segment i (of length L) whose start lies
// `travelled` pixels along the polyline, those `window` wants. The arithmetic along the segment
// is the same whatever it wants: a dash handed over has the ends the whole walk gives it.
template <class Sink, class Window>
void DashSegment(State& st, const PointI* points, int32_t i, bool lastSegment, const ClippedSegment& c, double L,
                 double travelled, int32_t on, int32_t off, Sink& dash, const Window& window) {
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
      const double start = c.s0 + c.v - left;
      st.passed = !window.Wants(start, start + remaining);
      if (!st.passed) st.start = Along(points[i], points[i + 1], start, L);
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
      if (st.passed) {
        st.open = false;
      } else {
        EndDash(st, points, i, Along(points[i], points[i + 1], c.s0 + c.v - left + remaining, L), dash);
      }
      left -= remaining;
      remaining = off;
      inDash = false;
    }
  }
  if (c.endMoved) st.open = false;
}

template <class Sink, class Window>
void Walk(const PointI* points, int32_t n, int32_t on, int32_t off, const RectI& clip, Sink& dash,
          const Window& window) {
  if (points == nullptr || n < 2 || on <= 0 || off <= 0) return;
  const double period = double(on) + off;
  State st;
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
      if (st.open && lastSegment && std::fmod(travelled, period) < on) EndDash(st, points, i, points[i + 1], dash);
      continue;
    }
    if (c.v <= 1e-6) {
      st.open = false;
      travelled += L;
      continue;
    }
    DashSegment(st, points, i, lastSegment, c, L, travelled, on, off, dash, window);
    travelled += L;
  }
}

}  // namespace DashWalk

// Hands the dashes of the polyline (n points) for the pattern `on` pixels drawn, `off` left out,
// within `clip`, in order along it, to dash(points, count, first, last): `count` points of the
// polyline from `points` on, the first replaced by `first` and the last by `last`. Nothing for
// fewer than 2 points or a pattern without both a dash and a gap.
template <class Sink>
void WalkDashes(const PointI* points, int32_t n, int32_t on, int32_t off, const RectI& clip, Sink&& dash) {
  DashWalk::Walk(points, n, on, off, clip, dash, DashWalk::Everywhere{});
}

// The dashes WalkDashes hands over for the straight line `line` (two points) that may reach the
// stretch [from, to] along it, in pixels from line[0], as WalkDashes gives them; the others are
// left out. A dash is handed over when it covers some of the stretch, or may: the stretch is
// best taken a pixel or two wider than the one wanted.
template <class Sink>
void WalkLineDashes(const PointI line[2], int32_t on, int32_t off, const RectI& clip, double from, double to,
                    Sink&& dash) {
  DashWalk::Walk(line, 2, on, off, clip, dash, DashWalk::Stretch{from, to});
}

}  // namespace Vantir
