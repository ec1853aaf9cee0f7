// uiHeadTail: the pull geometry of a list's head or tail and the five shared behaviours.
#include "ui/lists/ui_head_tail.h"

#include <cmath>

#include "ui/motion/ui_easing.h"
#include "ui/lists/ui_list.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Measures how far a list is scrolled past its start or end and decides whether the head or tail
// there opens fully or slides back. One class serves both ends: whatever is not the list's head is
// treated as its tail. The shared behaviours only work out a target and hand it to ScrollTo; the
// constructor installs defaults for the four action slots.
constexpr float kSnapSeconds = 0.5f;
constexpr float kOpenPullMm = 60.0f;
constexpr float kFullyOpenPx = 0.5f;

void Close(uiList* list, uiHeadTail* h) { uiHeadTail::SnapBack(list, h, kScrollNone); }

// Whether a released or wheeled head or tail should open fully.
bool ShouldOpen(uiList* list, uiHeadTail* h, int32_t direction) {
  const float pull = h->PullOf(list);
  const float P = h->PullLengthIn(list);
  // Either distance is enough, so the shorter one decides: with a pull length of 300 a pull of 100
  // already counts.
  const bool farEnough = pull >= P / 3 || pull >= kOpenPullMm / ViewUnitScale(list);
  if (h->IsHeadOf(list)) {
    // A head's offsets are negative: going from -100 to -120 still pulls it out, while -100 to -80
    // is closing and must not reopen it.
    const bool notClosing = list->Offset() <= list->PreviousOffset();
    return direction == kScrollBackward || (direction != kScrollForward && notClosing && farEnough);
  }
  const bool notClosing = list->Offset() >= list->PreviousOffset();
  return direction != kScrollBackward && (direction == kScrollForward || (notClosing && farEnough));
}

}  // namespace

const uiHeadTail::DirAction uiHeadTail::SnapBack = [](uiList* list, uiHeadTail*, int32_t) {
  // An offset within the list's bounds needs no scroll, so calling this on a closed head or tail
  // does nothing.
  if (list->DisplayOffset() < 0) {
    list->ScrollTo(0, kSnapSeconds);
  } else if (list->DisplayOffset() > list->MaxOffset()) {
    list->ScrollTo(list->MaxOffset(), kSnapSeconds);
  }
};

const uiHeadTail::DirAction uiHeadTail::SnapOpen = [](uiList* list, uiHeadTail* h, int32_t direction) {
  if (!h->IsPulledOut(list)) return;
  const float P = h->PullLengthIn(list);
  const bool open = ShouldOpen(list, h, direction);
  const float bound = h->IsHeadOf(list) ? 0 : list->MaxOffset();
  // An open head rests at -P, an open tail at P past the end: with MaxOffset 500 and P 80 that is
  // 580.
  const float target = !open ? bound : (h->IsHeadOf(list) ? -P : bound + P);
  list->ScrollTo(target, kSnapSeconds);
};

const uiHeadTail::RestAction uiHeadTail::AutoClose = [](uiList* list, uiHeadTail* h) {
  if (!h->IsPulledOut(list) || h->holdMs <= 0) return Close(list, h);
  const bool fullyOpen = std::fabs(h->PullOf(list) - h->PullLengthIn(list)) <= kFullyOpenPx;
  // The hold applies only to a fully open head or tail; one resting partway closes at once.
  if (!fullyOpen) return Close(list, h);
  if (h->holdMs == kHoldForever) return;
  const uiWindow* w = list->GetWindow();
  // Time counts from the last scroll, so scrolling again restarts the hold; without a window there
  // is no clock and it closes.
  if (w && w->NowMs() - list->LastScrollTime() < h->holdMs) return;
  Close(list, h);
};

const uiHeadTail::PullCurve uiHeadTail::Linear = [](uiList*, uiHeadTail*, float pull) { return pull; };

const uiHeadTail::PullCurve uiHeadTail::Resist = [](uiList* list, uiHeadTail* h, float pull) {
  const float P = h->PullLengthIn(list);
  const float S = h->size > 0 ? h->size : P / 3;
  // P can be 0 when no pull length is set and the viewport has no length; the curve is then
  // skipped.
  return P > 0 ? uiEasing::CubicOut(pull, 0, S, P) : 0.0f;
};

uiHeadTail::uiHeadTail()
    : restAction(AutoClose), releaseAction(SnapBack), wheelAction(SnapBack), pullCurve(Resist) {}

uiHeadTail::~uiHeadTail() = default;

bool uiHeadTail::IsHeadOf(const uiList* list) const { return list->head.get() == this; }

float uiHeadTail::PullLengthIn(const uiList* list) const {
  return pullLength > 0 ? pullLength : list->ViewportLength();
}

float uiHeadTail::SizeIn(const uiList* list) const { return size > 0 ? size : list->ViewportLength(); }

float uiHeadTail::PullOf(const uiList* list) const {
  if (IsHeadOf(list)) return list->Offset() < 0 ? -list->Offset() : 0;
  // At offset 530 with MaxOffset 500 the tail's pull is 30; inside the list it is 0, never
  // negative.
  const float beyond = list->Offset() - list->MaxOffset();
  return beyond > 0 ? beyond : 0;
}

bool uiHeadTail::IsPulledOut(const uiList* list) const {
  // Tests the displayed offset, whereas PullOf measures Offset, so the two can differ.
  return IsHeadOf(list) ? list->DisplayOffset() < 0 : list->DisplayOffset() > list->MaxOffset();
}

}  // namespace Vantir
