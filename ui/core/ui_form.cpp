// uiForm: a view whose content is a pack of its own, drawn, laid out, hit-tested and ticked
// through the form.
#include "ui/core/ui_form.h"

#include "render/canvas/canvas.h"
#include "ui/core/json_members.h"
#include "ui/core/ui_window.h"

namespace Vantir {

// Wires a view to a pack it owns through handlers set in both constructors. The layout handler
// places that pack at the form's corner in window coordinates and gives its root the form's size;
// drawing and hit tests rely on that offset. Drawing, layout and ticks first call SyncWindow and
// do nothing while the holding pack has no window.
uiForm::uiForm() { InstallHandlers(); }
uiForm::uiForm(int32_t id) : uiView(id) { InstallHandlers(); }

uiForm::~uiForm() {
  // The own pack's views may still be the window's gesture view: end it while they exist.
  pack_.RemoveView(0, true);
}

void uiForm::InstallHandlers() {
  pack_.owner = this;
  onDraw = [](uiView* v, Canvas* canvas) {
    auto* form = static_cast<uiForm*>(v);
    if (!form->SyncWindow()) return;
    if (form->onDrawBelow) form->onDrawBelow(form, canvas);
    const PointF holder = form->GetPack()->offset;
    canvas->Save();
    // The canvas already carries the holder's offset, and pack_.offset includes it too, so it is
    // taken off once here. With a holder at x 100 and a form at 20, the pack draws at 100 - 100 +
    // 120 = 120.
    canvas->Translate(-holder.x, -holder.y);
    form->pack_.Draw(canvas);
    canvas->Restore();
    if (form->onDrawAbove) form->onDrawAbove(form, canvas);
  };
  onLayout = [](uiView* v) {
    auto* form = static_cast<uiForm*>(v);
    if (!form->SyncWindow()) return;
    const PointF holder = form->GetPack()->offset;
    const RectF& f = form->Frame();
    form->pack_.offset = PointF{f.left + holder.x, f.top + holder.y};
    form->pack_.Root()->SetFrame(RectF{0, 0, f.Width(), f.Height()});
    form->pack_.Layout();
  };
}

void uiForm::TickContent() {
  if (SyncWindow()) pack_.TickViews(pack_.Root());
}

bool uiForm::SyncWindow() {
  uiPack* holder = GetPack();
  uiWindow* window = holder ? holder->Window() : nullptr;
  if (!window) return false;
  if (pack_.Window() != window) {
    if (uiWindow* old = pack_.Window()) {
      uiView* gestureView = old->PointerView();
      // A gesture on one of this pack's views is ended in the old window before the pack changes
      // windows, because afterwards pack_ no longer leads to that window.
      if (gestureView && gestureView->GetPack() == &pack_) old->EndGesture(nullptr);
    }
    pack_.SetWindow(window);
  }
  return true;
}

uiView* uiForm::ViewAt(float x, float y, const uiViewPredicate& predicate) {
  if (!Frame().Contains(x, y) || !IsLive(x, y)) return nullptr;
  const PointF holder = GetPack()->offset;
  // The point arrives in holder coordinates and pack_ expects window coordinates. The form itself
  // is only offered to the predicate when no inner view matches.
  if (uiView* found = pack_.ViewAt(x + holder.x, y + holder.y, predicate)) return found;
  return predicate(this) ? this : nullptr;
}

void uiForm::MakeDraggable(float width, float height, int32_t unit) {
  uiPack* holder = GetPack();
  if (JsonMemberAsBool(properties, "VANTIR_DRAGGABLE") || !holder) return;
  const RectF& root = holder->Root()->Frame();
  const RectF& f = Frame();
  PointF position;
  if (f.left != 0 || f.top != 0 || f.right != 0 || f.bottom != 0) {
    position = PointF{f.left - root.left, f.top - root.top};
  } else if (root.left != 0 || root.top != 0 || root.right != 0 || root.bottom != 0) {
    const LayoutLength w(unit, width), h(unit, height);
    const float mmPerPixel = holder->UnitScale();
    // In an 800 by 600 root, a form of 200 by 100 pixels lands at (300, 250), relative to the
    // root's corner.
    position = PointF{(root.Width() - w.ToPixels(mmPerPixel)) / 2, (root.Height() - h.ToPixels(mmPerPixel)) / 2};
  }
  MakeDraggableAt(width, height, position, unit);
}

}  // namespace Vantir
