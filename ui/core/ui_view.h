// Views and groups: every element of the user interface is a uiView, a rectangle in the
// coordinates of its pack with behaviour attached as stored callables (draw, pointer events,
// gestures, tick); a uiGroup holds an ordered list of child views (drawn in order, hit-tested in
// reverse). Views live in a uiPack (ui_pack.h), which owns them and gives them their ids.
//
// Ownership: a pack owns every view registered in it; a group does not own its children. A view's
// destructor neither unregisters it nor unlinks it from its parent: views leave through
// uiPack::RemoveView. UI thread only; nothing here locks.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/value_types.h"
#include "ui/core/layout_anchor.h"
#include "ui/core/ui_point.h"

namespace Vantir {

class Canvas;
class uiGroup;
class uiPack;
class uiView;
class uiWindow;

using uiDrawHandler = std::function<void(uiView*, Canvas*)>;
using uiPointHandler = std::function<void(uiView*, float x, float y)>;
using uiWheelHandler = std::function<void(uiView*, float x, float y, int16_t delta)>;
using uiTwoFingerTapHandler = std::function<void(uiView*, const uiPoint* twoPoints)>;
using uiDragHandler = std::function<void(uiView*, uint32_t phase, const uiDragData&)>;
using uiPinchHandler = std::function<void(uiView*, uint32_t phase, const uiPinchData&)>;
using uiViewHandler = std::function<void(uiView*)>;
// Touch phases: 1 down, 2 move, 3 up, 4 cancelled.
using uiTouchHandler = std::function<void(uiView*, uint32_t phase, const TouchPoints& changed, const TouchPoints& all)>;
// Size of a custom anchor: may look at the three id sets of the run (placed, horizontally and
// vertically resolved); writes the size in pixels and returns true, or false to be asked again.
using uiSizeCallback = std::function<bool(uiView*, const LayoutIdSet& placed, const LayoutIdSet& xResolved,
                                          const LayoutIdSet& yResolved, float& value)>;
using uiViewPredicate = std::function<bool(uiView*)>;

// The toolkit's shared do-nothing handler (put in place by uiView::CaptureAllInput). The drag and
// pinch recognisers treat a handler holding it like an empty one.
template <typename... Args>
void uiNoOpHandler(uiView*, Args...) {}

template <typename... Args>
bool IsNoOpHandler(const std::function<void(uiView*, Args...)>& h) {
  if (!h) return true;
  auto* fn = h.template target<void (*)(uiView*, Args...)>();
  return fn && *fn == &uiNoOpHandler<Args...>;
}

class uiView {
 public:
  enum Visibility : int32_t { kShown = 0, kHidden = 1, kCollapsed = 2 };
  enum ClampMode : uint8_t { kClampNone = 0, kClampKeepMargin = 1, kClampInside = 2 };
  enum Axes : int32_t { kAxesNone = 0, kAxisVertical = 1, kAxisHorizontal = 2, kAxesBoth = 3 };
  enum PinchKinds : int32_t { kPinchNone = 0, kPinchScale = 1, kPinchRotate = 2, kPinchBoth = 3 };

  uiView();
  explicit uiView(int32_t id);
  virtual ~uiView();
  uiView(const uiView&) = delete;
  uiView& operator=(const uiView&) = delete;

  // ---- handlers (every one receives the view first; empty means none) ----
  uiDrawHandler onDraw;
  uiPointHandler onDown, onUp, onMove;
  uiWheelHandler onWheel;
  uiPointHandler onRightDown, onRightUp;
  uiPointHandler onClick, onDoubleClick, onLongPress;
  uiTwoFingerTapHandler onTwoFingerTap;
  uiDragHandler onDrag;
  uiPinchHandler onPinch;
  uiViewHandler onTick;
  int64_t tickInterval = 0;  // ms between two onTick calls; 0 or less: every tick
  uiTouchHandler onTouch;
  uiViewHandler onLayout;  // the layout placed or collapsed the view
  uiViewHandler onAttach;  // after the view joined a pack
  uiViewHandler onDetach;  // before the view leaves a pack
  uiSizeCallback customWidth, customHeight;

  int32_t visibility = kShown;
  bool enabled = true;
  uint8_t clampMode = kClampNone;
  nlohmann::json properties = nlohmann::json::object();
  bool clickedMark = false;  // set by the click recogniser, cleared by IsPressedLook

  // ---- virtual queries (the point arguments are for overriding classes) ----
  virtual int32_t Kind() const { return 0; }
  virtual bool IsLive(float x, float y) const;
  virtual int32_t ChildCount() const { return 0; }
  virtual uiView* ChildAt(int32_t) const { return nullptr; }
  // Appends every descendant, depth first, each before its own children.
  virtual void CollectDescendants(std::vector<uiView*>& out) const;
  virtual bool HitsChildren(float, float) const { return false; }
  // The topmost view at (x, y) (pack coordinates) that the predicate accepts; null for a plain view.
  virtual uiView* ViewAt(float x, float y, const uiViewPredicate& predicate);
  virtual bool HandlesDown(float x, float y) const;
  virtual bool HandlesUp(float x, float y) const;
  virtual bool HandlesMove(float x, float y) const;
  virtual bool HandlesWheel(float x, float y) const;
  virtual bool HandlesRightDown(float x, float y) const;
  virtual bool HandlesRightUp(float x, float y) const;
  virtual bool HandlesClick(float x, float y) const;
  virtual bool HandlesDoubleClick(float x, float y) const;
  virtual bool HandlesLongPress(float x, float y) const;
  virtual bool HandlesTwoFingerTap(float x, float y) const;
  virtual int32_t DragAxes(float x, float y) const;
  virtual int32_t PinchAxes(float x, float y) const;
  virtual bool WantsTick() const;
  // Ticks what the view holds apart from its children (a form's own pack), at every tick while the
  // view is enabled and not collapsed. What is held asks the window for the ticks it needs itself,
  // so holding it does not make the window tick.
  virtual void TickContent() {}
  virtual bool HandlesTouch(float x, float y) const;

  // ---- identity and place ----
  int32_t Id() const { return id_; }
  RectF GetFrameRect() const { return frame_; }
  const RectF& Frame() const { return frame_; }
  void SetFrame(const RectF& frame) { frame_ = frame; }
  uiPack* GetPack() const { return pack_; }
  uiGroup* GetParent() const { return parent_; }
  uiWindow* GetWindow() const;

  // ---- anchors (each replaces the anchor at that place and returns the view) ----
  uiView* SetXAnchor1(const PointAnchor& a);
  uiView* SetXAnchor2(const PointAnchor& a);
  uiView* SetXSize(const SizeAnchor& a);
  uiView* SetXSpan(const SpanAnchor& a);
  uiView* SetYAnchor1(const PointAnchor& a);
  uiView* SetYAnchor2(const PointAnchor& a);
  uiView* SetYSize(const SizeAnchor& a);
  uiView* SetYSpan(const SpanAnchor& a);
  // Second anchors of both axes become SizeAnchors of that many pixels.
  uiView* SetFixedSize(float width, float height);
  // Any anchor record (custom anchors included) at place 0 x1, 1 x2, 2 y1, 3 y2.
  uiView* SetAnchor(int32_t place, const LayoutAnchor& a);
  LayoutAnchor* Anchor(int32_t place) const;
  // Makes the view draggable with its top-left corner at `position` (pixels from the pack root's
  // top-left) and the given size; kept 10 mm inside the root when dragged (layout_solver.cpp).
  void MakeDraggableAt(float width, float height, PointF position, int32_t unit);

  // ---- visibility and input ----
  void Show(bool bringToFront);
  void Hide(bool collapse);
  // The root window's pointer state (0 none, 1 hover, 2 pressed, 3 dragged, 4 pinched) when this
  // view is the window's pointer view, else 0.
  int32_t GetPointerState() const;
  // Fills every empty input handler with the shared do-nothing function: the view then swallows
  // all input over its frame (a modal mask).
  void CaptureAllInput();

  int64_t lastTickTime = 0;  // wall-clock ms of the last onTick call

 private:
  friend class uiGroup;
  friend class uiPack;

  bool LiveWith(bool handlerSet) const { return handlerSet && IsLive(0, 0); }

  int32_t id_ = INT_MAX;
  std::unique_ptr<LayoutAnchor> anchors_[4];
  uiPack* pack_ = nullptr;
  uiGroup* parent_ = nullptr;
  RectF frame_;
};

// The view that holds `v`: its group, or for the root group of a form's, list item's or block's
// pack the view that owns the pack; null for the root window's root group and outside any pack.
const uiView* ViewHolder(const uiView* v);
// Whether the view is shown in a window: it and every view holding it are shown, up to the root
// window's root group.
bool IsShownInWindow(const uiView* v);

class uiGroup : public uiView {
 public:
  enum LayoutMode : int32_t { kAnchors = 0, kHorizontalSlices = 1, kVerticalSlices = 2 };

  uiGroup() = default;
  explicit uiGroup(int32_t id) : uiView(id) {}
  ~uiGroup() override = default;

  int32_t layoutMode = kAnchors;

  int32_t Kind() const override { return 1; }
  int32_t ChildCount() const override { return static_cast<int32_t>(children_.size()); }
  uiView* ChildAt(int32_t index) const override;
  void CollectDescendants(std::vector<uiView*>& out) const override;
  bool HitsChildren(float x, float y) const override { return IsLive(x, y); }
  uiView* ViewAt(float x, float y, const uiViewPredicate& predicate) override;

  // Attaches the view (and its subtree) to this group and to the group's pack. False, changing
  // nothing, when the view is null or attached, the group is in no pack, or an id clashes.
  bool AddChild(uiView* view);
  const std::vector<uiView*>& Children() const { return children_; }

 private:
  friend class uiPack;
  std::vector<uiView*> children_;
};

}  // namespace Vantir
