// The gesture recognisers of the root window: click, double click, long press, drag (with its
// velocity tracker), two-finger tap and pinch. The window's mouse and touch dispatch and its 10 ms
// tick drive them (ui_window.cpp); each finds its view with the pack hit test and a predicate made
// from one of the view's queries, among the views that share the press (ui_window.h: the view that
// took the press and the views holding it). Drag and pinch become the window's current gesture.
// Records owned by the window; UI thread only.
#pragma once

#include <cstdint>
#include <map>

#include "ui/core/ui_point.h"

namespace Vantir {

class uiView;
class uiWindow;

struct uiClickRecognizer {
  uiView* candidate = nullptr;
  bool touchMode = false;

  void Begin(uiWindow& w);
  void End(uiWindow& w);
  void Reset() { *this = {}; }
};

struct uiDoubleClickRecognizer {
  uiView* candidate = nullptr;
  float x = 0, y = 0;
  int64_t pointerTime = 0;
  bool touchMode = false;
  int32_t upCount = 0;
  int64_t downNs = 0;

  void Begin(uiWindow& w);
  void End(uiWindow& w);
  void Tick(uiWindow& w);
  // When the tick must look again (the second click's time runs out); INT64_MAX with no candidate.
  int64_t DueNs() const;
  void Reset() { *this = {}; }
};

struct uiLongPressRecognizer {
  uiView* candidate = nullptr;
  bool touchMode = false;
  int64_t downNs = 0;

  void Begin(uiWindow& w);
  void Tick(uiWindow& w);
  // When the press becomes a long press; INT64_MAX with no candidate.
  int64_t DueNs() const;
  void Reset() { *this = {}; }
};

// Pointer movement per millisecond over the last 500 ms of a drag, per axis.
struct uiDragVelocity {
  std::map<int64_t, float> movesX, movesY;
  float velocityX = 0, velocityY = 0;  // px per ms, computed at the end of a drag
  float totalX = 0, totalY = 0;        // px

  // Phase 0 restarts; phases 1 and 2 record (dx, dy) at `nowMs`; phase 2 computes the velocities.
  void Feed(uint32_t phase, float dx, float dy, int64_t nowMs);
  void Clear() { *this = {}; }
};

struct uiDragRecognizer {
  enum Tried : int32_t { kNothing = 0, kVertical = 1, kHorizontal = 2, kAny = 3 };
  bool started = false;
  int32_t tried = kNothing;
  bool touchMode = false;

  void Begin(uiWindow& w);
  void Move(uiWindow& w);
  void Reset(uiWindow& w);
  // The window's end of a drag gesture on `view`.
  static void End(uiWindow& w, uiView* view);

 private:
  bool CanDrag(uiWindow& w) const;
  bool Start(uiWindow& w);
  uiView* FindView(uiWindow& w);
};

struct uiTwoFingerTapRecognizer {
  uiView* candidate = nullptr;
  int64_t downNs = 0;

  void Begin(uiWindow& w);
  void End(uiWindow& w);
  void Reset() { *this = {}; }
};

struct uiPinchRecognizer {
  enum Tried : int32_t { kNothing = 0, kScale = 1, kRotate = 2, kAny = 3 };
  bool started = false;
  int32_t tried = kNothing;

  void Begin(uiWindow& w);
  void Move(uiWindow& w);
  void Reset(uiWindow& w);
  static void End(uiWindow& w, uiView* view);

 private:
  uiView* FindView(uiWindow& w, int32_t wanted);
};

// ---- pointer queries of views (null, detached or windowless views: false) ----

// True when the click recogniser marked the view (the mark is cleared, the window marked for
// repaint and *wasClicked set), or when the view is the window's pressed view and the pressed look
// is due (200 ms after the press).
bool IsPressedLook(uiView* view, bool* wasClicked = nullptr);
// The view is the window's hover view and touch is not active.
bool IsHovered(const uiView* view);
// The pointer is down and the window's gesture view is this view or lies in a pack owned (through
// the chain of pack owners) by it, or the primary pointer lies inside the view's frame.
bool IsUnderActivePointer(const uiView* view);
uiWindow* GetViewWindow(const uiView* view);
// Millimetres per pixel of the view's window, 0.2 without one.
float ViewUnitScale(const uiView* view);

}  // namespace Vantir
