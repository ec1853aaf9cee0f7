// The anchor layout: uiPack::Layout resolves the anchors of every view of a pack in repeated passes
// (a view is placed once the views it refers to are placed), groups in slice mode divide their
// rectangle among their children, and views that are clamped are kept inside the pack's root.
// Also the lengths, FillPackRoot and uiView::MakeDraggableAt.
#include <cmath>
#include <unordered_map>

#include "ui/core/json_members.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {

// 10 mm at 0.2 mm per pixel gives 50 pixels. A scale of zero or less is replaced by the default,
// which prevents a division by zero.
float LayoutLength::ToPixels(float mmPerPixel) const {
  if (unit != kMillimetres) return value;
  return value / (mmPerPixel > 0 ? mmPerPixel : kDefaultUnitScale);
}

void FillPackRoot(uiView* view) {
  if (!view) return;
  view->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  view->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  view->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  view->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
}

namespace {

constexpr float kClampMarginMm = 10.0f;

// One run of uiPack::Layout.
class LayoutRun {
 public:
  explicit LayoutRun(uiPack& pack) : pack_(pack), mmPerPixel_(pack.UnitScale()) {}

  // Returns 0 on success, else the id of a view that could not be laid out. Passes repeat because
  // a view may refer to one that comes later: the first pass places that one, the next the view
  // itself. The root's frame is taken as it stands.
  int32_t Run();

 private:
  enum Axis { kX = 0, kY = 1 };

  int32_t Pass(uiView* group);
  int32_t PassSlices(uiGroup* g, bool horizontal);
  int32_t PlaceChild(uiView* c);
  bool TryResolve(uiView* c, LayoutAnchor* a, Axis axis);
  // The view a reference denotes and the id the sets know it by; null when it does not exist.
  uiView* RefView(const LayoutRef& ref, int32_t* id) const;
  // One resolved axis is enough, so the x of one view may depend on another whose y in turn
  // depends on the first.
  bool Known(int32_t id, Axis axis) const {
    return placed_.count(id) || (axis == kX ? xResolved_ : yResolved_).count(id);
  }
  // The frame being built for a view resolved on one axis only, else its frame.
  const RectF& FrameOf(uiView* v) const {
    auto it = pending_.find(v->Id());
    return it == pending_.end() || placed_.count(v->Id()) ? v->Frame() : it->second;
  }
  float RefPoint(const LayoutRef& ref, uiView* v, Axis axis) const {
    const RectF& f = FrameOf(v);
    return axis == kX ? f.left + f.Width() * ref.fraction : f.top + f.Height() * ref.fraction;
  }
  bool Combine(uiView* c, Axis axis, float* start, float* end) const;
  void Clamp(uiView* c, Axis axis, float* start, float* end) const;
  void MarkPlaced(uiView* c);

  uiPack& pack_;
  float mmPerPixel_;
  // Starts with the root's id 0, so references to the root resolve in the first pass.
  LayoutIdSet placed_{0}, xResolved_, yResolved_;
  // Frames are written only when a view is placed: a view left unplaced keeps its old frame.
  std::unordered_map<int32_t, RectF> pending_;
  bool progress_ = false;
};

int32_t LayoutRun::Run() {
  size_t shown = 0;
  for (auto& [id, v] : pack_.Registry()) {
    // A collapsed view gets an empty frame and does not enter the sets, so a shown view anchored
    // to it stays unplaced and makes the run fail.
    if (v->visibility == uiView::kCollapsed) {
      v->SetFrame(RectF{});
      if (v->onLayout) v->onLayout(v);
    } else {
      ++shown;
    }
    const uiGroup* parent = v->GetParent();
    const int32_t mode = parent ? parent->layoutMode : uiGroup::kAnchors;
    // Children of a slice group get their frames from PassSlices, so they may lack anchors.
    if (mode == uiGroup::kHorizontalSlices || mode == uiGroup::kVerticalSlices) continue;
    if (mode != uiGroup::kAnchors) return id;
    for (int place = 0; place < 4; ++place) {
      LayoutAnchor* a = v->Anchor(place);
      if (!a) return id;
      a->resolved = false;
    }
  }
  uiGroup* root = pack_.Root();
  if (root->onLayout) root->onLayout(root);
  for (;;) {
    progress_ = false;
    if (const int32_t bad = Pass(root)) return bad;
    // placed_ also holds the root, hence the strict comparison: three shown views are done at four
    // ids.
    if (placed_.size() > shown) return 0;
    // When no anchor was resolved and no slice placed, another pass would meet the same state, as
    // with a circular or missing reference. An anchor resolves once per run, so the loop ends.
    if (!progress_) {
      for (auto& [id, v] : pack_.Registry()) {
        if (v->visibility != uiView::kCollapsed && !placed_.count(id)) return id;
      }
      return 0;
    }
  }
}

int32_t LayoutRun::Pass(uiView* g) {
  auto* group = static_cast<uiGroup*>(g);
  if (group->layoutMode == uiGroup::kHorizontalSlices || group->layoutMode == uiGroup::kVerticalSlices) {
    PassSlices(group, group->layoutMode == uiGroup::kHorizontalSlices);
  } else {
    for (int32_t i = 0; i < g->ChildCount(); ++i) {
      uiView* c = g->ChildAt(i);
      if (c->visibility == uiView::kCollapsed || placed_.count(c->Id())) continue;
      if (const int32_t bad = PlaceChild(c)) return bad;
    }
  }
  // Children come before grandchildren, so a slice group placed in this pass can divide its
  // rectangle in the same pass.
  for (int32_t i = 0; i < g->ChildCount(); ++i) {
    uiView* c = g->ChildAt(i);
    if (c->ChildCount() > 0) {
      if (const int32_t bad = Pass(c)) return bad;
    }
  }
  return 0;
}

int32_t LayoutRun::PassSlices(uiGroup* g, bool horizontal) {
  // Waits until the group itself has its frame. Collapsed children take no share: 300 pixels with
  // three of four children shown gives slices of 100.
  if (!placed_.count(g->Id()) || g->ChildCount() == 0) return 0;
  int32_t n = 0;
  for (uiView* c : g->Children()) n += c->visibility != uiView::kCollapsed;
  if (n == 0) return 0;
  const RectF& f = g->Frame();
  const float slice = (horizontal ? f.Width() : f.Height()) / static_cast<float>(n);
  float pos = horizontal ? f.left : f.top;
  for (uiView* c : g->Children()) {
    if (c->visibility == uiView::kCollapsed) continue;
    // The children are placed together, so a placed one means that an earlier pass has done this
    // group.
    if (placed_.count(c->Id())) break;
    c->SetFrame(horizontal ? RectF{pos, f.top, pos + slice, f.bottom} : RectF{f.left, pos, f.right, pos + slice});
    pos += slice;
    MarkPlaced(c);
    progress_ = true;
  }
  return 0;
}

uiView* LayoutRun::RefView(const LayoutRef& ref, int32_t* id) const {
  uiView* v = ref.view ? ref.view : pack_.FindView(ref.id);
  // A pointer to a view of another pack (or to a detached view) never resolves.
  if (!v || (v != pack_.Root() && v->GetPack() != &pack_)) return nullptr;
  *id = v->Id();
  return v;
}

bool LayoutRun::TryResolve(uiView* c, LayoutAnchor* a, Axis axis) {
  switch (a->kind) {
    case LayoutAnchor::kPoint: {
      auto* p = static_cast<PointAnchor*>(a);
      int32_t id = 0;
      uiView* v = RefView(p->ref, &id);
      if (!v || !Known(id, axis)) return false;
      // With the reference at 0.5 of a view from 100 to 300 and an offset of 2 mm at 0.2 mm per
      // pixel, the value is 200 + 10 = 210.
      a->value = RefPoint(p->ref, v, axis) + p->offset.ToPixels(mmPerPixel_);
      break;
    }
    case LayoutAnchor::kSpan: {
      auto* s = static_cast<SpanAnchor*>(a);
      int32_t id1 = 0, id2 = 0;
      uiView* v1 = RefView(s->ref1, &id1);
      uiView* v2 = RefView(s->ref2, &id2);
      if (!v1 || !v2 || !Known(id1, axis) || !Known(id2, axis)) return false;
      float size = (RefPoint(s->ref2, v2, axis) - RefPoint(s->ref1, v1, axis)) * s->weight;
      const float lo = s->minimum.ToPixels(mmPerPixel_), hi = s->maximum.ToPixels(mmPerPixel_);
      // The maximum is applied last and wins if the bounds conflict. Points at 0 and 400 with
      // weight 0.5 give 200, and a maximum of 150 lowers this to 150.
      if (lo != 0 && size < lo) size = lo;
      if (hi != 0 && size > hi) size = hi;
      a->value = size;
      break;
    }
    case LayoutAnchor::kSize:
      a->value = static_cast<SizeAnchor*>(a)->size.ToPixels(mmPerPixel_);
      break;
    case LayoutAnchor::kCustom: {
      const uiSizeCallback& cb = axis == kX ? c->customWidth : c->customHeight;
      float value = 0;
      // The callable gets the sets to check what it depends on; false leaves the anchor open, to
      // be asked again in a later pass.
      if (!cb || !cb(c, placed_, xResolved_, yResolved_, value)) return false;
      a->value = value;
      break;
    }
    default:
      return false;
  }
  a->resolved = true;
  progress_ = true;
  return true;
}

// Turns the two anchors of an axis into its edges. A point at 200 with self fraction 0.5 and a
// size of 80 gives 160 to 240; two points, 10 at fraction 0 and 60 at 0.5, give size 50 / 0.5 =
// 100 and edges 10 to 110. Two sizes fix no position and equal fractions fix no size, so both are
// refused, which stops the run.
bool LayoutRun::Combine(uiView* c, Axis axis, float* start, float* end) const {
  const LayoutAnchor* a = c->Anchor(axis == kX ? 0 : 2);
  const LayoutAnchor* b = c->Anchor(axis == kX ? 1 : 3);
  if (a->IsSizeKind() && b->IsSizeKind()) return false;
  if (a->IsSizeKind() || b->IsSizeKind()) {
    const LayoutAnchor* pos = a->IsSizeKind() ? b : a;
    const LayoutAnchor* size = a->IsSizeKind() ? a : b;
    const float t = static_cast<const PointAnchor*>(pos)->selfFraction;
    *start = pos->value - t * size->value;
    *end = *start + size->value;
    return true;
  }
  const float ta = static_cast<const PointAnchor*>(a)->selfFraction;
  const float tb = static_cast<const PointAnchor*>(b)->selfFraction;
  if (std::fabs(tb - ta) <= 1e-6f) return false;
  const float size = (b->value - a->value) / (tb - ta);
  *start = a->value - size * ta;
  *end = *start + size;
  return true;
}

void LayoutRun::Clamp(uiView* c, Axis axis, float* start, float* end) const {
  if (c->clampMode == uiView::kClampNone) return;
  const RectF& r = pack_.Root()->Frame();
  const float lo = axis == kX ? r.left : r.top, hi = axis == kX ? r.right : r.bottom;
  if (c->clampMode == uiView::kClampKeepMargin) {
    // Keeps at least this much of the view within the root. With a margin of 50 pixels and the
    // root starting at 0, a view from -90 to 10 overlaps by 10 and moves by 40, to -50 and 50.
    const float m = LayoutLength::Mm(kClampMarginMm).ToPixels(mmPerPixel_);
    if (*end - lo < m) {
      const float d = m - (*end - lo);
      *start += d;
      *end += d;
    }
    if (hi - *start < m) {
      const float d = m - (hi - *start);
      *start -= d;
      *end -= d;
    }
  } else if (c->clampMode == uiView::kClampInside) {
    // A view larger than the root is cut to it. A smaller one keeps its size and is shifted;
    // because it fits, correcting one edge cannot push out the other.
    if (*end - *start > hi - lo) {
      *start = lo;
      *end = hi;
    } else {
      if (*end > hi) {
        const float d = *end - hi;
        *start -= d;
        *end -= d;
      }
      if (*start < lo) {
        const float d = lo - *start;
        *start += d;
        *end += d;
      }
    }
  }
}

// Writes the collected frame and moves the id from the axis sets to placed_ before onLayout, so
// the handler sees the finished frame. A slice child has no pending entry, as PassSlices has set
// its frame already.
void LayoutRun::MarkPlaced(uiView* c) {
  if (auto it = pending_.find(c->Id()); it != pending_.end()) c->SetFrame(it->second);
  xResolved_.erase(c->Id());
  yResolved_.erase(c->Id());
  placed_.insert(c->Id());
  if (c->onLayout) c->onLayout(c);
}

int32_t LayoutRun::PlaceChild(uiView* c) {
  for (int place = 0; place < 4; ++place) {
    LayoutAnchor* a = c->Anchor(place);
    if (a->kind != LayoutAnchor::kPoint && !a->IsSizeKind()) return c->Id();
  }
  const int32_t id = c->Id();
  for (int place = 0; place < 4; ++place) {
    LayoutAnchor* a = c->Anchor(place);
    if (!a->resolved) TryResolve(c, a, place < 2 ? kX : kY);
  }
  for (Axis axis : {kX, kY}) {
    const int first = axis == kX ? 0 : 2;
    LayoutIdSet& done = axis == kX ? xResolved_ : yResolved_;
    if (!c->Anchor(first)->resolved || !c->Anchor(first + 1)->resolved || done.count(id)) continue;
    float start = 0, end = 0;
    if (!Combine(c, axis, &start, &end)) return id;
    Clamp(c, axis, &start, &end);
    // The entry begins as the old frame and gets one axis at a time. The other axis still holds
    // old numbers, but Known keeps references from reading it.
    RectF& f = pending_.try_emplace(id, c->Frame()).first->second;
    if (axis == kX) {
      f.left = start;
      f.right = end;
    } else {
      f.top = start;
      f.bottom = end;
    }
    done.insert(id);
  }
  if (xResolved_.count(id) && yResolved_.count(id)) MarkPlaced(c);
  return 0;
}

}  // namespace

int32_t uiPack::Layout() { return LayoutRun(*this).Run(); }

void uiView::MakeDraggableAt(float width, float height, PointF position, int32_t unit) {
  // The property makes this take effect once per view; a second wrapping of the handlers would
  // apply every drag step twice.
  if (JsonMemberAsBool(properties, "VANTIR_DRAGGABLE")) return;
  clampMode = kClampKeepMargin;
  // The position is in pixels whatever unit says, as the drag handler adds pixel steps to these
  // offsets.
  SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(position.x)));
  SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(position.y)));
  SetXSize(SizeAnchor(LayoutLength(unit, width)));
  SetYSize(SizeAnchor(LayoutLength(unit, height)));
  uiDragHandler previousDrag = std::move(onDrag);
  onDrag = [previousDrag](uiView* v, uint32_t phase, const uiDragData& d) {
    if (auto* ax = v->Anchor(0); ax && ax->kind == LayoutAnchor::kPoint) {
      static_cast<PointAnchor*>(ax)->offset.value += d.current.x - d.previous.x;
    }
    if (auto* ay = v->Anchor(2); ay && ay->kind == LayoutAnchor::kPoint) {
      static_cast<PointAnchor*>(ay)->offset.value += d.current.y - d.previous.y;
    }
    if (uiPack* pack = v->GetPack()) {
      pack->Layout();
      if (pack->Window()) pack->Window()->Invalidate();
    }
    if (previousDrag) previousDrag(v, phase, d);
  };
  uiViewHandler previousLayout = std::move(onLayout);
  onLayout = [previousLayout](uiView* v) {
    if (uiPack* pack = v->GetPack()) {
      // Stores the place after clamping back into the offsets. If a drag took the offset to -90
      // but the view was held at -50, the offset becomes -50, and the next 5 pixels to the right
      // move the view to -45 at once.
      const RectF& root = pack->Root()->Frame();
      if (auto* ax = v->Anchor(0); ax && ax->kind == LayoutAnchor::kPoint) {
        static_cast<PointAnchor*>(ax)->offset = LayoutLength::Px(v->Frame().left - root.left);
      }
      if (auto* ay = v->Anchor(2); ay && ay->kind == LayoutAnchor::kPoint) {
        static_cast<PointAnchor*>(ay)->offset = LayoutLength::Px(v->Frame().top - root.top);
      }
    }
    if (previousLayout) previousLayout(v);
  };
  properties["VANTIR_DRAGGABLE"] = true;
}

}  // namespace Vantir
