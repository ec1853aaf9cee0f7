// Forms: the base of every dialog, panel and side-panel item. A form is one view in the tree that
// holds it, but its content lives in a pack of its own (ids of its own, a coordinate space whose
// origin is the form's top-left corner, its own layout run). The form draws that pack inside its
// frame, forwards hit tests into it, lays it out whenever the form is placed and ticks its views.
// Shown modally or modelessly by the root window (form_stack.cpp) or attached to any group.
//
// Ownership: the form owns its pack, which owns the form's views; the form itself is owned by the
// pack it is registered in. UI thread only.
#pragma once

#include "ui/core/ui_pack.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiForm : public uiView {
 public:
  uiForm();
  explicit uiForm(int32_t id);
  ~uiForm() override;

  // The form's own pack: add views with AddView, lay them out with Layout. Handlers of its views
  // receive window coordinates like all others.
  uiPack& Pack() { return pack_; }

  uiDrawHandler onDrawBelow;  // drawn before the form's pack
  uiDrawHandler onDrawAbove;  // drawn after it

  bool HitsChildren(float x, float y) const override { return IsLive(x, y); }
  // Ticks the form's own pack: the views in it that tick ask the window for their ticks, so an idle
  // form keeps no window awake.
  void TickContent() override;
  uiView* ViewAt(float x, float y, const uiViewPredicate& predicate) override;

  // Makes the form draggable at its place, or centred in the root when not placed yet.
  void MakeDraggable(float width, float height, int32_t unit);

 private:
  void InstallHandlers();
  // Gives the own pack the window of the holding pack; false when the form is in no windowed pack.
  bool SyncWindow();

  uiPack pack_;
};

}  // namespace Vantir
