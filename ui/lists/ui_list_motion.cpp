// uiList in motion: animated scrolls, page snapping, the wheel step with its glide, the drag with
// its fling, and the tick that advances the animation and settles pages and pulls.
#include <algorithm>
#include <cmath>

#include "ui/core/gesture_recognizers.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/lists/ui_list.h"
#include "ui/core/ui_pack.h"
#include "ui/motion/ui_tween.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Offsets this close count as the same place: a scroll already at its target starts no tween, and
// an update that moves less counts as blocked.
constexpr float kSameMotionOffset = 1e-6f;
constexpr float kWheelStepMm = 30.0f;
constexpr float kGlideMm = 160.0f;
constexpr float kGlideSeconds = 1.6f;
constexpr float kMinFlingMmPerMs = 0.1f;
constexpr float kMaxFlingMmPerMs = 1.0f;
constexpr float kFlingMs = 800.0f;
constexpr float kPageSeconds = 0.5f;
constexpr float kPageTurnMm = 60.0f;

}  // namespace

// ViewUnitScale is millimetres per pixel, hence the division: at 0.25 mm per pixel, 30 mm gives
// 120 pixels.
float uiList::MillimetresToPixels(float mm) const { return mm / ViewUnitScale(this); }

bool uiList::HasScrollableContent() const { return head || tail || content_ > ViewportLength(); }

// ---- animation ----

bool uiList::IsScrollAnimating() const {
  // A repeating tween counts as running until it is stopped. A finished one stays in tween_ until
  // a later tick clears it, so the pointer alone does not prove motion.
  return tween_ && !tween_->stopped && (tween_->repeatMode != uiTween::kNoRepeat || tween_->elapsed < tween_->duration);
}

// Already at the target, this returns false and leaves any running tween alone; otherwise the new
// tween replaces it. Nothing moves here: TickList advances the tween.
bool uiList::ScrollTo(float target, float seconds) {
  if (std::fabs(offset_ - target) <= kSameMotionOffset) return false;
  DropTween();
  auto tween = std::make_shared<uiTween>();
  tween->start = tween->value = offset_;
  tween->target = target;
  tween->duration = seconds;
  tween->easing = uiEasing::CubicOut;
  // The callback lives inside the tween, so capturing the shared pointer there would form a cycle
  // and the tween would never be freed.
  uiTween* raw = tween.get();
  tween->onUpdate = [this, raw](float value) {
    const float before = offset_;
    SetScrollOffset(value, false);
    const float moved = std::fabs(offset_ - before);
    // A bound stopped the list, or the ring wrapped: the animation has nowhere left to go.
    if (moved <= kSameMotionOffset || (IsLooping() && std::fabs(moved - content_) <= kSameMotionOffset)) {
      raw->stopped = true;
      if (raw->onStop) raw->onStop();
    }
  };
  tween->elapsed = 0;
  tween->delaySoFar = 0;
  tween->stopped = false;
  tween_ = std::move(tween);
  if (uiWindow* w = GetWindow()) {
    // TickList measures elapsed time from this stamp, so the first step covers only the time since
    // the scroll was started.
    tweenTime_ = w->NowMs();
    w->Invalidate();
  }
  return true;
}

void uiList::SnapToPage(int32_t direction) {
  if (!paging || !GetWindow() || starts_.empty()) return;
  const float L = ViewportLength();
  float page = firstVisible_ < starts_.size() ? starts_[firstVisible_] : 0;
  if (IsLooping() && displayOffset_ < 0) page -= L;
  // Without this exit a settled page would go on to the turn test on each idle tick.
  if (direction == kScrollNone && std::fabs(displayOffset_ - page) <= kSameMotionOffset) return;
  float target = page;
  if (direction == kScrollForward) {
    target = page + L;
  } else if (direction == kScrollNone) {
    const float turn = MillimetresToPixels(kPageTurnMm);
    const bool forward = displayOffset_ > previousDisplayOffset_;
    const float moved = displayOffset_ - page;
    const float left = page + L - displayOffset_;
    // Going forward, the page turns after a third of the viewport or 60 mm, whichever is less;
    // going backward, the same distance is measured from the next page. With L 300, a turn of 240
    // pixels and page 600, forward at 710 goes to 900 and at 680 back to 600; backward at 820
    // returns to 900 and at 780 goes on to 600.
    if (forward ? (moved >= L / 3 || moved >= turn) : (left < L / 3 && left < turn)) target = page + L;
  }
  ScrollTo(target, kPageSeconds);
}

// ---- wheel and drag ----

void uiList::OnWheelStep(int16_t delta) {
  uiWindow* w = GetWindow();
  if (!w || delta == 0 || (starts_.empty() && !head && !tail)) return;
  const float L = ViewportLength();
  const float m = MaxOffset();
  const float step = std::min(MillimetresToPixels(kWheelStepMm), L / 10);
  const int32_t direction = delta < 0 ? kScrollForward : kScrollBackward;
  float next = direction == kScrollForward ? offset_ + step : offset_ - step;
  // A step from inside the content stops at the end, and only a further step asks to go past it.
  // With m 1000 and a step of 60, 980 goes to 1000, then 1060 is requested.
  if (direction == kScrollForward && offset_ < m) next = std::min(next, m);
  if (direction == kScrollBackward && offset_ > 0) next = std::max(next, 0.0f);
  SetScrollOffset(next, false);
  if (IsLooping()) {
    SnapToPage(direction);
  } else if (head && head->wheelAction && displayOffset_ < 0) {
    head->wheelAction(this, head.get(), direction);
  } else if (tail && tail->wheelAction && displayOffset_ > m) {
    tail->wheelAction(this, tail.get(), direction);
  } else if (paging) {
    SnapToPage(direction);
  } else {
    const float glide = MillimetresToPixels(kGlideMm);
    const float target = std::clamp(direction == kScrollForward ? offset_ + glide : offset_ - glide, 0.0f, m);
    // The time shrinks with the distance left, keeping the pace: a full 160 mm takes 1.6 s, a
    // glide cut to half by an end 0.8 s.
    ScrollTo(target, kGlideSeconds * std::fabs(target - offset_) / glide);
  }
  lastInteractionTime_ = w->NowMs();
}

void uiList::OnDragStep(uint32_t phase, const uiDragData& drag) {
  uiWindow* w = GetWindow();
  if (!w) return;
  lastInteractionTime_ = w->NowMs();
  if (starts_.empty() && !head && !tail) return;
  const float moved = IsVertical() ? drag.current.y - drag.previous.y : drag.current.x - drag.previous.x;
  SetScrollOffset(offset_ - moved, false);
  if (phase != kPhaseEnd) return;

  const float mmPerPixel = ViewUnitScale(this);
  const float v = IsVertical() ? w->DragVelocity().velocityY : w->DragVelocity().velocityX;  // px per ms
  float e = 0;  // scroll speed, px per ms
  int32_t direction = kScrollNone;
  if (std::fabs(v) * mmPerPixel >= kMinFlingMmPerMs) {
    const float cap = kMaxFlingMmPerMs / mmPerPixel;
    // The offset runs against the pointer, hence the minus. Releases slower than 0.1 mm per ms
    // never get here: e stays 0, so a plain list stops and a paging one settles by position.
    e = std::clamp(-v, -cap, cap);
    direction = e > 0 ? kScrollForward : kScrollBackward;
  }
  const float m = MaxOffset();
  if (IsLooping()) {
    SnapToPage(direction);
  } else if (head && head->releaseAction && displayOffset_ < 0) {
    head->releaseAction(this, head.get(), direction);
  } else if (tail && tail->releaseAction && displayOffset_ > m) {
    tail->releaseAction(this, tail.get(), direction);
  } else if (paging) {
    SnapToPage(direction);
  } else if (e != 0) {
    const float target = std::clamp(offset_ + e * kFlingMs, 0.0f, m);
    const float speedMmPerMs = std::fabs(e) * mmPerPixel;
    // At 0.25 mm per pixel, e = 2 aims 1600 pixels away at 0.5 mm per ms, giving 0.5 + 0.75 = 1.25
    // s; if an end leaves only 800 pixels, the time halves to 0.625 s.
    ScrollTo(target, std::fabs(target - offset_) / std::fabs(e * kFlingMs) * (0.5f + 1.5f * speedMmPerMs));
  }
}

// ---- tick ----

void uiList::TickList() {
  uiWindow* w = GetWindow();
  if (!w) return;
  if (reloadPending_) {
    // Cleared before Reload, so a request raised during the reload is kept for the next tick.
    reloadPending_ = false;
    Reload();
    DeleteDeferred();
    w->RequestTickAt(w->NowNs());  // the reloaded rows tick at the next step
    return;
  }
  const bool pointerOnList = IsUnderActivePointer(this);
  // A pointer on the list takes over from the animation, and also holds back the settling below
  // until it is gone.
  if (pointerOnList) DropTween();
  if (tween_) {
    if (tween_->Finished()) {
      tween_.reset();
      w->Invalidate();
    } else {
      const int64_t now = w->NowMs();
      // A tick in the same millisecond would re-apply the start value and read as a bound reached.
      if (now > tweenTime_) {
        // The update can replace or drop tween_, for instance through onStop; this copy keeps the
        // tween alive until Advance returns.
        std::shared_ptr<uiTween> keep = tween_;
        keep->Advance(static_cast<float>(now - tweenTime_) / 1000.0f);
        tweenTime_ = now;
      }
    }
  } else if (!pointerOnList) {
    // Settling needs a tick that begins without a tween, and tries ring, head, tail and paging in
    // the same order as a wheel step or a release.
    const float m = MaxOffset();
    if (IsLooping()) {
      SnapToPage(kScrollNone);
    } else if (head && head->restAction && displayOffset_ < 0) {
      head->restAction(this, head.get());
    } else if (tail && tail->restAction && displayOffset_ > m) {
      tail->restAction(this, tail.get());
    } else if (paging) {
      SnapToPage(kScrollNone);
    }
  }
  const bool shows = ShowsScrollBar();
  if (shows != scrollBarShown_) {
    scrollBarShown_ = shows;
    w->Invalidate();
  }
  if (extra_) extra_->TickViews(extra_->Root());
  // A view's tick may scroll the list: walk by index and re-read the run.
  for (size_t i = 0; i < visible_.size(); ++i) visible_[i]->TickViews(visible_[i]->Root());
  // A moving list is stepped every 10 ms.
  if (tween_ || reloadPending_) w->RequestTickAt(w->NowNs());
}

}  // namespace Vantir
