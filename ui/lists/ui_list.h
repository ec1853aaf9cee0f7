// The scrolling list: a view that shows a run of items along one axis and scrolls them with the
// wheel, with a drag that ends in a fling, and with animated scrolls. Items are packs supplied by
// a uiListModel; only the items that overlap the viewport are materialised and the ones that
// leave it are handed back to the model. The list can page (every item one viewport long), page
// in a ring, sit its items at the end of the viewport, show a pull-out head and tail
// (ui_head_tail.h) and draw a thin scroll indicator.
//
// Ownership: the list does not own its model, nor the item packs (it borrows each between PackAt
// and Recycle); it shares its head, tail and scroll tween. Pointers returned by the queries live
// until the next scroll, Clear or Reload. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/value_types.h"
#include "ui/core/layout_anchor.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class Canvas;
class uiHeadTail;
class uiList;
class uiPack;
class uiTween;

// Direction of a scroll: forward makes the offset grow (towards the end of the content).
enum ScrollDir : int32_t { kScrollNone = 0, kScrollForward = 1, kScrollBackward = 2 };

// The supplier of a list's items.
class uiListModel {
 public:
  uiListModel() = default;
  virtual ~uiListModel() = default;
  uiListModel(const uiListModel&) = delete;
  uiListModel& operator=(const uiListModel&) = delete;

  virtual int32_t Count() = 0;
  // The pack that shows the item, made or reused by the model; null when there is none. `width` is
  // the list's width for a vertical list, the item's length for a horizontal one.
  virtual uiPack* PackAt(int32_t index, float width) = 0;
  // The list stops showing `pack`, which showed the item; the model may keep it for a later PackAt.
  virtual void Recycle(int32_t index, uiPack* pack) = 0;
  // The list presets the cross size (width of a vertical list, height of a horizontal one) and
  // reads the length along the axis. The base sets both to 0.
  virtual void ItemSize(int32_t index, float& width, float& height);
};

using uiListDrawHandler = std::function<void(uiList*, Canvas*)>;
using uiListScrollHandler = std::function<void(uiList*, float requestedOffset)>;

class uiList : public uiView {
 public:
  enum Orientation : int32_t { kVertical = 0, kHorizontal = 1 };

  uiList();
  explicit uiList(int32_t id);
  ~uiList() override;

  // ---- settings the owner writes directly ----
  int32_t orientation = kVertical;
  bool paging = false;       // every item is one viewport long; scrolls settle on item starts
  bool loop = false;         // with paging: the items form a ring
  bool endAnchored = false;  // short content sits at the end; the first layout scrolls to the end
  uiListDrawHandler onDrawBelow;  // before the items
  uiListDrawHandler onDrawAbove;  // after the items and the scroll indicator
  LayoutLength scrollBarWidth = LayoutLength::Mm(1.5f);
  LayoutLength scrollBarMargin = LayoutLength::Mm(1.5f);
  Color scrollBarColor{100, 100, 100, 0};  // all four bytes zero hides the indicator
  uiListScrollHandler onWillScroll;       // before every applied scroll
  uiListScrollHandler onScrolled;         // after every applied scroll
  std::shared_ptr<uiHeadTail> head;       // shown when pulled past the start
  std::shared_ptr<uiHeadTail> tail;       // shown when pulled past the end

  // ---- view overrides ----
  int32_t Kind() const override { return 2; }
  // False while a scroll tween runs: views inside a gliding list receive nothing.
  bool HitsChildren(float x, float y) const override;
  uiView* ViewAt(float x, float y, const uiViewPredicate& predicate) override;
  bool HandlesWheel(float x, float y) const override;
  int32_t DragAxes(float x, float y) const override;

  // Clear, rebuild the item layout from the model, repaint. Subclasses call it after their data
  // changed; the offset is kept and clamped again.
  virtual void Reload();

  // ---- model and items ----
  // Clears the list, binds the model (not owned), scrolls to 0 and lays the items out.
  void SetModel(uiListModel* model);
  uiListModel* GetModel() const { return model_; }
  int32_t GetItemCount() const;
  float ContentLength() const { return content_; }
  // The first materialised item; in paging mode the current page.
  size_t CurrentIndex() const { return firstVisible_; }
  // The item's start along the axis; 0 out of range.
  float ItemOffset(int32_t index) const;
  // Hands every shown pack back to the model and forgets the item layout; the offset stays.
  void Clear();
  // Reloads at the next tick and then deletes the given objects: for owners that replace items
  // from inside one of the items' own handlers.
  void ReloadLater(std::vector<uiView*> views = {}, std::vector<uiPack*> packs = {});

  // ---- scrolling ----
  // Applies an offset, clamped to the content (and the head and tail pulls). Without `forced` an
  // offset equal to the current one does nothing.
  void SetScrollOffset(float offset, bool forced);
  // Animates the offset to `target` over `seconds` (cubic out); false when already there.
  bool ScrollTo(float target, float seconds);
  bool IsScrollAnimating() const;
  // Paging only: settles on a page, by direction or, for kScrollNone, by how far the list moved.
  void SnapToPage(int32_t direction);
  bool ShowsScrollBar() const;

  // ---- state ----
  float Offset() const { return offset_; }
  float PreviousOffset() const { return previousOffset_; }
  float DisplayOffset() const { return displayOffset_; }
  float PreviousDisplayOffset() const { return previousDisplayOffset_; }
  // The viewport's length along the axis (L) and the largest resting offset, max(0, content - L).
  float ViewportLength() const;
  float MaxOffset() const;
  int64_t LastScrollTime() const { return lastScrollTime_; }
  int64_t LastInteractionTime() const { return lastInteractionTime_; }
  bool LaidOut() const { return laidOut_; }
  const std::vector<uiPack*>& VisiblePacks() const { return visible_; }
  // The head, the tail or (in a ring) the wrapped item while shown; null otherwise.
  uiPack* ExtraPack() const { return extra_; }
  // 0: head, or the last item shown before the first; 1: tail, or the first item after the last.
  int32_t ExtraKind() const { return extraKind_; }
  bool IsVertical() const { return orientation != kHorizontal; }
  bool IsLooping() const;

 protected:
  // The handlers the constructor installs; subclasses wrap them.
  void TickList();
  void LayoutList();
  // Lays the items out for the current list rectangle (rebuilding the starts when needed); false
  // when it could not (no model, no window or an empty rectangle).
  bool Relayout();
  // Stops and drops the running scroll tween.
  void DropTween();

 private:
  struct OldPack {
    int32_t index;  // -1: head or tail
    uiPack* pack;
  };

  void InstallHandlers();
  float CrossSize() const { return IsVertical() ? viewportWidth_ : viewportHeight_; }
  // Rebuilds the item starts; returns the offset the relayout should apply.
  float Rebuild(float offset);
  void ClampOffset(float requested, float* offset, float* display) const;
  size_t FirstIndexAt(float display) const;
  float ItemLength(size_t index) const;
  // Places the items (and the extra pack) for the display offset and recycles the packs left over.
  void PlaceItems(float display);
  void PlaceExtra(float display, std::vector<OldPack>& old);
  uiPack* TakeOld(std::vector<OldPack>& old, int32_t index);
  void Adopt(uiPack* pack);
  // Moves the pack to `position` (from the list's start along the axis); lays it out when it is new
  // or its size changed, otherwise only re-runs its views' layout handlers when it moved.
  void PlacePack(uiPack* pack, float position, float length, bool isNew);
  void Release(uiPack* pack);
  void RecycleOld(std::vector<OldPack>& old);
  void RecycleVisible();
  void DeleteDeferred();

  // Input and drawing (ui_list_motion.cpp, ui_list_draw.cpp).
  void OnWheelStep(int16_t delta);
  void OnDragStep(uint32_t phase, const uiDragData& drag);
  void DrawList(Canvas* canvas);
  void DrawScrollBar(Canvas* canvas);
  // The indicator's thumb in pixels along the track (0 to L); false when it is empty.
  bool ThumbSpan(float* from, float* to) const;
  bool HasScrollableContent() const;
  float MillimetresToPixels(float mm) const;

  uiListModel* model_ = nullptr;
  bool laidOut_ = false;
  bool scrollBarShown_ = false;
  float offset_ = 0;
  float previousOffset_ = 0;
  float displayOffset_ = 0;
  float previousDisplayOffset_ = 0;
  int64_t lastInteractionTime_ = 0;
  int64_t lastScrollTime_ = 0;
  float viewportWidth_ = 0;
  float viewportHeight_ = 0;
  float content_ = 0;
  std::vector<float> starts_;
  std::vector<uiPack*> visible_;
  size_t firstVisible_ = 0;
  uiPack* extra_ = nullptr;
  int32_t extraKind_ = 0;
  int32_t extraIndex_ = -1;  // the item shown as the extra pack in a ring; -1 for the head or tail
  int64_t tweenTime_ = 0;
  std::shared_ptr<uiTween> tween_;
  bool reloadPending_ = false;
  std::vector<uiView*> deferredViews_;
  std::vector<uiPack*> deferredPacks_;
};

// The list whose item holds the view (through the owner of the view's pack); null otherwise.
uiList* ListOfView(const uiView* view);
// Calls the view's layout handler and, for groups, those of all its descendants.
void NotifyLayout(uiView* view);

}  // namespace Vantir
