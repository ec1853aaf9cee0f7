// uiView and uiGroup: handler queries, anchors, visibility, hit testing and attaching children.
#include "ui/core/ui_view.h"

#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {

// A view handles an input when the matching handler is set and the view is live: enabled, shown,
// with a frame of some size and in a pack that has a window. Show and Hide go through the pack by
// id, lay it out again and then invalidate the window. Hit testing walks a group's children from
// last to first, so their order decides who gets the input. AddChild checks the view and its whole
// subtree before it links anything, then registers them all, and calls the attach handlers last.
uiView::uiView() = default;
uiView::uiView(int32_t id) : id_(id) {}
uiView::~uiView() = default;

// Looks at this view's own state and not at its holders. A hidden group still keeps its children
// out of hit tests, because uiGroup::ViewAt gives up on a group that is not live.
bool uiView::IsLive(float, float) const {
  return enabled && visibility == kShown && frame_.Width() > 0 && frame_.Height() > 0 && pack_ &&
         pack_->Window();
}

void uiView::CollectDescendants(std::vector<uiView*>&) const {}

uiView* uiView::ViewAt(float, float, const uiViewPredicate&) { return nullptr; }

bool uiView::HandlesDown(float, float) const { return LiveWith(bool(onDown)); }
bool uiView::HandlesUp(float, float) const { return LiveWith(bool(onUp)); }
bool uiView::HandlesMove(float, float) const { return LiveWith(bool(onMove)); }
bool uiView::HandlesWheel(float, float) const { return LiveWith(bool(onWheel)); }
bool uiView::HandlesRightDown(float, float) const { return LiveWith(bool(onRightDown)); }
bool uiView::HandlesRightUp(float, float) const { return LiveWith(bool(onRightUp)); }
bool uiView::HandlesClick(float, float) const { return LiveWith(bool(onClick)); }
bool uiView::HandlesDoubleClick(float, float) const { return LiveWith(bool(onDoubleClick)); }
bool uiView::HandlesLongPress(float, float) const { return LiveWith(bool(onLongPress)); }
bool uiView::HandlesTwoFingerTap(float, float) const { return LiveWith(bool(onTwoFingerTap)); }
bool uiView::HandlesTouch(float, float) const { return LiveWith(bool(onTouch)); }
int32_t uiView::DragAxes(float, float) const { return LiveWith(bool(onDrag)) ? kAxesBoth : kAxesNone; }
int32_t uiView::PinchAxes(float, float) const { return LiveWith(bool(onPinch)) ? kPinchBoth : kPinchNone; }

// Less strict than IsLive: a hidden view, or one with an empty frame, goes on ticking, and
// collapsing it stops the tick.
bool uiView::WantsTick() const {
  return enabled && visibility != kCollapsed && pack_ && pack_->Window() && bool(onTick);
}

uiWindow* uiView::GetWindow() const { return pack_ ? pack_->Window() : nullptr; }

const uiView* ViewHolder(const uiView* v) {
  if (const uiGroup* parent = v->GetParent()) return parent;
  const uiPack* pack = v->GetPack();
  return pack && pack->Root() == v ? pack->owner : nullptr;
}

bool IsShownInWindow(const uiView* v) {
  const uiWindow* window = v ? v->GetWindow() : nullptr;
  if (!window) return false;
  for (const uiView* h = v; h; h = ViewHolder(h)) {
    // Comparing windows at each step ends the walk as soon as a holder sits outside the window
    // that v reported.
    if (h->visibility != uiView::kShown || h->GetWindow() != window) return false;
    if (h == window->Root()) return true;
  }
  return false;
}

uiView* uiView::SetAnchor(int32_t place, const LayoutAnchor& a) {
  // The view keeps its own clone, so callers may pass a temporary, as SetFixedSize does. A place
  // outside 0 to 3 is ignored.
  if (place >= 0 && place < 4) anchors_[place] = a.Clone();
  return this;
}

LayoutAnchor* uiView::Anchor(int32_t place) const {
  return place >= 0 && place < 4 ? anchors_[place].get() : nullptr;
}

uiView* uiView::SetXAnchor1(const PointAnchor& a) { return SetAnchor(0, a); }
uiView* uiView::SetXAnchor2(const PointAnchor& a) { return SetAnchor(1, a); }
// The second point, the size and the span of an axis share one place, so whichever is set last
// replaces the others.
uiView* uiView::SetXSize(const SizeAnchor& a) { return SetAnchor(1, a); }
uiView* uiView::SetXSpan(const SpanAnchor& a) { return SetAnchor(1, a); }
uiView* uiView::SetYAnchor1(const PointAnchor& a) { return SetAnchor(2, a); }
uiView* uiView::SetYAnchor2(const PointAnchor& a) { return SetAnchor(3, a); }
uiView* uiView::SetYSize(const SizeAnchor& a) { return SetAnchor(3, a); }
uiView* uiView::SetYSpan(const SpanAnchor& a) { return SetAnchor(3, a); }

uiView* uiView::SetFixedSize(float width, float height) {
  SetXSize(SizeAnchor(LayoutLength::Px(width)));
  return SetYSize(SizeAnchor(LayoutLength::Px(height)));
}

void uiView::Show(bool bringToFront) {
  if (!pack_) return;
  uiPack* pack = pack_;
  pack->SetVisibility(id_, kShown);
  if (bringToFront) pack->BringToFront(id_);
  pack->Layout();
  if (pack->Window()) pack->Window()->Invalidate();
}

void uiView::Hide(bool collapse) {
  if (!pack_) return;
  uiPack* pack = pack_;
  pack->SetVisibility(id_, collapse ? kCollapsed : kHidden);
  pack->Layout();
  if (pack->Window()) pack->Window()->Invalidate();
}

int32_t uiView::GetPointerState() const {
  const uiWindow* w = GetWindow();
  return w && w->PointerView() == this ? w->PointerStateValue() : 0;
}

void uiView::CaptureAllInput() {
  // Only empty handlers are filled, so those already set keep working. A filled handler tests
  // true, which makes the Handles queries accept input while the view is live.
  if (!onDown) onDown = uiNoOpHandler<float, float>;
  if (!onUp) onUp = uiNoOpHandler<float, float>;
  if (!onMove) onMove = uiNoOpHandler<float, float>;
  if (!onWheel) onWheel = uiNoOpHandler<float, float, int16_t>;
  if (!onRightDown) onRightDown = uiNoOpHandler<float, float>;
  if (!onRightUp) onRightUp = uiNoOpHandler<float, float>;
  if (!onClick) onClick = uiNoOpHandler<float, float>;
  if (!onDoubleClick) onDoubleClick = uiNoOpHandler<float, float>;
  if (!onLongPress) onLongPress = uiNoOpHandler<float, float>;
  if (!onTwoFingerTap) onTwoFingerTap = uiNoOpHandler<const uiPoint*>;
  if (!onDrag) onDrag = uiNoOpHandler<uint32_t, const uiDragData&>;
  if (!onPinch) onPinch = uiNoOpHandler<uint32_t, const uiPinchData&>;
  if (!onTouch) onTouch = uiNoOpHandler<uint32_t, const TouchPoints&, const TouchPoints&>;
}

// ---- uiGroup ----

uiView* uiGroup::ChildAt(int32_t index) const {
  return index >= 0 && index < ChildCount() ? children_[index] : nullptr;
}

void uiGroup::CollectDescendants(std::vector<uiView*>& out) const {
  for (uiView* child : children_) {
    out.push_back(child);
    child->CollectDescendants(out);
  }
}

uiView* uiGroup::ViewAt(float x, float y, const uiViewPredicate& predicate) {
  if (!Frame().Contains(x, y) || !IsLive(x, y)) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    uiView* child = *it;
    // A live group is searched inside; if nothing in it or the group itself is accepted, the loop
    // goes on to the sibling beneath.
    if (child->HitsChildren(x, y)) {
      if (uiView* found = child->ViewAt(x, y, predicate)) return found;
    } else if (predicate(child) && child->Frame().Contains(x, y) && child->IsLive(x, y)) {
      return child;
    }
  }
  return predicate(this) ? this : nullptr;
}

bool uiGroup::AddChild(uiView* view) {
  uiPack* pack = GetPack();
  if (!view || !pack || view->parent_ || view->pack_) return false;
  int32_t id = view->id_;
  // INT_MAX is the id of a view built without one and asks the pack to draw a free id. An explicit
  // id must be non-zero and not yet used in the pack.
  if (id == INT_MAX) {
    id = pack->DrawFreeId();
    if (id == 0) return false;
  } else if (pack->FindView(id) || id == 0) {
    return false;
  }
  std::vector<uiView*> descendants;
  view->CollectDescendants(descendants);
  // Starting the set with the view's own id also catches a clash inside the subtree: a child with
  // id 7 under a view given id 7 is refused.
  LayoutIdSet seen{id};
  for (uiView* d : descendants) {
    if (d->pack_ || d->id_ == 0 || pack->FindView(d->id_) || !seen.insert(d->id_).second) return false;
  }
  view->id_ = id;
  // The toast stays last so that it is drawn over its siblings: adding b to [a, toast] gives [a,
  // b, toast].
  if (!children_.empty() && children_.back()->Id() == kToastId) {
    children_.insert(children_.end() - 1, view);
  } else {
    children_.push_back(view);
  }
  view->parent_ = this;
  pack->registry_[id] = view;
  view->pack_ = pack;
  for (uiView* d : descendants) {
    pack->registry_[d->id_] = d;
    d->pack_ = pack;
  }
  // Attach handlers run once the whole subtree is registered, so a handler can already find the
  // other views by id.
  if (view->onAttach) view->onAttach(view);
  for (uiView* d : descendants) {
    if (d->onAttach) d->onAttach(d);
  }
  return true;
}

}  // namespace Vantir
