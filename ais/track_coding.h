// The byte coding of past-track points: each point is written as its difference from the point
// before it, in a handful of bytes, so that a ship's track of several minutes costs a few hundred
// bytes instead of forty per point. Used only by TrackPoints (track_points.cpp); the bytes never
// leave the process.
//
// A point starts with a flag byte: which of heading, speed and course changed, whether the
// milliseconds changed, whether the position is kept raw, and the step in seconds when it is 0..6.
// Then, as present: the step (zigzag varint), the changed motion values (zigzag varint of the
// difference), the milliseconds (zigzag varint of the difference from the previous milliseconds
// plus 1000 per second of step), and the position. A position is kept in whole centimetres as the
// zigzag varint of its difference from the place the previous step predicts (the previous point
// moved again by the same amount); one too large to be kept so (beyond about 1.1e13 m, or not
// finite) is kept as its two raw doubles, and the next point starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ais/track_point.h"

namespace Vantir::TrackCoding {

namespace Coded {

constexpr uint8_t kHdgChanged = 0x01;
constexpr uint8_t kSogChanged = 0x02;
constexpr uint8_t kCogChanged = 0x04;
constexpr uint8_t kMsChanged = 0x08;
constexpr uint8_t kRawPosition = 0x10;
constexpr int kStepShift = 5;
// Steps of 0..6 s sit in the flag byte; 7 says the step follows as a varint.
constexpr int64_t kStepInFlags = 7;

// Sums are taken modulo 2^64, as the differences were.
inline int64_t Plus(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }

// The milliseconds of a point usually run with its time: the coding keeps what they add to that.
inline int64_t PredictedMs(int64_t ms, int64_t step) { return Plus(ms, int64_t(uint64_t(step) * 1000u)); }

// Steps over a varint.
inline void SkipVarint(const uint8_t* data, size_t* at) {
  while (data[(*at)++] & 0x80) {
  }
}

inline int64_t GetVarint(const uint8_t* data, size_t* at) {
  uint64_t u = data[*at];
  if (u < 0x80) {  // most differences take one byte
    ++*at;
    return int64_t((u >> 1) ^ (~(u & 1) + 1));
  }
  u = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = data[(*at)++];
    u |= uint64_t(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  return int64_t((u >> 1) ^ (~(u & 1) + 1));  // zigzag
}

// Reads the seconds from the last point of the point whose flag byte is `flags`: held in the flags,
// or in a varint at `data + *at` when they do not fit there.
inline int64_t ReadStep(const uint8_t* data, size_t* at, uint8_t flags) {
  const int64_t step = flags >> kStepShift;
  return step == kStepInFlags ? GetVarint(data, at) : step;
}

}  // namespace Coded

// The most bytes one point takes.
constexpr size_t kMaxPointBytes = 48;

// What a coded point is written against: the point before it, as coded. The start of a track is
// the default state.
struct State {
  int64_t time = 0;
  int64_t ms = 0;
  int64_t x = 0, y = 0;    // centimetres
  int64_t dx = 0, dy = 0;  // the last step in centimetres; 0 right after a fresh start
  uint16_t hdg = 0, sog = 0, cog = 0;
  bool anchored = false;  // false at the start and after a raw position: the next one is absolute
};

// Writes `point` coded against `previous` into `out` (kMaxPointBytes at least), returns the bytes
// written and leaves in `*next` the state after it.
size_t Encode(const State& previous, const TrackPoint& point, uint8_t* out, State* next);

// The point a state stands at, with the position as coded (centimetres, or the raw doubles of a
// point kept raw, which the caller supplies).
TrackPoint PointOf(const State& state);

// Reads the position of the point whose flag byte is `flags`, at `data + *at`, coded against the
// position of `previous` (a State or a PositionState): `*x` and `*y` receive it, and `*next` its
// centimetres, step and anchoring, which a raw position leaves as at a fresh start. `next` may be
// `previous`.
template <class PointState>
[[gnu::always_inline]] inline void ReadPosition(const uint8_t* data, size_t* at, uint8_t flags,
                                                const PointState& previous, PointState* next, double* x, double* y) {
  using namespace Coded;
  if (flags & kRawPosition) {
    std::memcpy(x, data + *at, sizeof *x);
    std::memcpy(y, data + *at + sizeof *x, sizeof *y);
    *at += sizeof *x + sizeof *y;
    next->x = next->y = next->dx = next->dy = 0;
    next->anchored = false;  // the next position starts afresh
    return;
  }
  const int64_t px = previous.x + previous.dx + GetVarint(data, at);
  const int64_t py = previous.y + previous.dy + GetVarint(data, at);
  // Read before written: `next` may be `previous`.
  next->dx = previous.anchored ? px - previous.x : 0;
  next->dy = previous.anchored ? py - previous.y : 0;
  next->x = px;
  next->y = py;
  next->anchored = true;
  *x = double(px) / 100.0;
  *y = double(py) / 100.0;
}

// Reads the point at `data` coded against `*state`, advances `*state` past it and returns the
// bytes read. The bytes must be ones Encode wrote. Inline: reading a track decodes every point.
[[gnu::always_inline]] inline size_t Decode(const uint8_t* data, State* state, TrackPoint* point) {
  using namespace Coded;
  const State& previous = *state;
  size_t at = 0;
  const uint8_t flags = data[at++];
  const int64_t step = ReadStep(data, &at, flags);

  State s;
  s.time = Plus(previous.time, step);
  s.hdg = (flags & kHdgChanged) ? uint16_t(previous.hdg + GetVarint(data, &at)) : previous.hdg;
  s.sog = (flags & kSogChanged) ? uint16_t(previous.sog + GetVarint(data, &at)) : previous.sog;
  s.cog = (flags & kCogChanged) ? uint16_t(previous.cog + GetVarint(data, &at)) : previous.cog;
  s.ms = (flags & kMsChanged) ? Plus(PredictedMs(previous.ms, step), GetVarint(data, &at)) : previous.ms;
  double x, y;
  ReadPosition(data, &at, flags, previous, &s, &x, &y);
  *state = s;
  point->time = s.time;
  point->x = x;
  point->y = y;
  point->hdg = s.hdg;
  point->sog = s.sog;
  point->cog = s.cog;
  point->ms = s.ms;
  return at;
}

// What a point's time and position are read against: the State without the motion values.
struct PositionState {
  int64_t time = 0;
  int64_t x = 0, y = 0;
  int64_t dx = 0, dy = 0;
  bool anchored = false;
};

// As Decode, but reads only the point's time and position (as Decode gives them) and steps over
// its motion values and milliseconds: a track drawn on the screen needs no more.
[[gnu::always_inline]] inline size_t DecodePosition(const uint8_t* data, PositionState* state, int64_t* time,
                                                    double* x, double* y) {
  using namespace Coded;
  size_t at = 0;
  const uint8_t flags = data[at++];
  state->time = Plus(state->time, ReadStep(data, &at, flags));
  *time = state->time;
  for (uint8_t motion = flags & (kHdgChanged | kSogChanged | kCogChanged | kMsChanged); motion != 0;
       motion &= uint8_t(motion - 1)) {
    SkipVarint(data, &at);
  }
  ReadPosition(data, &at, flags, *state, state, x, y);
  return at;
}

}  // namespace Vantir::TrackCoding
