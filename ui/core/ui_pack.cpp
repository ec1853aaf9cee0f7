// uiPack: the registry of a tree of views, removal, visibility, drawing, hit testing and ticks.
#include "ui/core/ui_pack.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "render/canvas/canvas.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {
// Random draws before the free ids are searched in order: a nearly full pack still finds its
// last free ids, and a full one fails at once instead of drawing for ever.
constexpr int kRandomIdAttempts = 64;
}  // namespace

// Keeps a tree of views beside a map from id to view, and walks the tree from the root group to
// draw and tick it. AddView joins a view to the tree; one that is refused and has no owner waits
// in refused_ until the destructor deletes it. Removal runs detach handlers, then ends gestures
// and unlinks, and deletes last. Drawing and hit testing apply the pack's offset once at the top,
// so all frames inside share one coordinate space.
uiPack::uiPack() : root_(0), idSource_(std::random_device{}()) {
  root_.pack_ = this;
  root_.SetFrame(RectF{0, 0, 800, 600});
}

uiPack::~uiPack() {
  RemoveView(0, true);
  for (uiView* v : refused_) delete v;
}

bool uiPack::AddView(uiView* view) {
  if (root_.AddChild(view)) return true;
  if (!view) return false;
  char what[32] = "a view", where[32] = "the window";
  if (view->Id() != INT_MAX) std::snprintf(what, sizeof what, "view %d", view->Id());
  if (owner) std::snprintf(where, sizeof where, "view %d", owner->Id());
  std::fprintf(stderr, "corvane: %s cannot be attached to %s (an id is taken or none is free); it is left out\n", what,
               where);
  KeepRefused(view);
  return false;
}

void uiPack::KeepRefused(uiView* view) {
  // A view attached elsewhere belongs to its pack, not to this one.
  if (view->parent_ || view->pack_) return;
  std::vector<uiView*> descendants;
  view->CollectDescendants(descendants);
  for (uiView* d : descendants) {
    // A descendant that has a pack is skipped, since listing it here as well would delete it
    // twice.
    if (!d->pack_) refused_.push_back(d);
  }
  refused_.push_back(view);
}

float uiPack::UnitScale() const { return window_ ? window_->GetUnitScale() : kDefaultUnitScale; }

bool uiPack::TakeDirtyFlag() { return window_ ? window_->TakeDirty() : false; }

uiView* uiPack::FindView(int32_t id) const {
  if (id == 0) return const_cast<uiGroup*>(&root_);
  auto it = registry_.find(id);
  return it == registry_.end() ? nullptr : it->second;
}

int32_t uiPack::DrawFreeId() {
  constexpr int32_t kDrawnIdCount = kMaxDrawnId - kFirstDrawnId + 1;
  std::uniform_int_distribution<int32_t> dist(kFirstDrawnId, kMaxDrawnId);
  for (int i = 0; i < kRandomIdAttempts; ++i) {
    const int32_t id = dist(idSource_);
    if (!registry_.count(id)) return id;
  }
  const int32_t start = dist(idSource_) - kFirstDrawnId;
  for (int32_t k = 0; k < kDrawnIdCount; ++k) {
    // Walks the whole range once from a random start, wrapping at the end. The range holds 49152
    // ids, so a start of 49150 tries 65534, 65535 and then 16384.
    const int32_t id = kFirstDrawnId + (start + k) % kDrawnIdCount;
    if (!registry_.count(id)) return id;
  }
  return 0;
}

void uiPack::EndGestureOf(uiView* view) {
  if (window_) window_->ForgetView(view);
}

bool uiPack::RemoveView(int32_t id, bool deleteViews) {
  if (id == 0) {
    std::vector<uiView*> all;
    all.reserve(registry_.size());
    for (auto& [key, v] : registry_) all.push_back(v);
    // Every detach handler runs before anything is unlinked, so it still sees the full tree. The
    // list holds plain pointers: a handler must not delete views of this pack.
    for (uiView* v : all) {
      if (v->onDetach) v->onDetach(v);
    }
    for (uiView* v : all) {
      EndGestureOf(v);
      v->pack_ = nullptr;
    }
    // The root group goes with a form's or block's pack: the window forgets it too.
    EndGestureOf(&root_);
    // Only the root's direct children lose their parent. Links further down stay, so without
    // deletion each subtree remains whole for the caller.
    for (uiView* child : root_.children_) child->parent_ = nullptr;
    root_.children_.clear();
    registry_.clear();
    if (deleteViews) {
      for (uiView* v : all) delete v;
    }
    return true;
  }
  uiView* view = FindView(id);
  if (!view) return false;
  std::vector<uiView*> descendants;
  view->CollectDescendants(descendants);
  if (view->onDetach) view->onDetach(view);
  for (uiView* d : descendants) {
    if (d->onDetach) d->onDetach(d);
  }
  EndGestureOf(view);
  if (uiGroup* parent = view->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
  }
  view->parent_ = nullptr;
  view->pack_ = nullptr;
  for (uiView* d : descendants) {
    EndGestureOf(d);
    d->pack_ = nullptr;
    registry_.erase(d->id_);
  }
  registry_.erase(id);
  if (deleteViews) {
    for (uiView* d : descendants) delete d;
    delete view;
  }
  return true;
}

bool uiPack::SetVisibility(int32_t id, int32_t value) {
  uiView* view = id == 0 ? nullptr : FindView(id);
  if (!view) return false;
  view->visibility = value;
  std::vector<uiView*> descendants;
  view->CollectDescendants(descendants);
  // Overwrites what each descendant had: hiding a group and showing it again also shows a child
  // that was hidden on its own before.
  for (uiView* d : descendants) d->visibility = value;
  return true;
}

bool uiPack::BringToFront(int32_t id) {
  uiView* view = id == 0 ? nullptr : FindView(id);
  if (!view || !view->parent_) return false;
  auto& siblings = view->parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
  siblings.push_back(view);
  return true;
}

void uiPack::Draw(Canvas* canvas) {
  canvas->Save();
  canvas->Translate(offset.x, offset.y);
  DrawView(canvas, &root_);
  canvas->Restore();
}

void uiPack::DrawView(Canvas* canvas, uiView* view) {
  canvas->Save();
  if (canvas->HasTarget()) canvas->PushClipRect(view->Frame());
  // Visibility gates only the view's own handler. Children are visited regardless and decide by
  // their own value.
  if (view->visibility == uiView::kShown && view->onDraw) view->onDraw(view, canvas);
  const int32_t n = view->ChildCount();
  for (int32_t i = 0; i < n; ++i) DrawView(canvas, view->ChildAt(i));
  canvas->Restore();
}

uiView* uiPack::ViewAt(float x, float y, const uiViewPredicate& predicate) {
  return root_.ViewAt(x - offset.x, y - offset.y, predicate);
}

void uiPack::TickViews(uiView* view) {
  if (!view) return;
  if (view->WantsTick()) {
    if (view->tickInterval <= 0) {
      // The handler must leave its own view alive, as the view's fields are read again after it
      // returns.
      view->onTick(view);
      if (window_) window_->NoteEveryTickView();
    } else if (window_) {
      if (window_->NowMs() - view->lastTickTime >= view->tickInterval) {
        view->onTick(view);
        view->lastTickTime = window_->NowMs();
      }
      // With an interval of 100 ms, a last tick at 1000 and the time now 1040, the next tick is
      // asked for in 60 ms. A tick that runs late at 1130 restarts the count from there, so missed
      // ticks are not made up.
      const int64_t leftMs = view->lastTickTime + view->tickInterval - window_->NowMs();
      window_->RequestTickAt(window_->NowNs() + std::max<int64_t>(0, leftMs) * 1000000);
    }
  }
  if (view->enabled && view->visibility != uiView::kCollapsed) view->TickContent();
  // A tick handler may add or remove children: walk by index and re-read the count.
  for (int32_t i = 0; i < view->ChildCount(); ++i) TickViews(view->ChildAt(i));
}

}  // namespace Vantir
