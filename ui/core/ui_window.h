// The root window: the pack bound to the host window, whose root group covers the host's client
// area. It turns mouse, wheel, touch and key input into view events, keeps the pointer state that
// views use for hover and pressed looks, drives the gesture recognisers, runs the tick (delayed
// calls, gesture time-outs, view ticks, toasts), holds the millimetre scale of all layout and the
// repaint flag, and hosts the modal and modeless form stack (form_stack.cpp).
//
// The tick runs when the host's loop wakes: after input, after a wake from another thread, and at
// the time the last tick said it is next needed (NextTickDueNs): the first delayed call due, a
// gesture's time-out, the pressed look, a view's tick interval, a time a view asked for
// (RequestTickAt), the next 10 ms step while something moves or the window is left invalid, and
// at most kIdleTickMs after the last tick while a view ticks on every tick (such a view looks at
// state that may change without telling the window). Calls posted and toasts asked for from any
// thread wake the UI thread (foundation/ui_wake.h).
//
// A press (the left button, or the first finger down) belongs to one view from the press to the
// release: the topmost view at the press point that takes pointer input of any kind (down, up,
// move, click, double click, long press, two-finger tap, drag, pinch or touch). That view and the
// views that hold it (its groups, and the forms, lists and blocks whose packs hold them) receive
// the gesture's moves, release, clicks and drags; nothing beneath it does. The root group is the
// chart behind every panel, not a holder: it takes a gesture only when the press fell on it. With
// no press the same rule picks the view under the pointer for moves and hover. After a release the
// hover look stays with the view that took the press until the pointer moves again: a click that
// closes a picker does not light the row that comes to lie under the resting pointer.
//
// Threads: everything is UI-thread only except PostDelayed, ShowToast, ShowToastText and HideToast,
// which any thread may call. The host window owns the root window; the window owns every view
// registered in it. Pointers returned by the query functions live until the view is removed.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/core/gesture_recognizers.h"
#include "ui/motion/ui_clock.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_toast.h"

namespace Vantir {

class uiForm;

class uiWindow : public uiPack {
 public:
  enum PointerState : int32_t { kPointerNone = 0, kHover = 1, kPressed = 2, kDragged = 3, kPinched = 4 };
  enum MouseState : int32_t { kMouseUnknown = 0, kMouseUp = 5, kMouseDown = 6 };

  explicit uiWindow(uiClock clock = uiClock::System());
  ~uiWindow() override;

  // Millimetres per logical pixel; 0 or less sets 0.2.
  void SetUnitScale(float mmPerPixel) { unitScale_ = mmPerPixel > 0 ? mmPerPixel : kDefaultUnitScale; }
  float GetUnitScale() const { return unitScale_; }
  void Invalidate() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  bool TakeDirty() {
    const bool d = dirty_;
    dirty_ = false;
    return d;
  }
  // Refreshes the pointer view, then draws the tree.
  void Paint(Canvas* canvas);

  // ---- input (window logical pixels) ----
  void OnDown(float x, float y);
  void OnUp(float x, float y);
  void OnMove(float x, float y);
  void OnWheel(float x, float y, int16_t delta);
  void OnRightDown(float x, float y);
  void OnRightUp(float x, float y);
  // Phases 1 down, 2 move, 3 up, 4 cancelled; `all` holds every known point, the changed ones too.
  void OnTouch(uint32_t phase, const TouchPoints& changed, const TouchPoints& all);
  // The key handler's answer; false (the host's default processing) without one.
  bool OnKeyDown(int32_t keyCode);
  std::function<bool(int32_t keyCode)> onKey;

  // ---- tick and calls from other threads ----
  // Ticks no further apart than this while a view ticks on every tick. What such views look at
  // (server polls due in seconds, the engine's once-a-second housekeeping, status captions) changes
  // at this pace or wakes the loop when it changes; an idle window wakes once a second.
  static constexpr int64_t kIdleTickMs = 1000;
  void Tick();
  // When the next tick is needed, steady clock; INT64_MAX when nothing is due. Set by Tick and
  // lowered by RequestTickAt.
  int64_t NextTickDueNs() const { return nextDueNs_; }
  // Asks for a tick no later than `steadyNs` (a time at or before now: the next 10 ms step). UI
  // thread: a view's tick asks for the next while it animates or waits for a time.
  void RequestTickAt(int64_t steadyNs) { nextDueNs_ = std::min(nextDueNs_, steadyNs); }
  // A view ticks on every tick without asking for a time: ticks come at least kIdleTickMs apart.
  void NoteEveryTickView() { everyTickView_ = true; }
  // Runs `call` on the UI thread at the first tick at least `delayMs` after now. Any thread.
  void PostDelayed(std::function<void()> call, int64_t delayMs);
  // Any thread. A negative duration does nothing; 0 keeps the toast until hidden.
  void ShowToast(const std::string& text, float fontSizeMm, Color textColor, Color backColor,
                 const PointAnchor& xAnchor, const PointAnchor& yAnchor, int64_t durationMs);
  void ShowToastText(const std::string& text, int64_t durationMs);
  // The toast of a whole spec (for one that keeps its time, uiToastSpec::keepsItsTime).
  void ShowToast(const uiToastSpec& spec, int64_t durationMs);
  void HideToast();

  // ---- modal and modeless forms (form_stack.cpp) ----
  // Shows the form modally inside a full-window mask group; returns the mask, null on failure.
  uiGroup* PushForm(uiForm* form, Color maskColor, bool closeOnMaskClick);
  bool PopForm();
  void ShowModeless(uiForm* form, bool closeOnOutsideClick);
  bool CloseModeless(int32_t id);
  // Closes the close-on-outside-click modeless forms that do not contain the point.
  void CloseOutsideModeless(float x, float y);
  void RefreshMasks();
  int32_t NextFormId() const { return nextFormId_; }

  // ---- pointer state (used by the recognisers, packs and forms) ----
  bool GetPrimaryPointer(uiPoint* out) const;
  // Where the mouse was at its last message of any kind (moves included), in root coordinates;
  // false before the first mouse message or while touch input is in use. Readouts that follow the
  // pointer use it: the primary pointer exists only once a button has been seen.
  bool LastMousePosition(float* x, float* y) const;
  // True when the pointer state or view changed.
  bool UpdatePointerView(uiView* view);
  // Ends the current drag or pinch (when it belongs to `view`, or any with null) and clears the
  // pointer state.
  void EndGesture(uiView* view);
  // A view is leaving its pack: recognisers forget it and a gesture it owns ends.
  void ForgetView(uiView* view);
  // Starts a drag on `view` from the primary pointer, as a shelf does when it lifts a block: ends
  // the current gesture, calls the view's drag handler with phase 0. False without a pointer.
  bool StartDragOn(uiView* view);
  bool IsPointerDown() const;
  // Where the current press went down, or the last one when none is held; false before the first.
  bool PressPoint(float* x, float* y) const;

  int32_t PointerStateValue() const { return pointerState_; }
  uiView* PointerView() const { return pointerView_; }
  bool PressedLookDue() const { return pressedLookDue_; }
  void ClearPressedLook() { pressedLookDue_ = false; }
  bool TouchMode() const { return touchMode_; }
  const TouchPoints& Touches() const { return touches_; }
  int32_t MouseStateValue() const { return mouseState_; }
  void SetMouseState(int32_t state) { mouseState_ = state; }
  const uiDragVelocity& DragVelocity() const { return velocity_; }
  const uiClock& Clock() const { return clock_; }
  int64_t NowMs() const { return clock_.wallMs(); }
  int64_t NowNs() const { return clock_.steadyNs(); }

  std::string languageCode = "zh";

 private:
  friend struct uiClickRecognizer;
  friend struct uiDoubleClickRecognizer;
  friend struct uiLongPressRecognizer;
  friend struct uiDragRecognizer;
  friend struct uiTwoFingerTapRecognizer;
  friend struct uiPinchRecognizer;

  struct DelayedCall {
    int64_t postedNs;
    int64_t delayMs;
    std::function<void()> call;
  };

  void NoteMouse(float x, float y);
  // A press starts at (x, y): the view that takes it owns the gesture until EndPress.
  void BeginPress(float x, float y);
  void EndPress();
  // Whether `v` may receive an event of the gesture that `owner` took: the owner itself, or a view
  // that holds it other than the root group.
  bool SharesGesture(const uiView* owner, const uiView* v) const;
  // The topmost view at (x, y) that the predicate accepts and that shares the gesture: the gesture
  // of the current press; with none held, that of the last release while the mouse rests, else the
  // one a press at (x, y) would start.
  uiView* TargetAt(float x, float y, const uiViewPredicate& predicate);
  // During a press: the press owner or the nearest view holding it that the query accepts; with no
  // press held: TargetAt.
  uiView* CapturedTarget(float x, float y, bool (uiView::*handles)(float, float) const);
  // The view every touch point hits with the predicate (TargetAt); null when one hits nothing or
  // they differ.
  uiView* ViewUnderAllTouches(const uiViewPredicate& predicate);
  void RunDueCalls();
  void BeginPointerGesture(uiView* view, int32_t kind);
  void ResetSingleRecognizers();
  void UpdatePointerViewAndMark(uiView* view) {
    if (UpdatePointerView(view)) dirty_ = true;
  }

  uiClock clock_;
  bool dirty_ = false;
  float unitScale_ = kDefaultUnitScale;
  bool touchMode_ = false;
  float mouseX_ = -32767, mouseY_ = -32767;
  int32_t mouseState_ = kMouseUnknown;
  int64_t mouseTime_ = 0;
  bool mouseSeen_ = false;  // a mouse message of any kind has arrived
  TouchPoints touches_;
  int32_t pointerState_ = kPointerNone;
  uiView* pointerView_ = nullptr;
  int64_t pointerStateTime_ = 0;
  bool pressing_ = false;           // a press is held (left button, or a finger down)
  uiView* pressOwner_ = nullptr;    // the view that took it
  bool resting_ = false;            // the mouse has not moved since its last release
  uiView* restingOwner_ = nullptr;  // the view that took that press, while it stays
  bool pressSeen_ = false;
  float pressX_ = 0, pressY_ = 0;
  bool pressedLookDue_ = false;
  uiDragData dragData_;
  uiDragVelocity velocity_;
  uiPinchData pinchData_;
  uiClickRecognizer click_;
  uiDoubleClickRecognizer doubleClick_;
  uiLongPressRecognizer longPress_;
  uiDragRecognizer drag_;
  uiTwoFingerTapRecognizer twoFingerTap_;
  uiPinchRecognizer pinch_;

  int64_t nextDueNs_ = 0;
  bool everyTickView_ = false;
  std::vector<DelayedCall> calls_;
  std::atomic<bool> callsPending_{false};
  std::mutex callsMutex_;
  uiToast toastRequest_;
  int32_t nextFormId_ = kFirstModalMaskId;
};

}  // namespace Vantir
