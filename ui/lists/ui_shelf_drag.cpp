// Reordering a shelf by drag: lifting a block on a long press, the drag view that carries it (its
// layout, its tinted drawing and its drag along or across the shelf), and the drop.
#include <algorithm>
#include <cmath>

#include "render/canvas/canvas.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

constexpr float kAxisDecisionMm = 1.0f;
constexpr float kDropOutMarginMm = 10.0f;
constexpr float kMaxAcrossFraction = 0.75f;
constexpr Color kReturnTint{0, 255, 0, 48};
constexpr Color kDropOutTint{255, 0, 0, 48};

// The kind check makes the cast valid; callers leave the position alone on null. Place 0 serves
// the horizontal position and 2 the vertical one.
PointAnchor* PointAnchorAt(uiView* v, int32_t place) {
  LayoutAnchor* a = v->Anchor(place);
  return a && a->kind == LayoutAnchor::kPoint ? static_cast<PointAnchor*>(a) : nullptr;
}

}  // namespace

// ---- lifting ----

void uiShelf::StartDrag(uiBlock* block) {
  uiWindow* w = GetWindow();
  // Only one drag runs at a time, and the drag view must be in the shelf's own window, because
  // that window is asked below to drag it.
  if (!w || block->shelf_ != this || !dragView_ || !dragView_->GetPack() || dragView_->GetWindow() != w ||
      nullBlock_->inModel || draggedBlock_ || model_->IndexOf(block) < 0) {
    return;
  }
  uiPack& pack = block->Pack();
  // Copied before the model changes and Reload runs, since the drag view must start exactly where
  // the block was pressed.
  RectF rect = pack.Root()->Frame();
  rect.Offset(pack.offset.x, pack.offset.y);  // window coordinates
  const int32_t index = model_->IndexOf(block);
  // From here until EndDrag no model holds the block; draggedBlock_ keeps track of it while the
  // placeholder fills its slot.
  model_->Remove(block);
  nullBlock_->width = rect.Width();
  nullBlock_->height = rect.Height();
  model_->Insert(index, nullBlock_);
  nullBlock_->inModel = true;
  dragAxis_ = kUndecided;
  nullIndex_ = index;
  droppedOut_ = false;
  savedOffset_ = 0;
  draggedBlock_ = block;
  Reload();
  // The block has left the model, so its pack is tied to the window directly; EndDrag undoes this.
  pack.SetWindow(w);

  PlaceDragViewOver(rect);
  w->EndGesture(nullptr);
  w->StartDragOn(dragView_);
  w->Invalidate();
}

void uiShelf::PlaceDragViewOver(const RectF& windowRect) {
  uiPack* host = dragView_->GetPack();
  const RectF& root = host->Root()->Frame();
  if (PointAnchor* x = PointAnchorAt(dragView_, 0)) {
    // Window coordinates become coordinates in the host's root: a left edge at 500, with the host
    // offset by 100 and its root at 20, gives 380.
    x->offset = LayoutLength::Px(windowRect.left - host->offset.x - root.left);
  }
  if (PointAnchor* y = PointAnchorAt(dragView_, 2)) {
    y->offset = LayoutLength::Px(windowRect.top - host->offset.y - root.top);
  }
  dragView_->SetFixedSize(windowRect.Width(), windowRect.Height());
  host->SetVisibility(dragView_->Id(), uiView::kShown);
  host->BringToFront(dragView_->Id());
  // Layout comes last, so that it works from the new anchors, size and visibility.
  host->Layout();
}

// ---- the drag view ----

void uiShelf::OnDragViewLayout() {
  if (!draggedBlock_ || !dragView_->GetPack()) return;
  const RectF& f = dragView_->Frame();
  const PointF host = dragView_->GetPack()->offset;
  uiPack& pack = draggedBlock_->Pack();
  // The block's own pack is placed in window coordinates at the drag view's frame, so the real
  // block moves with the view and no copy of its content is made.
  pack.offset = PointF{host.x + f.left, host.y + f.top};
  pack.Root()->SetFrame(RectF{0, 0, f.Width(), f.Height()});
  pack.Layout();
}

void uiShelf::OnDragViewDraw(Canvas* canvas) {
  if (!draggedBlock_ || !dragView_->GetPack()) return;
  const PointF host = dragView_->GetPack()->offset;
  canvas->Save();
  // The pack offset already includes the host's, so the host's is taken off here. With the host at
  // 100 and the view at 380, the pack sits at 480 and is drawn at 380, under the tint.
  canvas->Translate(-host.x, -host.y);
  draggedBlock_->Pack().Draw(canvas);
  canvas->Restore();
  canvas->SetFillColor(WouldReturn() ? kReturnTint : kDropOutTint);
  canvas->DrawRect(dragView_->Frame(), Canvas::DrawMode::kFill);
}

bool uiShelf::DecideAxis(float dx, float dy) {
  // At 0.25 mm per pixel the threshold is 4 pixels.
  const float threshold = kAxisDecisionMm / ViewUnitScale(this);
  const int32_t along = IsVertical() ? kDragVertical : kDragHorizontal;
  const int32_t across = IsVertical() ? kDragHorizontal : kDragVertical;
  switch (draggedBlock_->DragAxes()) {
    case uiView::kAxesBoth: {
      if (std::max(std::fabs(dx), std::fabs(dy)) < threshold) return false;
      const float alongMove = IsVertical() ? std::fabs(dy) : std::fabs(dx);
      const float acrossMove = IsVertical() ? std::fabs(dx) : std::fabs(dy);
      // A tie goes along the shelf. On a vertical shelf, 5 pixels sideways and 3 down choose
      // across; 5 and 5 choose along.
      dragAxis_ = acrossMove > alongMove ? across : along;
      return true;
    }
    case uiView::kAxisVertical:
      // A block limited to one axis ignores movement on the other, however large, until its own
      // axis passes the threshold.
      if (std::fabs(dy) < threshold) return false;
      dragAxis_ = kDragVertical;
      return true;
    case uiView::kAxisHorizontal:
      if (std::fabs(dx) < threshold) return false;
      dragAxis_ = kDragHorizontal;
      return true;
    default:
      return false;
  }
}

void uiShelf::OnDragViewDrag(uint32_t, const uiDragData& drag) {
  if (!draggedBlock_ || !dragView_->GetPack()) return;
  float dx = drag.current.x - drag.previous.x;
  float dy = drag.current.y - drag.previous.y;
  if (dragAxis_ == kUndecided) {
    // Until the axis is known the view stays put; the deciding step moves it by all so far.
    dx = drag.current.x - drag.start.x;
    dy = drag.current.y - drag.start.y;
    if (!DecideAxis(dx, dy)) return;
  }
  MoveDragView(dragAxis_ == kDragHorizontal ? dx : dy);
  uiPack* host = dragView_->GetPack();
  // Brings the drag view's frame up to date before the branches below read it; the second Layout
  // applies any anchor correction made by DragAcross.
  host->Layout();
  const int32_t along = IsVertical() ? kDragVertical : kDragHorizontal;
  if (dragAxis_ == along) {
    ReorderPlaceholder();
  } else {
    DragAcross();
  }
  host->Layout();
  if (uiWindow* w = host->Window()) w->Invalidate();
}

void uiShelf::MoveDragView(float delta) {
  // The anchor holds pixels, as set by PlaceDragViewOver, so the drag distance can be added
  // directly.
  if (PointAnchor* a = PointAnchorAt(dragView_, dragAxis_ == kDragHorizontal ? 0 : 2)) a->offset.value += delta;
}

void uiShelf::ReorderPlaceholder() {
  if (!nullBlock_->inModel) return;
  const PointF host = dragView_->GetPack()->offset;
  const RectF& f = dragView_->Frame();
  const float dragCentre = IsVertical() ? (f.top + f.bottom) / 2 + host.y : (f.left + f.right) / 2 + host.x;
  // Counts from the first visible item, adding each visible pack whose centre lies before the
  // dragged one, the placeholder included.
  int32_t insertAt = static_cast<int32_t>(CurrentIndex());
  for (uiPack* p : VisiblePacks()) {
    const RectF& r = p->Root()->Frame();
    const float centre = IsVertical() ? p->offset.y + (r.top + r.bottom) / 2 : p->offset.x + (r.left + r.right) / 2;
    if (centre < dragCentre) ++insertAt;
  }
  int32_t target = nullIndex_;
  // Removing the placeholder moves later items down by one. With the placeholder at 1 in four
  // items and three centres passed, insertAt is 3 and the target 2; with two passed it is 2 and
  // the target 1, so nothing changes.
  if (nullIndex_ < insertAt) target = insertAt - 1;
  if (nullIndex_ > insertAt) target = insertAt;
  if (target == nullIndex_) return;
  model_->Remove(nullBlock_);
  model_->Insert(target, nullBlock_);
  nullIndex_ = target;
  Reload();
}

void uiShelf::DragAcross() {
  // From now on WouldReturn depends only on whether the placeholder is in the model.
  droppedOut_ = true;
  const PointF holder = GetPack()->offset;
  const RectF& shelf = Frame();
  const float nearEdge = IsVertical() ? shelf.left + holder.x : shelf.top + holder.y;
  const float extent = IsVertical() ? shelf.Width() : shelf.Height();
  const PointF host = dragView_->GetPack()->offset;
  const RectF& f = dragView_->Frame();
  const float viewEdge = IsVertical() ? f.left + host.x : f.top + host.y;
  // The view may stray at most three quarters of the shelf's extent either way: with the edge at
  // 100 and an extent of 400, from -200 to 400.
  const float bounded = std::clamp(viewEdge, nearEdge - kMaxAcrossFraction * extent, nearEdge + kMaxAcrossFraction * extent);
  if (bounded != viewEdge) {
    if (PointAnchor* a = PointAnchorAt(dragView_, IsVertical() ? 0 : 2)) a->offset.value += bounded - viewEdge;
  }
  const float margin = kDropOutMarginMm / ViewUnitScale(this);
  // Tests the bounded position because the frame still holds the old one until the next Layout. At
  // 0.25 mm per pixel the margin is 40 pixels, so an edge at 100 accepts 60 to 140.
  const bool in = bounded >= nearEdge - margin && bounded <= nearEdge + margin;
  if (in && !nullBlock_->inModel) {
    // nullIndex_ is kept while the placeholder is out, so it returns to the same slot, and the
    // scroll offset saved on leaving is restored after the reload.
    model_->Insert(nullIndex_, nullBlock_);
    nullBlock_->inModel = true;
    Reload();
    SetScrollOffset(savedOffset_, false);
  } else if (!in && nullBlock_->inModel) {
    savedOffset_ = DisplayOffset();
    model_->Remove(nullBlock_);
    nullBlock_->inModel = false;
    Reload();
  }
}

// ---- dropping ----

void uiShelf::EndDrag() {
  if (dragView_ && dragView_->visibility == uiView::kShown) {
    if (uiPack* host = dragView_->GetPack()) {
      host->SetVisibility(dragView_->Id(), uiView::kCollapsed);
    } else {
      dragView_->visibility = uiView::kCollapsed;
    }
  }
  uiBlock* block = draggedBlock_;
  // With no block lifted there is nothing more to do, so the tick, the destructor and
  // EnableDragReorder can all call this freely.
  if (!block) return;
  uiWindow* w = GetWindow();
  // Without a handler to take it, a block dropped out goes back: a block must never be left owned
  // by nobody.
  const bool putBack = nullBlock_->inModel || !onDroppedOut;
  // The lifted pack leaves the window: back in the shelf the list adopts it again, out of it it
  // belongs to the handler.
  uiPack& pack = block->Pack();
  if (uiWindow* pw = pack.Window(); pw && (pw == w || !w)) {
    // The window must drop its references to the root and every registered view while the pack is
    // still attached, since the handler may delete the block.
    pw->ForgetView(pack.Root());
    for (const auto& [id, view] : pack.Registry()) pw->ForgetView(view);
    pack.SetWindow(nullptr);
  }
  if (putBack) {
    // The placeholder goes first, so that nullIndex_ is the slot for the block itself.
    if (nullBlock_->inModel) model_->Remove(nullBlock_);
    nullBlock_->inModel = false;
    model_->Insert(std::max(0, nullIndex_), block);
    Reload();
  }
  // The drag state is cleared before the callbacks, so a handler that queries the shelf or changes
  // it sees no drag in progress.
  dragAxis_ = kUndecided;
  nullIndex_ = -1;
  droppedOut_ = false;
  savedOffset_ = 0;
  draggedBlock_ = nullptr;
  if (putBack) {
    if (onMoved) onMoved(block);
  } else {
    // The handler is known to be set here, because an empty one would have made putBack true.
    onDroppedOut(block);
  }
  if (w) {
    w->Layout();
    w->Invalidate();
  }
}

}  // namespace Vantir
