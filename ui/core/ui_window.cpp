// uiWindow: input dispatch, the pointer state, the tick with its delayed calls, and the toast
// requests. The recognisers are in gesture_recognizers.cpp, the form stack in form_stack.cpp.
#include "ui/core/ui_window.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/ui_wake.h"
#include "ui/core/ui_form.h"

namespace Vantir {

namespace {
// The first button or finger down picks the view that owns the press, and left-button and touch
// input then stays with that owner and the views holding it until the release. The recognisers and
// the pointer state, which marks a view as hovered, pressed, dragged or pinched, follow the same
// owner. Each tick runs the due calls, the timed recognisers, the views and the toast request in
// that order, then works out when it is needed next. PostDelayed and the toast calls just leave
// work for a tick and wake the UI thread if needed.
constexpr int64_t kPressedLookMs = 200;

// The window whose tick this thread runs, while it runs.
const uiWindow*& TickingWindow() {
  // Thread-local, so a post from another thread during a tick sees null here and still wakes the
  // UI thread. It returns a reference because Tick sets and clears the value through it.
  thread_local const uiWindow* window = nullptr;
  return window;
}

// Calls posted and toasts asked for from within a window's tick are counted in the time of its
// next tick; from anywhere else they wake the UI thread.
void WakeFromOutsideTick(const uiWindow* window) {
  if (TickingWindow() != window) WakeUiThread();
}

// Whether the view takes a press: it handles some kind of left-button or touch input.
bool TakesPress(const uiView* v, float x, float y) {
  // Wheel and right-button handlers do not count, so BeginPress passes over a view that has
  // nothing else.
  return v->HandlesDown(x, y) || v->HandlesUp(x, y) || v->HandlesMove(x, y) || v->HandlesClick(x, y) ||
         v->HandlesDoubleClick(x, y) || v->HandlesLongPress(x, y) || v->HandlesTwoFingerTap(x, y) ||
         v->DragAxes(x, y) != 0 || v->PinchAxes(x, y) != 0 || v->HandlesTouch(x, y);
}
}  // namespace

uiWindow::uiWindow(uiClock clock) : clock_(std::move(clock)) {
  SetWindow(this);
  mouseTime_ = clock_.wallMs();
}

uiWindow::~uiWindow() {
  // Views may end gestures on this window while they leave: remove them while it is whole. The
  // pack's own destructor runs after this one and must not reach the window any more.
  RemoveView(0, true);
  SetWindow(nullptr);
}

void uiWindow::Paint(Canvas* canvas) {
  // Views may have moved or gone under a still pointer since the last input, so the pointer view
  // is worked out again before drawing.
  UpdatePointerView(nullptr);
  Draw(canvas);
}

void uiWindow::NoteMouse(float x, float y) {
  touchMode_ = false;
  mouseX_ = x;
  mouseY_ = y;
  mouseTime_ = clock_.wallMs();
  mouseSeen_ = true;
}

void uiWindow::ResetSingleRecognizers() {
  click_.Reset();
  doubleClick_.Reset();
  longPress_.Reset();
}

// ---- the press and its owner ----

void uiWindow::BeginPress(float x, float y) {
  resting_ = false;
  pressing_ = true;
  // The owner may be null, when the press lands where no view takes it. TargetAt then finds
  // nothing for the rest of the press, even over a button.
  pressOwner_ = ViewAt(x, y, [x, y](uiView* v) { return TakesPress(v, x, y); });
  pressSeen_ = true;
  pressX_ = x;
  pressY_ = y;
}

void uiWindow::EndPress() {
  pressing_ = false;
  pressOwner_ = nullptr;
}

bool uiWindow::PressPoint(float* x, float* y) const {
  if (!pressSeen_) return false;
  *x = pressX_;
  *y = pressY_;
  return true;
}

bool uiWindow::SharesGesture(const uiView* owner, const uiView* v) const {
  if (!owner || !v) return false;
  if (v == owner) return true;
  // The root group holds every view in the window, so counting it as a holder would let it join
  // every gesture. It takes part only as the owner itself, which the test above has settled.
  if (v == Root()) return false;
  for (const uiView* h = ViewHolder(owner); h; h = ViewHolder(h)) {
    if (h == v) return true;
  }
  return false;
}

uiView* uiWindow::TargetAt(float x, float y, const uiViewPredicate& predicate) {
  // During a press the owner is fixed; after a mouse release the last owner stays in force until
  // the pointer moves or presses again; otherwise the view under the point is taken.
  const uiView* owner = pressing_  ? pressOwner_
                        : resting_ ? restingOwner_
                                   : ViewAt(x, y, [x, y](uiView* v) { return TakesPress(v, x, y); });
  if (!owner) return nullptr;
  return ViewAt(x, y, [this, owner, &predicate](uiView* v) { return predicate(v) && SharesGesture(owner, v); });
}

uiView* uiWindow::CapturedTarget(float x, float y, bool (uiView::*handles)(float, float) const) {
  if (!pressing_) return TargetAt(x, y, [x, y, handles](uiView* v) { return (v->*handles)(x, y); });
  // The point is not hit-tested here, so the owner still gets moves and the release outside its
  // frame. If it does not handle the input, the nearest holder that does gets it.
  for (const uiView* v = pressOwner_; v; v = ViewHolder(v)) {
    if (v != pressOwner_ && v == Root()) break;
    if ((v->*handles)(x, y)) return const_cast<uiView*>(v);
  }
  return nullptr;
}

// ---- input ----

void uiWindow::OnDown(float x, float y) {
  NoteMouse(x, y);
  mouseState_ = kMouseDown;
  // Done before BeginPress, so the press picks its owner from the views that are left afterwards.
  CloseOutsideModeless(x, y);
  BeginPress(x, y);
  UpdatePointerViewAndMark(TargetAt(x, y, [x, y](uiView* v) { return v->HandlesClick(x, y); }));
  if (uiView* v = CapturedTarget(x, y, &uiView::HandlesDown)) v->onDown(v, x, y);
  click_.Begin(*this);
  doubleClick_.Begin(*this);
  longPress_.Begin(*this);
  drag_.Begin(*this);
  twoFingerTap_.Reset();
  pinch_.Reset(*this);
}

void uiWindow::OnUp(float x, float y) {
  NoteMouse(x, y);
  mouseState_ = kMouseUp;
  // The press is still open here, so the release goes to its owner, and the recognisers below end
  // under the same owner.
  if (uiView* v = CapturedTarget(x, y, &uiView::HandlesUp)) v->onUp(v, x, y);
  click_.End(*this);
  doubleClick_.End(*this);
  longPress_.Reset();
  drag_.Reset(*this);
  EndGesture(nullptr);
  resting_ = true;
  // Must come before EndPress, which clears pressOwner_. It keeps a view uncovered by the click
  // from lighting up under a pointer that has not moved.
  restingOwner_ = pressOwner_;
  EndPress();
  UpdatePointerViewAndMark(nullptr);
}

void uiWindow::OnMove(float x, float y) {
  NoteMouse(x, y);
  resting_ = false;
  if (uiView* v = CapturedTarget(x, y, &uiView::HandlesMove)) v->onMove(v, x, y);
  drag_.Move(*this);
  UpdatePointerViewAndMark(nullptr);
}

void uiWindow::OnWheel(float x, float y, int16_t delta) {
  NoteMouse(x, y);
  if (uiView* v = ViewAt(x, y, [x, y](uiView* v) { return v->HandlesWheel(x, y); })) v->onWheel(v, x, y, delta);
  UpdatePointerViewAndMark(nullptr);
}

void uiWindow::OnRightDown(float x, float y) {
  NoteMouse(x, y);
  CloseOutsideModeless(x, y);
  if (uiView* v = ViewAt(x, y, [x, y](uiView* v) { return v->HandlesRightDown(x, y); })) v->onRightDown(v, x, y);
}

void uiWindow::OnRightUp(float x, float y) {
  NoteMouse(x, y);
  if (uiView* v = ViewAt(x, y, [x, y](uiView* v) { return v->HandlesRightUp(x, y); })) v->onRightUp(v, x, y);
}

uiView* uiWindow::ViewUnderAllTouches(const uiViewPredicate& predicate) {
  uiView* common = nullptr;
  // The fingers must agree: two fingers on the same view give that view, while fingers on
  // different views, or one on nothing, give null. No touches also give null.
  for (const auto& [id, p] : touches_) {
    uiView* v = TargetAt(p.x, p.y, predicate);
    if (!v || (common && v != common)) return nullptr;
    common = v;
  }
  return common;
}

void uiWindow::OnTouch(uint32_t phase, const TouchPoints& changed, const TouchPoints& all) {
  // Read before touches_ is replaced, since this tells a first finger from one joining a press.
  const bool wasEmpty = touches_.empty();
  touches_ = all;
  touchMode_ = true;
  if (phase == 1) {
    if (all.size() == 1) CloseOutsideModeless(all.begin()->second.x, all.begin()->second.y);
    // The first finger down is the press; later fingers join its gesture.
    if (wasEmpty && !changed.empty()) BeginPress(changed.begin()->second.x, changed.begin()->second.y);
    UpdatePointerViewAndMark(ViewUnderAllTouches([](uiView* v) { return v->HandlesClick(0, 0); }));
  }
  if (uiView* v = ViewUnderAllTouches([](uiView* v) { return v->HandlesTouch(0, 0); })) {
    v->onTouch(v, phase, changed, all);
  }
  switch (phase) {
    case 1:
      if (wasEmpty) {
        click_.Begin(*this);
        doubleClick_.Begin(*this);
        longPress_.Begin(*this);
        drag_.Begin(*this);
      } else {
        // A further finger calls off the click, double click, long press and drag of the first
        // one.
        ResetSingleRecognizers();
        drag_.Reset(*this);
      }
      twoFingerTap_.Reset();
      if (touches_.size() == 2) twoFingerTap_.Begin(*this);
      if (touches_.size() != 2) {
        pinch_.Reset(*this);
      } else if (!pinch_.started) {
        pinch_.Begin(*this);
      }
      break;
    case 2:
      drag_.Move(*this);
      pinch_.Move(*this);
      break;
    case 3:
      click_.End(*this);
      doubleClick_.End(*this);
      longPress_.Reset();
      drag_.Reset(*this);
      twoFingerTap_.End(*this);
      pinch_.Reset(*this);
      // `all` still holds the lifted fingers, so equal sizes mean that none is left: with two
      // fingers down and one lifted, 1 differs from 2 and the gesture is not ended here.
      if (changed.size() == all.size()) EndGesture(nullptr);
      for (const auto& [id, p] : changed) touches_.erase(id);
      if (touches_.empty()) EndPress();
      break;
    case 4:
      // A cancelled touch resets the recognisers where a lift calls End on them, so it does not
      // count as a finished click.
      ResetSingleRecognizers();
      drag_.Reset(*this);
      twoFingerTap_.Reset();
      pinch_.Reset(*this);
      EndGesture(nullptr);
      for (const auto& [id, p] : changed) touches_.erase(id);
      if (touches_.empty()) EndPress();
      break;
    default:
      return;
  }
  if (phase >= 2) UpdatePointerViewAndMark(nullptr);
}

bool uiWindow::OnKeyDown(int32_t keyCode) { return onKey ? onKey(keyCode) : false; }

bool uiWindow::GetPrimaryPointer(uiPoint* out) const {
  if (touchMode_) {
    const uiPoint* best = nullptr;
    for (const auto& [id, p] : touches_) {
      // The finger with the latest time is the primary one; on equal times the first in the map
      // stays.
      if (!best || p.time > best->time) best = &p;
    }
    if (!best) return false;
    if (out) *out = *best;
    return true;
  }
  if (mouseState_ != kMouseUp && mouseState_ != kMouseDown) return false;
  if (out) *out = uiPoint{mouseX_, mouseY_, mouseState_, mouseTime_};
  return true;
}

bool uiWindow::LastMousePosition(float* x, float* y) const {
  if (touchMode_ || !mouseSeen_) return false;
  *x = mouseX_;
  *y = mouseY_;
  return true;
}

bool uiWindow::IsPointerDown() const {
  uiPoint p;
  if (!GetPrimaryPointer(&p)) return false;
  if (touchMode_) {
    for (const auto& [id, t] : touches_) {
      if (t.state == uiPoint::kTouchDown || t.state == uiPoint::kTouchMoved) return true;
    }
    return false;
  }
  return mouseState_ == kMouseDown;
}

bool uiWindow::UpdatePointerView(uiView* view) {
  // A drag or pinch keeps its view until EndGesture, whatever the pointer passes over.
  if (pointerView_ && (pointerState_ == kDragged || pointerState_ == kPinched)) return false;
  int32_t state = kPointerNone;
  if (view) {
    state = kPressed;
  } else if (touchMode_) {
    view = ViewUnderAllTouches([](uiView* v) { return v->HandlesClick(0, 0); });
    if (view) state = view == click_.candidate ? kPressed : kHover;
  } else {
    const float x = mouseX_, y = mouseY_;
    view = TargetAt(x, y, [x, y](uiView* v) { return v->HandlesClick(x, y); });
    if (view) state = view == click_.candidate && mouseState_ == kMouseDown ? kPressed : kHover;
  }
  // An unchanged state returns before the time is written, so repeated calls, such as one from
  // each Paint, do not restart the pressed-look delay.
  if (view == pointerView_ && state == pointerState_) return false;
  pointerView_ = view;
  pointerState_ = state;
  pressedLookDue_ = false;
  pointerStateTime_ = clock_.wallMs();
  return true;
}

void uiWindow::EndGesture(uiView* view) {
  if (view && view != pointerView_) return;
  if (!pointerView_) return;
  uiView* v = pointerView_;
  // The end is reported only if the view still takes drags; the pointer state is cleared either
  // way.
  if (pointerState_ == kDragged && v->DragAxes(0, 0) != 0) {
    uiDragRecognizer::End(*this, v);
  } else if (pointerState_ == kPinched && v->PinchAxes(0, 0) != 0) {
    uiPinchRecognizer::End(*this, v);
  }
  pointerState_ = kPointerNone;
  pointerView_ = nullptr;
  pointerStateTime_ = 0;
  pressedLookDue_ = false;
  dirty_ = true;
}

void uiWindow::ForgetView(uiView* view) {
  // The rest of a press whose view left goes nowhere; a resting pointer lights nothing.
  if (pressOwner_ == view) pressOwner_ = nullptr;
  if (restingOwner_ == view) restingOwner_ = nullptr;
  // The recognisers keep bare pointers to their candidates, so one naming the leaving view must be
  // dropped before the view is gone.
  if (click_.candidate == view) click_.Reset();
  if (doubleClick_.candidate == view) doubleClick_.Reset();
  if (longPress_.candidate == view) longPress_.Reset();
  if (twoFingerTap_.candidate == view) twoFingerTap_.Reset();
  EndGesture(view);
}

void uiWindow::BeginPointerGesture(uiView* view, int32_t kind) {
  // The earlier gesture must end first, while pointerView_ still names its view.
  EndGesture(nullptr);
  pointerView_ = view;
  pointerState_ = kind;
  pointerStateTime_ = clock_.wallMs();
  pressedLookDue_ = false;
}

bool uiWindow::StartDragOn(uiView* view) {
  uiPoint p;
  if (!view || !GetPrimaryPointer(&p)) return false;
  BeginPointerGesture(view, kDragged);
  // The view that takes the drag over takes the rest of the press with it.
  if (pressing_) pressOwner_ = view;
  dragData_ = uiDragData{p, p, p};
  velocity_.Feed(kPhaseBegin, 0, 0, clock_.wallMs());
  drag_.started = true;
  drag_.touchMode = touchMode_;
  // An empty handler counts as a no-op too, so this test also prevents calling an empty
  // std::function, which would throw.
  if (!IsNoOpHandler(view->onDrag)) view->onDrag(view, kPhaseBegin, dragData_);
  dirty_ = true;
  return true;
}

// ---- tick and delayed calls ----

void uiWindow::Tick() {
  const int64_t startNs = clock_.steadyNs();
  TickingWindow() = this;
  // Due times start afresh in each tick: whatever still needs a tick has to ask again below or
  // from its own step.
  nextDueNs_ = INT64_MAX;
  everyTickView_ = false;
  // The flag spares the lock when nothing is queued. Calls run first, so a toast asked for by one
  // is taken by Update in this same tick.
  if (callsPending_.load()) RunDueCalls();
  doubleClick_.Tick(*this);
  longPress_.Tick(*this);
  TickViews(Root());
  toastRequest_.Update(this);
  if (pointerState_ == kPressed && !pressedLookDue_) {
    // A press that began at 1000 ms and is seen at 1150 has 50 ms left, so a tick is asked for
    // 50,000,000 ns after the start. From 1200 on, the window is marked for repaint once, and
    // pressedLookDue_ prevents a repeat.
    const int64_t leftMs = pointerStateTime_ + kPressedLookMs - clock_.wallMs();
    if (leftMs <= 0) {
      pressedLookDue_ = true;
      dirty_ = true;
    } else {
      RequestTickAt(startNs + leftMs * 1000000);
    }
  }
  RequestTickAt(doubleClick_.DueNs());
  RequestTickAt(longPress_.DueNs());
  {
    std::lock_guard<std::mutex> lock(callsMutex_);
    for (const DelayedCall& c : calls_) {
      // A delay too long for the clock is never due.
      const int64_t roomMs = (c.postedNs < 0 ? INT64_MAX : INT64_MAX - c.postedNs) / 1000000;
      // A negative delay counts as 0. Staying below roomMs keeps the sum within int64: posted at
      // 5,000,000,000 ns with a delay of 250 ms gives 5,250,000,000.
      if (c.delayMs < roomMs) RequestTickAt(c.postedNs + std::max<int64_t>(0, c.delayMs) * 1000000);
    }
  }
  // A toast asked for meanwhile, or a change left to paint, is taken at the next step.
  if (dirty_ || toastRequest_.HasRequest()) RequestTickAt(startNs);
  if (everyTickView_) RequestTickAt(startNs + kIdleTickMs * 1000000);
  TickingWindow() = nullptr;
}

void uiWindow::RunDueCalls() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(callsMutex_);
    const int64_t now = clock_.steadyNs();
    size_t kept = 0;
    for (size_t i = 0; i < calls_.size(); ++i) {
      DelayedCall& c = calls_[i];
      // Whole milliseconds are compared: after 15.9 ms a call with a delay of 16 waits, as 15 is
      // less than 16. Waiting calls move down over the due ones and keep their order.
      if ((now - c.postedNs) / 1000000 < c.delayMs) {
        if (kept != i) calls_[kept] = std::move(c);
        ++kept;
      } else if (c.call) {
        due.push_back(std::move(c.call));
      }
    }
    calls_.resize(kept);
    // Cleared under the mutex PostDelayed holds while it pushes and sets the flag, so a new call
    // cannot lose its flag.
    if (calls_.empty()) callsPending_.store(false);
  }
  // Run without the lock, so a call may itself use PostDelayed; what it posts waits for a later
  // tick.
  for (auto& call : due) call();
}

void uiWindow::PostDelayed(std::function<void()> call, int64_t delayMs) {
  {
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.push_back(DelayedCall{clock_.steadyNs(), delayMs, std::move(call)});
    callsPending_.store(true);
  }
  WakeFromOutsideTick(this);
}

// ---- toasts ----

void uiWindow::ShowToast(const std::string& text, float fontSizeMm, Color textColor, Color backColor,
                         const PointAnchor& xAnchor, const PointAnchor& yAnchor, int64_t durationMs) {
  uiToastSpec spec;
  spec.text = text;
  spec.fontSize = fontSizeMm;
  spec.textColor = textColor;
  spec.backColor = backColor;
  spec.xAnchor = xAnchor;
  spec.yAnchor = yAnchor;
  ShowToast(spec, durationMs);
}

void uiWindow::ShowToastText(const std::string& text, int64_t durationMs) {
  uiToastSpec spec;
  spec.text = text;
  ShowToast(spec, durationMs);
}

void uiWindow::ShowToast(const uiToastSpec& spec, int64_t durationMs) {
  // A negative duration drops the request, while 0 passes and leaves the toast up until something
  // hides or replaces it.
  if (durationMs < 0) return;
  // Capped rather than cut to 32 bits: 5,000,000,000 ms becomes 4,294,967,295 instead of wrapping
  // to 705,032,704.
  toastRequest_.RequestShow(spec, static_cast<uint32_t>(std::min<int64_t>(durationMs, UINT32_MAX)));
  WakeFromOutsideTick(this);
}

void uiWindow::HideToast() {
  toastRequest_.RequestHide();
  WakeFromOutsideTick(this);
}

}  // namespace Vantir
