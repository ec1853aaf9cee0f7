// The byte coding of past-track points (see track_coding.h).
#include "ais/track_coding.h"

#include <cmath>
#include <cstring>

namespace Vantir::TrackCoding {

namespace {

// Positions are kept in centimetres while they stay within this many (about 1.1e13 m), so that
// the prediction and the differences never overflow.
constexpr double kMaxCentimetres = 1125899906842624.0;  // 2^50

// Differences are taken modulo 2^64, so that any two int64 values, however far apart, code exactly.
int64_t Minus(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so that small differences of either sign stay short.
uint64_t ZigZag(int64_t v) { return (uint64_t(v) << 1) ^ (v < 0 ? ~uint64_t(0) : 0); }

// Seven bits a byte, lowest first, the high bit set on all but the last: 300 zigzags to 600 and
// becomes D8 04.
size_t PutVarint(int64_t value, uint8_t* out) {
  uint64_t u = ZigZag(value);
  size_t n = 0;
  while (u >= 0x80) {
    out[n++] = uint8_t(u | 0x80);
    u >>= 7;
  }
  out[n++] = uint8_t(u);
  return n;
}

bool InCentimetreRange(double metres) { return std::fabs(metres * 100.0) <= kMaxCentimetres; }  // NaN fails

}  // namespace

// At worst 46 bytes: flags 1, step 10, motion 3 x 3, milliseconds 10, position 16. The fields must
// follow the order in which Decode reads them.
size_t Encode(const State& previous, const TrackPoint& point, uint8_t* out, State* next) {
  const int64_t step = Minus(point.time, previous.time);
  // One flag covers both coordinates, so one out of range makes both raw.
  const bool raw = !InCentimetreRange(point.x) || !InCentimetreRange(point.y);
  using namespace Coded;
  uint8_t flags = 0;
  if (point.hdg != previous.hdg) flags |= kHdgChanged;
  if (point.sog != previous.sog) flags |= kSogChanged;
  if (point.cog != previous.cog) flags |= kCogChanged;
  if (point.ms != previous.ms) flags |= kMsChanged;
  if (raw) flags |= kRawPosition;
  const bool stepInFlags = step >= 0 && step < kStepInFlags;
  // Step 6 gives C0; step 7 or -1 gives E0 and a varint.
  flags |= uint8_t((stepInFlags ? step : kStepInFlags) << kStepShift);

  size_t n = 0;
  out[n++] = flags;
  if (!stepInFlags) n += PutVarint(step, out + n);
  if (flags & kHdgChanged) n += PutVarint(int64_t(point.hdg) - previous.hdg, out + n);
  if (flags & kSogChanged) n += PutVarint(int64_t(point.sog) - previous.sog, out + n);
  if (flags & kCogChanged) n += PutVarint(int64_t(point.cog) - previous.cog, out + n);
  // With step 2, milliseconds going from 5000 to 7000 leave a difference of 0, one byte.
  if (flags & kMsChanged) n += PutVarint(Minus(point.ms, PredictedMs(previous.ms, step)), out + n);

  State s;
  s.time = point.time;
  s.ms = point.ms;
  s.hdg = point.hdg;
  s.sog = point.sog;
  s.cog = point.cog;
  if (raw) {
    std::memcpy(out + n, &point.x, sizeof point.x);
    std::memcpy(out + n + sizeof point.x, &point.y, sizeof point.y);
    n += sizeof point.x + sizeof point.y;
  } else {
    s.x = std::llround(point.x * 100.0);
    s.y = std::llround(point.y * 100.0);
    // Predicted from rounded centimetres, so rounding never accumulates: from x 1000 and dx 50, a
    // new 1060 stores 10.
    n += PutVarint(s.x - (previous.x + previous.dx), out + n);
    n += PutVarint(s.y - (previous.y + previous.dy), out + n);
    // After a fresh start the jump from the origin is no movement, so the step stays 0.
    s.dx = previous.anchored ? s.x - previous.x : 0;
    s.dy = previous.anchored ? s.y - previous.y : 0;
    s.anchored = true;
  }
  *next = s;
  return n;
}

// A raw point's state has x and y 0; Back puts lastX_ and lastY_ in their place.
TrackPoint PointOf(const State& s) {
  return TrackPoint{s.time, double(s.x) / 100.0, double(s.y) / 100.0, s.hdg, s.sog, s.cog, s.ms};
}

}  // namespace Vantir::TrackCoding
