// uiList on the screen: drawing the item packs and the scroll indicator, hit testing into the
// items, and the input queries that decide whether the list takes the wheel and drags.
#include <algorithm>

#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/lists/ui_list.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

constexpr int64_t kScrollBarLingerMs = 500;
constexpr float kMinThumbMm = 3.0f;

}  // namespace

// ---- input queries ----

bool uiList::HitsChildren(float x, float y) const { return IsLive(x, y) && !IsScrollAnimating(); }

uiView* uiList::ViewAt(float x, float y, const uiViewPredicate& predicate) {
  // The list's own rectangle is tested first, so the parts of item packs that stick out of the
  // viewport cannot be hit.
  if (!Frame().Contains(x, y) || !IsLive(x, y)) return nullptr;
  // Item packs sit at window positions; (x, y) is in the coordinates of the list's pack.
  const PointF holder = GetPack()->offset;
  const float wx = x + holder.x, wy = y + holder.y;
  for (uiPack* pack : visible_) {
    if (uiView* found = pack->ViewAt(wx, wy, predicate)) return found;
  }
  if (extra_) {
    if (uiView* found = extra_->ViewAt(wx, wy, predicate)) return found;
  }
  // The list itself is the last candidate, after the views in its items and in the extra pack.
  return predicate(this) ? this : nullptr;
}

bool uiList::HandlesWheel(float x, float y) const {
  // Clearing onWheel is enough to make the list decline the wheel.
  return IsLive(x, y) && bool(onWheel) && HasScrollableContent();
}

int32_t uiList::DragAxes(float x, float y) const {
  if (!IsLive(x, y) || !onDrag || !HasScrollableContent()) return kAxesNone;
  // Offers just the scrolling axis, leaving drags across it to other views.
  return IsVertical() ? kAxisVertical : kAxisHorizontal;
}

bool uiList::ShowsScrollBar() const {
  const uiWindow* w = GetWindow();
  if (scrollBarColor == Color{} || scrollBarWidth.value <= 0 || !w) return false;
  // Content that fits still gets an indicator when there is a head or tail, because such a list
  // can be pulled.
  if (content_ <= ViewportLength() && !head && !tail) return false;
  // Keeps the indicator up while a drag is held still, when the linger times below would run out.
  if (w->PointerView() == this && w->PointerStateValue() == uiWindow::kDragged) return true;
  if (IsScrollAnimating()) return true;
  const int64_t now = w->NowMs();
  // An interaction at 10000 ms keeps the indicator until 10499 ms.
  return now - tweenTime_ < kScrollBarLingerMs || now - lastInteractionTime_ < kScrollBarLingerMs;
}

// ---- drawing ----

void uiList::DrawList(Canvas* canvas) {
  const RectF& f = Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  if (onDrawBelow) onDrawBelow(this, canvas);
  if (!visible_.empty() || extra_) {
    const PointF holder = GetPack() ? GetPack()->offset : PointF{};
    canvas->Save();
    // The canvas is in the coordinates of the list's pack but item packs sit at window positions,
    // so the holder's offset is taken out again.
    canvas->Translate(-holder.x, -holder.y);
    // Drawn before the items, which therefore cover it wherever the two overlap.
    if (extra_) extra_->Draw(canvas);
    for (uiPack* pack : visible_) pack->Draw(canvas);
    canvas->Restore();
  }
  if (ShowsScrollBar()) DrawScrollBar(canvas);
  if (onDrawAbove) onDrawAbove(this, canvas);
}

bool uiList::ThumbSpan(float* from, float* to) const {
  const float L = ViewportLength();
  const float d = displayOffset_;
  const float m = MaxOffset();
  if (L <= 0) return false;
  // The thumb as fractions of the track; inside a pull the track grows by the pull.
  float start = 0, end = 0;
  if (IsLooping() && extra_ && d < 0) {
    // In a ring the thumb shrinks against the track's edge as the wrapped page comes in: with L =
    // 100, a content length of 300 and d = -40 it covers 0 to 0.2.
    end = (L + d) / content_;
  } else if (IsLooping() && extra_ && d > m) {
    start = 1 - (L - (d - m)) / content_;
    end = 1;
  } else if (d < 0) {
    // With L = 100, a content length of 400 and a pull of 100 the thumb covers 100/500, so it
    // shrinks from 0.25 to 0.2 of the track.
    end = L / (std::max(L, content_) - d);
  } else if (d > m) {
    start = 1 - L / (std::max(L, content_) + d - m);
    end = 1;
  } else if (content_ > 0) {
    // With L = 100, a content length of 400 and d = 200 the thumb runs from 0.5 to 0.75.
    start = d / content_;
    end = L / content_ + start;
  }
  *from = start * L;
  *to = end * L;
  if (!(*to > *from)) return false;
  // Dividing millimetres by millimetres per pixel gives pixels. The cap at L keeps the minimum
  // from exceeding a very short track.
  const float minThumb = std::min(L, kMinThumbMm / ViewUnitScale(this));
  if (*to - *from < minThumb) {
    *to = *from + minThumb;
    // A thumb from 95 to 98 on a track of 100 with a minimum of 12 would end at 107, so it becomes
    // 88 to 100.
    if (*to > L) {
      *to = L;
      *from = L - minThumb;
    }
    if (*from < 0) {
      *from = 0;
      *to = minThumb;
    }
  }
  return true;
}

void uiList::DrawScrollBar(Canvas* canvas) {
  float from = 0, to = 0;
  if (!ThumbSpan(&from, &to)) return;
  const float mmPerPixel = ViewUnitScale(this);
  const float width = scrollBarWidth.ToPixels(mmPerPixel);
  const float half = width / 2;
  // The line is drawn along its centre, so half the width is added to leave the full margin beside
  // its edge.
  const float inset = scrollBarMargin.ToPixels(mmPerPixel) + half;
  const RectF& f = Frame();
  const float trackStart = IsVertical() ? f.top : f.left;
  const float trackEnd = IsVertical() ? f.bottom : f.right;
  float a = trackStart + from, b = trackStart + to;
  // Both ends (round caps included) stay inside the rectangle.
  if (a < trackStart + half) {
    // Moves the far end by the same amount, which keeps the thumb's length.
    b += trackStart + half - a;
    a = trackStart + half;
  }
  if (b > trackEnd - half) {
    // With a half width of 3 on a track from 0 to 100, a thumb from 88 to 100 moves to 85 to 97
    // and its cap ends at 100. When there is no room to move, the thumb is shortened.
    a = std::max(trackStart + half, a - (b - (trackEnd - half)));
    b = trackEnd - half;
  }
  canvas->Save();
  canvas->SetStrokeColor(scrollBarColor);
  canvas->SetStrokeWidth(width);
  canvas->SetLineCap(Canvas::kCapRound);
  if (IsVertical()) {
    const float x = f.right - inset;
    canvas->DrawLine(x, a, x, b);
  } else {
    const float y = f.bottom - inset;
    canvas->DrawLine(a, y, b, y);
  }
  canvas->Restore();
}

}  // namespace Vantir
