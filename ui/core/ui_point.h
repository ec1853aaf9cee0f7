// Pointer samples and gesture records handed to view handlers: one pointer sample (`uiPoint`), the
// touch-point maps of touch dispatch, the drag data, a pair of touch points (`GestureTrack`) and the
// pinch data. Plain values; all positions are logical pixels of the window.
#pragma once

#include <cstdint>
#include <map>

namespace Vantir {

struct uiPoint {
  // Touch points: 1 down, 2 moved, 3 released. Mouse: 5 button up, 6 button down.
  enum State : int32_t { kTouchDown = 1, kTouchMoved = 2, kTouchUp = 3, kMouseUp = 5, kMouseDown = 6 };

  float x = 0;
  float y = 0;
  int32_t state = 0;
  int64_t time = 0;  // wall-clock milliseconds since 1970 when the sample was taken
};

// Touch points by their 64-bit touch id, in ascending id order.
using TouchPoints = std::map<int64_t, uiPoint>;

// Phases of drag and pinch handlers.
enum GesturePhase : uint32_t { kPhaseBegin = 0, kPhaseChange = 1, kPhaseEnd = 2 };

struct uiDragData {
  uiPoint start;     // where the pointer went down
  uiPoint previous;  // position at the previous drag call
  uiPoint current;
};

// Two touch points in ascending touch-id order.
struct GestureTrack {
  uiPoint first;
  uiPoint second;

  float Length() const;
  // Direction from the first point to the second in hundredths of a degree, rounded half away from
  // zero (-18000 to 18000).
  int32_t AngleCentiDegrees() const;
};

struct uiPinchData {
  GestureTrack start;
  GestureTrack previous;
  GestureTrack current;
  bool scaling = false;
  bool rotating = false;
};

}  // namespace Vantir
