// A pack: the id namespace and coordinate space of a tree of views. The root window is a pack, and
// every form, list item and side-panel block owns one. The pack registers its views by id, owns
// them (removing with deletion or destroying the pack deletes them), lays them out by their anchors
// (layout_solver.cpp), draws the tree, hit-tests it and ticks it. Its root group (id 0) is embedded
// and never registered. UI thread only.
#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class Canvas;
class uiWindow;

// Ids with a meaning of their own in the root window's pack.
inline constexpr int32_t kFirstModalMaskId = 0x20000;
inline constexpr int32_t kToastId = 0x30000;
// A view attached with INT_MAX draws a free id of kFirstDrawnId..kMaxDrawnId. The ids forms give
// their views stay below kFirstDrawnId: a form attaches some of its views with their own ids after
// others whose ids were drawn, and a drawn id that took one of those ids would make that attach
// fail and leave the view out of the form.
inline constexpr int32_t kFirstDrawnId = 0x4000;
inline constexpr int32_t kMaxDrawnId = 65535;

class uiPack {
 public:
  uiPack();
  // Removes and deletes every registered view.
  virtual ~uiPack();
  uiPack(const uiPack&) = delete;
  uiPack& operator=(const uiPack&) = delete;

  // Draws the tree: translated by `offset`, each view clipped to its frame and its ancestors'.
  virtual void Draw(Canvas* canvas);

  // 0 gives the root group; otherwise the registered view or null.
  uiView* FindView(int32_t id) const;
  // Attaches the view and its descendants under the root group (uiGroup::AddChild); false when it
  // did not join. A detached view that cannot join (its id or a descendant's is taken, or no id is
  // free) stays out of the tree but belongs to the pack from then on, which deletes it with itself,
  // and the failure is written to the program's log. So a form that attaches its views without
  // looking at the result leaks nothing, and the pointer it kept stays valid while it lives.
  // Code that must keep a refused view (a list that owns its item views) calls AddChild on Root().
  bool AddView(uiView* view);
  // Unregisters the view and its descendants (0: every view), deleting them when asked.
  bool RemoveView(int32_t id, bool deleteViews);
  // Sets the visibility of the view and of every descendant.
  bool SetVisibility(int32_t id, int32_t value);
  // Moves the view to the end of its parent's children (drawn last).
  bool BringToFront(int32_t id);
  // Places every view by its anchors; 0 when every shown view is placed, else the id of a view
  // that could not be (layout_solver.cpp).
  int32_t Layout();
  // The view at window point (x, y) (the root group's ViewAt at x - offset.x, y - offset.y).
  uiView* ViewAt(float x, float y, const uiViewPredicate& predicate);
  // Runs the tick handlers of the view and its subtree that are due.
  void TickViews(uiView* view);
  // The root window's repaint flag: returns it and clears it (false for a pack without window).
  bool TakeDirtyFlag();

  uiGroup* Root() { return &root_; }
  const uiGroup* Root() const { return &root_; }
  uiWindow* Window() const { return window_; }
  void SetWindow(uiWindow* window) { window_ = window; }
  size_t ViewCount() const { return registry_.size(); }
  const std::unordered_map<int32_t, uiView*>& Registry() const { return registry_; }
  // Millimetres per logical pixel of the window, 0.2 without one.
  float UnitScale() const;

  uiView* owner = nullptr;  // the form, list or block that owns this pack; null for the root window
  PointF offset;            // pack coordinates to the coordinates of the pack that draws it

 protected:
  void DrawView(Canvas* canvas, uiView* view);

 private:
  friend class uiGroup;

  // A free id of kFirstDrawnId..kMaxDrawnId, or 0 when every one is taken.
  int32_t DrawFreeId();
  // Ends the window's gesture when it belongs to the view.
  void EndGestureOf(uiView* view);

  // Keeps a view AddView refused, with its descendants that belong to no pack, for deletion.
  void KeepRefused(uiView* view);

  std::unordered_map<int32_t, uiView*> registry_;
  std::vector<uiView*> refused_;  // deleted by the destructor, descendants before their view
  uiWindow* window_ = nullptr;
  uiGroup root_;
  std::minstd_rand idSource_;
};

}  // namespace Vantir
