// uiList: binding the model, the item layout (starts along the axis), offset clamping and the
// placement of the materialised item packs. Input, animation and the tick are in
// ui_list_motion.cpp, drawing and hit testing in ui_list_draw.cpp.
#include "ui/lists/ui_list.h"

#include <algorithm>
#include <cmath>

#include "ui/lists/ui_head_tail.h"
#include "ui/core/ui_pack.h"
#include "ui/motion/ui_tween.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Floats from 16 upwards lie further apart than this, so for larger offsets the test amounts to
// plain equality.
constexpr float kSameScrollOffset = 1e-6f;

bool SameRect(const RectF& a, const RectF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Enough for a paging list, which does not ask for sizes. Without an override, the items of a list
// that does not page come out with length 0.
void uiListModel::ItemSize(int32_t, float& width, float& height) {
  width = 0;
  height = 0;
}

uiList::uiList() { InstallHandlers(); }
uiList::uiList(int32_t id) : uiView(id) { InstallHandlers(); }

// Clear may call the model's Recycle, so a bound model must still be alive here. It also has to
// run before head and tail are reset, because extra_ can point at one of them without owning it.
uiList::~uiList() {
  Clear();
  DeleteDeferred();
  tween_.reset();
  head.reset();
  tail.reset();
}

// The handlers get the list back from the view argument and capture nothing. A subclass that
// replaces one must call the handler it found, or the list loses that behaviour.
void uiList::InstallHandlers() {
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<uiList*>(v)->DrawList(canvas); };
  onWheel = [](uiView* v, float, float, int16_t delta) { static_cast<uiList*>(v)->OnWheelStep(delta); };
  onLayout = [](uiView* v) { static_cast<uiList*>(v)->LayoutList(); };
  onDrag = [](uiView* v, uint32_t phase, const uiDragData& d) { static_cast<uiList*>(v)->OnDragStep(phase, d); };
  onTick = [](uiView* v) { static_cast<uiList*>(v)->TickList(); };
  // A list leaving its window hands its packs back while the window is still there: they must not
  // keep pointing at a window that may go before them.
  onDetach = [](uiView* v) { static_cast<uiList*>(v)->RecycleVisible(); };
}

// ---- model and items ----

void uiList::SetModel(uiListModel* model) {
  // Runs while model_ is still the previous model, so borrowed packs return to the model that
  // supplied them.
  Clear();
  model_ = model;
  offset_ = previousOffset_ = displayOffset_ = previousDisplayOffset_ = 0;
  Relayout();
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

int32_t uiList::GetItemCount() const { return model_ ? model_->Count() : 0; }

float uiList::ItemOffset(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < starts_.size() ? starts_[index] : 0;
}

// Comes from the last successful Relayout and not from the current frame; after Clear it is 0
// until the next layout.
float uiList::ViewportLength() const { return IsVertical() ? viewportHeight_ : viewportWidth_; }

// Content of 500 in a viewport of 200 gives 300; content shorter than the viewport gives 0.
float uiList::MaxOffset() const { return std::max(0.0f, content_ - ViewportLength()); }

// Two items are the minimum because the wrapped neighbour is shown beside the current page, and
// one pack cannot be in both places.
bool uiList::IsLooping() const { return paging && loop && starts_.size() >= 2; }

void uiList::Clear() {
  RecycleVisible();
  viewportWidth_ = viewportHeight_ = 0;
  content_ = 0;
  starts_.clear();
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

// Clearing empties starts_, which is what forces Relayout to ask the model again. If Relayout
// cannot run yet, the next layout rebuilds for the same reason.
void uiList::Reload() {
  Clear();
  Relayout();
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

// Calls made before the tick add up. The list takes over deletion of the objects, so hand over
// each one once.
void uiList::ReloadLater(std::vector<uiView*> views, std::vector<uiPack*> packs) {
  reloadPending_ = true;
  deferredViews_.insert(deferredViews_.end(), views.begin(), views.end());
  deferredPacks_.insert(deferredPacks_.end(), packs.begin(), packs.end());
  // The next tick is the next 10 ms step, not the idle window's next look.
  if (uiWindow* w = GetWindow()) w->RequestTickAt(w->NowNs());
}

void uiList::DeleteDeferred() {
  std::vector<uiView*> views;
  std::vector<uiPack*> packs;
  // The members are emptied first, so a destructor that calls ReloadLater adds to fresh vectors
  // and does not disturb these loops.
  views.swap(deferredViews_);
  packs.swap(deferredPacks_);
  for (uiView* v : views) {
    // A view still registered somewhere leaves its pack properly instead of being freed under it.
    if (uiPack* p = v->GetPack()) {
      p->RemoveView(v->Id(), true);
    } else {
      delete v;
    }
  }
  // Packs go last: a deferred view may sit in a deferred pack, and the loop above still asks the
  // view for its pack.
  for (uiPack* p : packs) delete p;
}

// ---- layout ----

void uiList::LayoutList() { Relayout(); }

bool uiList::Relayout() {
  const RectF& f = Frame();
  if (!model_ || !GetPack() || !GetWindow() || f.Width() <= 0 || f.Height() <= 0) return false;
  const float cross = IsVertical() ? f.Width() : f.Height();
  const float along = IsVertical() ? f.Height() : f.Width();
  // Item lengths may depend on the cross size, and page length and end anchoring on the length
  // along the axis. A vertical list growing from 300x400 to 300x500 therefore keeps its starts,
  // unless it pages or is end-anchored.
  const bool rebuild =
      starts_.empty() || cross != CrossSize() || ((paging || endAnchored) && along != ViewportLength());
  // Stored after the comparison above, which needs the old values, and before Rebuild, which reads
  // the new ones.
  viewportWidth_ = f.Width();
  viewportHeight_ = f.Height();
  const float target = rebuild ? Rebuild(offset_) : offset_;
  // Only a layout that placed items counts: an end-anchored list laid out before it had its model
  // still scrolls to its end the first time it shows its items.
  laidOut_ = true;
  // Forced because the packs must be placed again even at an unchanged offset, for instance when
  // the list itself moved. The scroll callbacks therefore run on layouts too.
  SetScrollOffset(target, true);
  return true;
}

// Lengths 40, 60 and 20 give starts 0, 40 and 100 and a content length of 120. A running tween is
// dropped first, since its target belongs to the old starts. The returned offset is not clamped;
// SetScrollOffset does that.
float uiList::Rebuild(float offset) {
  DropTween();
  const float L = ViewportLength();
  const float cross = CrossSize();
  const int32_t count = std::max(0, model_->Count());
  content_ = 0;
  starts_.clear();
  starts_.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    starts_.push_back(content_);
    float length = L;
    if (!paging) {
      float width = IsVertical() ? cross : 0;
      float height = IsVertical() ? 0 : cross;
      model_->ItemSize(i, width, height);
      // A negative length would break the ascending starts that the binary search relies on.
      length = std::max(0.0f, IsVertical() ? height : width);
    }
    content_ += length;
  }
  if (endAnchored && !paging) {
    // Content of 120 in a viewport of 200 moves the starts 0, 40, 100 to 80, 120, 180. Raising
    // content_ to 200 keeps the last item's length at 20 and MaxOffset at 0.
    if (content_ < L) {
      const float shift = L - content_;
      for (float& s : starts_) s += shift;
      content_ = L;
    }
    if (!laidOut_) offset = content_ - L;
  }
  // Keeps the current page when the page length changes: page 2 starts at 600 with pages of 300
  // and at 800 with pages of 400.
  if (paging && firstVisible_ < starts_.size()) offset = starts_[firstVisible_];
  return offset;
}

// ---- offsets ----

void uiList::ClampOffset(float r, float* offset, float* display) const {
  const float L = ViewportLength();
  if (IsLooping()) {
    // With three pages of 100, offsets between -100 and 300 stand as they are. At -100 the last
    // page fills the viewport, which looks the same as 200; at 300 the first page does, the same
    // as 0.
    if (r <= -L) r = content_ - L;
    else if (r >= content_) r = 0;
    *offset = *display = r;
    return;
  }
  const float m = MaxOffset();
  if (r < 0) {
    if (!head) {
      *offset = *display = 0;
      return;
    }
    // The offset keeps the raw pull while the display offset follows the curve. The curve works
    // with positive distances, hence the two sign changes.
    r = std::max(r, -head->PullLengthIn(this));
    *offset = r;
    *display = head->pullCurve ? -head->pullCurve(const_cast<uiList*>(this), head.get(), -r) : r;
    return;
  }
  if (r > m) {
    if (!tail) {
      *offset = *display = m;
      return;
    }
    // With a MaxOffset of 300 and a pull length of 80, a request for 420 becomes offset 380. The
    // curve receives 80, and if it returns 25 the display offset is 325.
    r = std::min(r, m + tail->PullLengthIn(this));
    *offset = r;
    *display = tail->pullCurve ? m + tail->pullCurve(const_cast<uiList*>(this), tail.get(), r - m) : r;
    return;
  }
  *offset = *display = r;
}

// Both callbacks receive the requested offset, before clamping. During onWillScroll and the model
// calls made by PlaceItems, the offset getters still return the old values.
void uiList::SetScrollOffset(float r, bool forced) {
  uiWindow* w = GetWindow();
  if (!model_ || !GetPack() || !w) return;
  float o = 0, d = 0;
  ClampOffset(r, &o, &d);
  if (!forced && std::fabs(o - offset_) <= kSameScrollOffset) return;
  if (onWillScroll) onWillScroll(this, r);
  PlaceItems(d);
  previousOffset_ = offset_;
  offset_ = o;
  previousDisplayOffset_ = displayOffset_;
  displayOffset_ = d;
  lastScrollTime_ = w->NowMs();
  w->Invalidate();
  if (onScrolled) onScrolled(this, r);
}

// Finds the last start not beyond the display offset: with starts 0, 40, 100, a display offset of
// 39 gives 0 and 40 gives 1. Before the first start the result is 0, also for an empty list.
size_t uiList::FirstIndexAt(float display) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), display);
  return it == starts_.begin() ? 0 : static_cast<size_t>(it - starts_.begin()) - 1;
}

float uiList::ItemLength(size_t index) const {
  const float end = index + 1 < starts_.size() ? starts_[index + 1] : content_;
  return end - starts_[index];
}

// ---- placing the packs ----

void uiList::PlaceItems(float d) {
  // Packs are matched by item index. Going from items 3, 4, 5 to 4, 5, 6 keeps two packs, asks the
  // model for 6 and then recycles 3. Because PackAt comes before Recycle, the model needs a spare
  // pack for the newcomer.
  std::vector<OldPack> old;
  old.reserve(visible_.size() + 1);
  for (size_t k = 0; k < visible_.size(); ++k) {
    old.push_back(OldPack{static_cast<int32_t>(firstVisible_ + k), visible_[k]});
  }
  // Keeping its index lets a wrapped page become a regular one, when the ring jumps to its other
  // end, without passing through the model.
  if (extra_) old.push_back(OldPack{extraIndex_, extra_});
  visible_.clear();
  extra_ = nullptr;
  extraIndex_ = -1;
  extraKind_ = 0;

  const size_t first = FirstIndexAt(d);
  PlaceExtra(d, old);
  const float L = ViewportLength();
  const float width = CrossSize();
  for (size_t i = first; i < starts_.size(); ++i) {
    const float position = starts_[i] - d;
    if (position >= L) break;
    const float length = ItemLength(i);
    const int32_t index = static_cast<int32_t>(i);
    uiPack* pack = TakeOld(old, index);
    const bool isNew = pack == nullptr;
    if (isNew) {
      pack = model_->PackAt(index, IsVertical() ? width : length);
      // Stops instead of skipping, because visible_[k] must show item firstVisible_ + k.
      if (!pack) break;
      Adopt(pack);
    }
    PlacePack(pack, position, length, isNew);
    visible_.push_back(pack);
  }
  firstVisible_ = first;
  RecycleOld(old);
}

void uiList::PlaceExtra(float d, std::vector<OldPack>& old) {
  const float L = ViewportLength();
  if (IsLooping()) {
    int32_t index = -1;
    float position = 0;
    // With L = 100 and a display offset of -30, the last page goes to -70 and fills the 30 pixels
    // before the first.
    if (d < 0) {
      index = static_cast<int32_t>(starts_.size()) - 1;
      position = -L - d;
      extraKind_ = 0;
    } else if (d > content_ - L) {
      // With a content length of 300 and a display offset of 230, the first page follows at 70.
      index = 0;
      position = content_ - d;
      extraKind_ = 1;
    }
    if (index < 0) return;
    uiPack* pack = TakeOld(old, index);
    const bool isNew = pack == nullptr;
    if (isNew) {
      pack = model_->PackAt(index, IsVertical() ? CrossSize() : L);
      if (!pack) return;
      Adopt(pack);
    }
    PlacePack(pack, position, L, isNew);
    extra_ = pack;
    extraIndex_ = index;
    return;
  }
  uiHeadTail* side = nullptr;
  float position = 0;
  if (d < 0 && head) {
    side = head.get();
    // A head of size 60 at display offset -20 lies at -40, so it ends at 20, exactly where offset
    // 0 is drawn.
    position = -side->SizeIn(this) - d;
    extraKind_ = 0;
  } else if (d > MaxOffset() && tail) {
    side = tail.get();
    // The tail enters from the viewport's end by the displayed pull, even when the content is
    // shorter than the viewport.
    position = L - (d - MaxOffset());
    extraKind_ = 1;
  }
  if (!side) return;
  const bool wasShown = TakeOld(old, -1) == side;
  if (!wasShown) Adopt(side);
  PlacePack(side, position, side->SizeIn(this), !wasShown);
  // extraIndex_ stays -1, which keeps RecycleOld from handing a head or tail to the model.
  extra_ = side;
}

uiPack* uiList::TakeOld(std::vector<OldPack>& old, int32_t index) {
  for (OldPack& o : old) {
    if (o.pack && o.index == index) {
      uiPack* pack = o.pack;
      // Marks the pack as reused, so RecycleOld passes over it.
      o.pack = nullptr;
      return pack;
    }
  }
  return nullptr;
}

void uiList::Adopt(uiPack* pack) {
  // The owner link is what ListOfView follows from a view inside the item to this list.
  pack->owner = this;
  if (!pack->Window()) pack->SetWindow(GetWindow());
}

void uiList::PlacePack(uiPack* pack, float position, float length, bool isNew) {
  const RectF& f = Frame();
  const PointF holder = GetPack()->offset;
  const float cross = CrossSize();
  // Pack offsets are window positions: a holder at y 20, a list top of 30 and a position of 40
  // give 90.
  const PointF offset = IsVertical() ? PointF{f.left + holder.x, f.top + holder.y + position}
                                     : PointF{f.left + holder.x + position, f.top + holder.y};
  const RectF rect = IsVertical() ? RectF{0, 0, cross, length} : RectF{0, 0, length, cross};
  const bool moved = offset.x != pack->offset.x || offset.y != pack->offset.y;
  pack->offset = offset;
  // A new pack is laid out even if its size matches, since it may have shown another item before.
  if (isNew || !SameRect(rect, pack->Root()->Frame())) {
    pack->Root()->SetFrame(rect);
    pack->Layout();
  } else if (moved) {
    // Forms and lists inside the item keep their own packs at window positions.
    NotifyLayout(pack->Root());
  }
}

void uiList::Release(uiPack* pack) {
  pack->owner = nullptr;
  uiWindow* w = pack->Window();
  if (!w || w != GetWindow()) return;
  // Recognisers must not keep views the model may now delete or hand to another item.
  w->ForgetView(pack->Root());
  for (const auto& [id, view] : pack->Registry()) w->ForgetView(view);
  pack->SetWindow(nullptr);
}

void uiList::RecycleOld(std::vector<OldPack>& old) {
  for (const OldPack& o : old) {
    if (!o.pack) continue;
    // Must precede Recycle, after which the model may delete the pack.
    Release(o.pack);
    if (o.index >= 0 && model_) model_->Recycle(o.index, o.pack);
  }
}

// Unlike Clear, this keeps the starts and the viewport size, so a list that is attached again at
// the same size can place its items without a rebuild.
void uiList::RecycleVisible() {
  std::vector<OldPack> old;
  for (size_t k = 0; k < visible_.size(); ++k) {
    old.push_back(OldPack{static_cast<int32_t>(firstVisible_ + k), visible_[k]});
  }
  if (extra_) old.push_back(OldPack{extraIndex_, extra_});
  visible_.clear();
  extra_ = nullptr;
  extraIndex_ = -1;
  RecycleOld(old);
}

void uiList::DropTween() {
  if (!tween_) return;
  // The tween is shared, so another holder may outlive this reference and has to see that it is
  // stopped.
  tween_->stopped = true;
  tween_.reset();
}

// ---- free functions ----

uiList* ListOfView(const uiView* view) {
  const uiPack* pack = view ? view->GetPack() : nullptr;
  // Views in a shown head or tail lead to the list as well. Once the pack is released its owner is
  // null, and so is the result.
  return pack ? dynamic_cast<uiList*>(pack->owner) : nullptr;
}

void NotifyLayout(uiView* view) {
  if (!view) return;
  // Runs before the children are visited, so children it adds are notified too. For a nested list
  // this handler is its relayout, which moves that list's own item packs.
  if (view->onLayout) view->onLayout(view);
  // A layout handler may add or remove children: walk by index and re-read the count.
  for (int32_t i = 0; i < view->ChildCount(); ++i) NotifyLayout(view->ChildAt(i));
}

}  // namespace Vantir
