// The gesture recognisers, the drag velocity tracker and the pointer queries of views.
#include "ui/core/gesture_recognizers.h"

#include <cmath>

#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Pixel distances are multiplied by the window's unit scale before the comparison, so at 0.2 mm
// per pixel the 6 mm slop is 30 pixels on each axis.
constexpr float kDoubleClickSlopMm = 6.0f;
constexpr int64_t kDoubleClickNs = 501LL * 1000000;
constexpr int64_t kLongPressNs = 500LL * 1000000;
constexpr int64_t kTwoFingerTapNs = 500LL * 1000000;
constexpr float kDragStartMm = 3.0f;
constexpr float kPinchScaleMm = 3.0f;
constexpr int32_t kPinchRotateCentiDegrees = 1000;
constexpr int64_t kVelocityWindowMs = 500;

bool SingleTouchOrMouse(const uiWindow& w) { return !w.TouchMode() || w.Touches().size() == 1; }

// Needs at least two touches, since the second element is read without a check; the callers test
// the count first.
GestureTrack CurrentPair(const uiWindow& w) {
  GestureTrack t;
  auto it = w.Touches().begin();
  t.first = it->second;
  t.second = std::next(it)->second;
  return t;
}

}  // namespace

// ---- click ----

void uiClickRecognizer::Begin(uiWindow& w) {
  Reset();
  if (w.TouchMode() && w.Touches().size() > 1) return;
  uiPoint p;
  if (!w.GetPrimaryPointer(&p)) return;
  candidate = w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesClick(p.x, p.y); });
  touchMode = w.TouchMode();
}

// Fires only if the release finds the view that the press found, in the same input mode. In touch
// mode the lifted finger must still be in Touches(), as a count other than one ends the attempt.
void uiClickRecognizer::End(uiWindow& w) {
  uiView* view = candidate;
  const bool sameMode = touchMode == w.TouchMode();
  // Cleared before onClick runs, so a press gives at most one click and the handler meets an idle
  // recogniser.
  Reset();
  uiPoint p;
  if (!view || !sameMode || !SingleTouchOrMouse(w) || !w.GetPrimaryPointer(&p)) return;
  if (w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesClick(p.x, p.y); }) != view) return;
  view->clickedMark = true;
  view->onClick(view, p.x, p.y);
}

// ---- double click ----

void uiDoubleClickRecognizer::Begin(uiWindow& w) {
  // The first press stores view, place and time. A second one near it on the same view changes
  // nothing, so the time limit and the slop both run from the first press.
  uiPoint p;
  if ((w.TouchMode() && w.Touches().size() > 1) || !w.GetPrimaryPointer(&p)) {
    Reset();
    return;
  }
  const float mm = w.GetUnitScale();
  // A press too far away ends the old sequence and is stored below as the first press of a new
  // one: at 0.2 mm per pixel, 31 pixels is 6.2 mm and does this.
  if (candidate && (std::fabs(p.x - x) * mm > kDoubleClickSlopMm || std::fabs(p.y - y) * mm > kDoubleClickSlopMm)) {
    Reset();
  }
  uiView* found = w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesDoubleClick(p.x, p.y); });
  if (candidate && candidate == found && touchMode == w.TouchMode()) return;
  Reset();
  candidate = found;
  x = p.x;
  y = p.y;
  pointerTime = p.time;
  touchMode = w.TouchMode();
  if (found) downNs = w.NowNs();
}

// The first accepted release only counts, the second fires; a release that fails one of the tests
// discards the whole sequence.
void uiDoubleClickRecognizer::End(uiWindow& w) {
  if (!candidate) return Reset();
  uiPoint p;
  const float mm = w.GetUnitScale();
  const bool ok = w.NowNs() - downNs < kDoubleClickNs && touchMode == w.TouchMode() && SingleTouchOrMouse(w) &&
                  w.GetPrimaryPointer(&p) && std::fabs(p.x - x) * mm <= kDoubleClickSlopMm &&
                  std::fabs(p.y - y) * mm <= kDoubleClickSlopMm &&
                  w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesDoubleClick(p.x, p.y); }) == candidate;
  if (!ok) return Reset();
  if (++upCount < 2) return;
  uiView* view = candidate;
  Reset();
  view->onDoubleClick(view, p.x, p.y);
}

void uiDoubleClickRecognizer::Tick(uiWindow& w) {
  if (candidate && w.NowNs() - downNs >= kDoubleClickNs) Reset();
}

int64_t uiDoubleClickRecognizer::DueNs() const { return candidate ? downNs + kDoubleClickNs : INT64_MAX; }

// ---- long press ----

void uiLongPressRecognizer::Begin(uiWindow& w) {
  uiPoint p;
  if ((w.TouchMode() && w.Touches().size() > 1) || !w.GetPrimaryPointer(&p)) return Reset();
  uiView* found = w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesLongPress(p.x, p.y); });
  if (!found) return Reset();
  if (found == candidate) return;
  candidate = found;
  touchMode = w.TouchMode();
  downNs = w.NowNs();
}

// Repeats the hit test on each call, so sliding off the view, adding a finger or changing the
// input mode cancels the press before its time is up.
void uiLongPressRecognizer::Tick(uiWindow& w) {
  if (!candidate) return;
  uiPoint p;
  if (touchMode != w.TouchMode() || !SingleTouchOrMouse(w) || !w.GetPrimaryPointer(&p) ||
      w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesLongPress(p.x, p.y); }) != candidate) {
    return Reset();
  }
  if (w.NowNs() - downNs < kLongPressNs) return;
  // The press is used up here; otherwise the release could still give a click or count towards a
  // double click.
  w.click_.Reset();
  w.doubleClick_.Reset();
  uiView* view = candidate;
  Reset();
  view->onLongPress(view, p.x, p.y);
}

int64_t uiLongPressRecognizer::DueNs() const { return candidate ? downNs + kLongPressNs : INT64_MAX; }

// ---- drag velocity ----

namespace {

// A change of direction clears the earlier samples, so those left share one sign and the oldest
// can stand for all; total still keeps the net distance. A still pointer adds no sample but lets
// old ones expire.
void FeedAxis(std::map<int64_t, float>& moves, float& total, uint32_t phase, float d, int64_t nowMs) {
  const bool moved = std::fabs(d) > 1e-6f;
  if (moved && phase != kPhaseBegin && !moves.empty() && (d > 0) != (moves.begin()->second > 0)) moves.clear();
  while (!moves.empty() && nowMs - moves.begin()->first >= kVelocityWindowMs) moves.erase(moves.begin());
  if (!moved) return;
  moves[nowMs] = d;
  total += d;
}

// Divides the summed steps by the time from the oldest sample to now, so a pause before the
// release lowers the speed. Steps of 10 px at 100 ms and at 150 ms with the release at 200 ms give
// 20 / 100 = 0.2 px per ms.
float AxisVelocity(const std::map<int64_t, float>& moves, int64_t nowMs) {
  if (moves.empty()) return 0;
  const int64_t span = nowMs - moves.begin()->first;
  if (span <= 0) return 0;
  float sum = 0;
  for (const auto& [t, d] : moves) sum += d;
  return sum / static_cast<float>(span);
}

}  // namespace

void uiDragVelocity::Feed(uint32_t phase, float dx, float dy, int64_t nowMs) {
  if (phase == kPhaseBegin) Clear();
  FeedAxis(movesX, totalX, phase, dx, nowMs);
  FeedAxis(movesY, totalY, phase, dy, nowMs);
  if (phase == kPhaseEnd) {
    velocityX = AxisVelocity(movesX, nowMs);
    velocityY = AxisVelocity(movesY, nowMs);
  }
}

// ---- drag ----

bool uiDragRecognizer::CanDrag(uiWindow& w) const {
  return w.TouchMode() ? w.Touches().size() == 1 : w.MouseStateValue() == uiWindow::kMouseDown;
}

bool uiDragRecognizer::Start(uiWindow& w) {
  uiPoint p;
  if (!w.GetPrimaryPointer(&p)) return false;
  started = true;
  w.dragData_.start = p;
  touchMode = w.TouchMode();
  return true;
}

void uiDragRecognizer::Begin(uiWindow& w) {
  Reset(w);
  if (CanDrag(w)) Start(w);
}

// Searches at the start point, once the pointer is more than 3 mm away from it. There is at most
// one search for a single axis and one for any: 20 px to the right at 0.2 mm per pixel is 4 mm, so
// views that drag horizontally are asked; if none is found, 4 mm downwards widens the search to
// all draggable views.
uiView* uiDragRecognizer::FindView(uiWindow& w) {
  uiPoint p;
  w.GetPrimaryPointer(&p);
  const uiPoint& s = w.dragData_.start;
  const float mm = w.GetUnitScale();
  const bool dx = std::fabs(p.x - s.x) * mm > kDragStartMm;
  const bool dy = std::fabs(p.y - s.y) * mm > kDragStartMm;
  int32_t want = -1;  // 0: any draggable view, else the axis it must drag along
  if (dx && dy) {
    want = 0;
  } else if (dx) {
    if (tried == kNothing) want = uiView::kAxisHorizontal;
    else if (tried == kVertical) want = 0;
  } else if (dy) {
    if (tried == kNothing) want = uiView::kAxisVertical;
    else if (tried == kHorizontal) want = 0;
  }
  if (want < 0) return nullptr;
  tried = want == 0 ? kAny : (want == uiView::kAxisHorizontal ? kHorizontal : kVertical);
  return w.TargetAt(s.x, s.y, [&s, want](uiView* v) {
    const int32_t axes = v->DragAxes(s.x, s.y);
    return want == 0 ? axes != 0 : (axes == want || axes == uiView::kAxesBoth);
  });
}

void uiDragRecognizer::Move(uiWindow& w) {
  uiPoint p;
  if (!CanDrag(w) || !w.GetPrimaryPointer(&p)) return Reset(w);
  // Also the way back in after a reset, as when one of two fingers was lifted: the drag then
  // starts from the present point.
  if (!started) {
    Start(w);
    return;
  }
  if (touchMode != w.TouchMode()) return Reset(w);
  uiDragData& d = w.dragData_;
  if (w.pointerState_ == uiWindow::kDragged && w.pointerView_) {
    uiView* view = w.pointerView_;
    d.current = p;
    w.velocity_.Feed(kPhaseChange, d.current.x - d.previous.x, d.current.y - d.previous.y, w.NowMs());
    view->onDrag(view, kPhaseChange, d);
    d.previous = d.current;
    return;
  }
  if (tried == kAny) return;
  uiView* view = FindView(w);
  if (!view || IsNoOpHandler(view->onDrag)) return;
  w.BeginPointerGesture(view, uiWindow::kDragged);
  w.ResetSingleRecognizers();
  // The first step runs from the start point, so the distance spent on reaching the threshold is
  // delivered and not lost.
  d.previous = d.start;
  d.current = p;
  w.velocity_.Feed(kPhaseBegin, d.current.x - d.previous.x, d.current.y - d.previous.y, w.NowMs());
  view->onDrag(view, kPhaseBegin, d);
  w.Invalidate();
  d.previous = d.current;
}

void uiDragRecognizer::Reset(uiWindow& w) {
  // The gesture ends first because End still reads the drag data cleared below.
  if (w.pointerState_ == uiWindow::kDragged) w.EndGesture(nullptr);
  started = false;
  tried = kNothing;
  w.dragData_ = uiDragData{};
}

void uiDragRecognizer::End(uiWindow& w, uiView* view) {
  uiDragData& d = w.dragData_;
  // After a Move the last step is zero, so this feed drops expired samples and computes the
  // velocities. The handler must read them during its call, as the tracker is cleared right after.
  w.velocity_.Feed(kPhaseEnd, d.current.x - d.previous.x, d.current.y - d.previous.y, w.NowMs());
  if (view->onDrag) view->onDrag(view, kPhaseEnd, d);
  w.velocity_.Clear();
}

// ---- two-finger tap ----

void uiTwoFingerTapRecognizer::Begin(uiWindow& w) {
  Reset();
  // The query gets the point (0, 0), so this is only a first choice; End asks again with the real
  // touch points.
  candidate = w.ViewUnderAllTouches([](uiView* v) { return v->HandlesTwoFingerTap(0, 0); });
  if (candidate) downNs = w.NowNs();
}

void uiTwoFingerTapRecognizer::End(uiWindow& w) {
  uiView* view = candidate;
  const int64_t began = downNs;
  Reset();
  // Both fingers must still be in Touches() when this runs. The count test also keeps the loop
  // below inside the two-element array.
  if (!view || !w.TouchMode() || w.Touches().size() != 2 || w.NowNs() - began >= kTwoFingerTapNs) return;
  uiPoint points[2];
  int i = 0;
  for (const auto& touch : w.Touches()) {
    const uiPoint& p = touch.second;
    if (w.TargetAt(p.x, p.y, [&p](uiView* v) { return v->HandlesTwoFingerTap(p.x, p.y); }) != view) return;
    points[i++] = p;
  }
  view->onTwoFingerTap(view, points);
}

// ---- pinch ----

void uiPinchRecognizer::Begin(uiWindow& w) {
  if (w.Touches().size() != 2) return;
  started = true;
  w.pinchData_.start = CurrentPair(w);
}

// Both fingers must have started on the same accepted view; if they differ, or neither finds one,
// the result is null.
uiView* uiPinchRecognizer::FindView(uiWindow& w, int32_t wanted) {
  auto accepts = [wanted](uiView* v) {
    const int32_t kinds = v->PinchAxes(0, 0);
    return wanted == 0 ? kinds != 0 : (kinds == wanted || kinds == uiView::kPinchBoth);
  };
  const GestureTrack& s = w.pinchData_.start;
  uiView* a = w.TargetAt(s.first.x, s.first.y, accepts);
  uiView* b = w.TargetAt(s.second.x, s.second.y, accepts);
  return a == b ? a : nullptr;
}

void uiPinchRecognizer::Move(uiWindow& w) {
  // Losing or adding a finger ends the pinch and clears its start pair, so the next two fingers
  // are measured afresh.
  if (!w.TouchMode() || w.Touches().size() != 2) return Reset(w);
  if (!started) return Begin(w);
  uiPinchData& d = w.pinchData_;
  const GestureTrack current = CurrentPair(w);
  const float mm = w.GetUnitScale();
  // Measured from the start pair, not from the last move, so slow movement adds up: at 0.2 mm per
  // pixel, 16 px of spread is 3.2 mm and passes.
  const bool lengthChanged = std::fabs(current.Length() - d.start.Length()) * mm > kPinchScaleMm;
  const bool angleChanged =
      std::abs(current.AngleCentiDegrees() - d.start.AngleCentiDegrees()) > kPinchRotateCentiDegrees;
  if (w.pointerState_ == uiWindow::kPinched && w.pointerView_) {
    uiView* view = w.pointerView_;
    if (!d.rotating && angleChanged) d.rotating = true;
    if (!d.scaling && lengthChanged) d.scaling = true;
    d.current = current;
    view->onPinch(view, kPhaseChange, d);
    d.previous = d.current;
    return;
  }
  if (tried == kAny) return;
  int32_t want = -1;
  if (lengthChanged && angleChanged) {
    want = 0;
  } else if (lengthChanged) {
    if (tried == kNothing) want = uiView::kPinchScale;
    else if (tried == kRotate) want = 0;
  } else if (angleChanged) {
    if (tried == kNothing) want = uiView::kPinchRotate;
    else if (tried == kScale) want = 0;
  }
  // As in a drag, a single kind is tried first, and either kind once the other threshold is passed
  // as well.
  if (want < 0) return;
  tried = want == 0 ? kAny : (want == uiView::kPinchScale ? kScale : kRotate);
  uiView* view = FindView(w, want);
  if (!view || IsNoOpHandler(view->onPinch)) return;
  w.BeginPointerGesture(view, uiWindow::kPinched);
  // Otherwise lifting the fingers quickly could also count as a two-finger tap.
  w.twoFingerTap_.Reset();
  d.previous = d.start;
  d.current = current;
  d.scaling = lengthChanged;
  d.rotating = angleChanged;
  view->onPinch(view, kPhaseBegin, d);
  d.previous = d.current;
  w.Invalidate();
}

void uiPinchRecognizer::Reset(uiWindow& w) {
  if (w.pointerState_ == uiWindow::kPinched) w.EndGesture(nullptr);
  w.pinchData_ = uiPinchData{};
  started = false;
  tried = kNothing;
}

void uiPinchRecognizer::End(uiWindow& w, uiView* view) {
  if (view->onPinch) view->onPinch(view, kPhaseEnd, w.pinchData_);
}

// ---- pointer queries ----

uiWindow* GetViewWindow(const uiView* view) { return view ? view->GetWindow() : nullptr; }

float ViewUnitScale(const uiView* view) {
  const uiWindow* w = GetViewWindow(view);
  return w ? w->GetUnitScale() : kDefaultUnitScale;
}

bool IsPressedLook(uiView* view, bool* wasClicked) {
  uiWindow* w = GetViewWindow(view);
  if (!w) return false;
  // The mark lets a click too short for the pressed look still show it once; the repaint requested
  // here gives the view a chance to drop it again.
  if (view->clickedMark) {
    view->clickedMark = false;
    w->Invalidate();
    if (wasClicked) *wasClicked = true;
    return true;
  }
  return w->PointerView() == view && w->PointerStateValue() == uiWindow::kPressed && w->PressedLookDue();
}

bool IsHovered(const uiView* view) {
  const uiWindow* w = GetViewWindow(view);
  return w && w->PointerView() == view && w->PointerStateValue() == uiWindow::kHover && !w->TouchMode();
}

bool IsUnderActivePointer(const uiView* view) {
  const uiWindow* w = GetViewWindow(view);
  if (!w || !w->IsPointerDown()) return false;
  const int32_t state = w->PointerStateValue();
  if (const uiView* g = w->PointerView(); g && state >= uiWindow::kPressed && state <= uiWindow::kPinched) {
    // Walks outwards from the gesture view through the owners of nested packs. Finding no match is
    // not final, as the frame test below may still succeed.
    for (const uiView* v = g; v;) {
      if (v == view) return true;
      const uiPack* pack = v->GetPack();
      v = pack ? pack->owner : nullptr;
    }
  }
  uiPoint p;
  if (!w->GetPrimaryPointer(&p)) return false;
  RectF f = view->Frame();
  // The frame is relative to the pack, so the pack's offset moves it to the coordinates of the
  // pointer.
  f.Offset(view->GetPack()->offset.x, view->GetPack()->offset.y);
  return f.Contains(p.x, p.y);
}

}  // namespace Vantir
