// The root window's modal and modeless forms: modal forms sit in full-window mask groups that
// swallow the input below them (only the top mask tints the screen); modeless forms hang directly
// from the root group and may close at a press outside them.
#include <algorithm>

#include "render/canvas/canvas.h"
#include "ui/core/json_members.h"
#include "ui/core/ui_form.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// The four bytes red, green, blue, alpha in memory order, read as a little-endian integer.
int64_t PackColor(Color c) {
  return int64_t{c.r} | int64_t{c.g} << 8 | int64_t{c.b} << 16 | int64_t{c.a} << 24;
}

Color UnpackColor(int64_t packed) {
  return Color{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
}

bool IsModeless(const uiView* v) { return JsonMemberAsBool(v->properties, "VANTIR_MODALESS"); }

// Removes, with deletion and in ascending id order, every child of the root group above `view`
// except the toast overlay. False when a removal fails.
bool RemoveViewsAbove(uiPack& pack, uiView* view) {
  const auto& children = pack.Root()->Children();
  auto it = std::find(children.begin(), children.end(), view);
  if (it == children.end()) return false;
  std::vector<int32_t> ids;
  for (++it; it != children.end(); ++it) {
    if ((*it)->Id() != kToastId) ids.push_back((*it)->Id());
  }
  std::sort(ids.begin(), ids.end());
  for (int32_t id : ids) {
    if (!pack.RemoveView(id, true)) return false;
  }
  return true;
}

}  // namespace

uiGroup* uiWindow::PushForm(uiForm* form, Color maskColor, bool closeOnMaskClick) {
  if (!form) return nullptr;
  auto* mask = new uiGroup(nextFormId_);
  FillPackRoot(mask);
  if (closeOnMaskClick) {
    mask->onClick = [](uiView* v, float, float) {
      // Safe while the click is dispatched: the removal makes the recognisers forget the mask.
      if (uiWindow* w = v->GetWindow()) w->PopForm();
    };
  }
  mask->CaptureAllInput();
  mask->properties["VANTIR_MASKCOLOR"] = PackColor(maskColor);
  if (!Root()->AddChild(mask)) {
    delete mask;
    return nullptr;
  }
  if (!mask->AddChild(form)) {
    RemoveView(mask->Id(), true);
    return nullptr;
  }
  ++nextFormId_;
  RefreshMasks();
  Layout();
  Invalidate();
  return mask;
}

void uiWindow::RefreshMasks() {
  for (int32_t id = kFirstModalMaskId; id < nextFormId_; ++id) {
    uiView* mask = FindView(id);
    if (!mask) continue;
    bool found = false;
    const Color c = UnpackColor(JsonMemberAsInt(mask->properties, "VANTIR_MASKCOLOR", &found));
    if (id == nextFormId_ - 1 && found && !(c == Color{})) {
      mask->onDraw = [c](uiView* v, Canvas* canvas) {
        const RectF& f = v->Frame();
        if (f.Width() <= 0 || f.Height() <= 0) return;
        canvas->SetFillColor(c);
        canvas->DrawRect(f, Canvas::DrawMode::kFill);
      };
    } else {
      mask->onDraw = nullptr;
    }
  }
}

bool uiWindow::PopForm() {
  if (nextFormId_ <= kFirstModalMaskId) return false;
  uiView* mask = FindView(nextFormId_ - 1);
  if (!mask) return false;
  if (!RemoveViewsAbove(*this, mask)) return false;
  if (!RemoveView(mask->Id(), true)) return false;
  --nextFormId_;
  RefreshMasks();
  Layout();
  Invalidate();
  return true;
}

void uiWindow::ShowModeless(uiForm* form, bool closeOnOutsideClick) {
  if (!form || !Root()->AddChild(form)) return;
  form->properties["VANTIR_MODALESS"] = true;
  if (closeOnOutsideClick) {
    form->properties["VANTIR_OUTCLICKTOCLOSE"] = true;
  } else {
    form->properties.erase("VANTIR_OUTCLICKTOCLOSE");
  }
  Layout();
  Invalidate();
}

bool uiWindow::CloseModeless(int32_t id) {
  uiView* view = id == 0 ? nullptr : FindView(id);
  if (!view || !IsModeless(view) || view->GetParent() != Root()) return false;
  if (!RemoveViewsAbove(*this, view)) return false;
  if (!RemoveView(id, true)) return false;
  Layout();
  Invalidate();
  return true;
}

void uiWindow::CloseOutsideModeless(float x, float y) {
  // Decide first, close afterwards: closing a lower form removes the forms above it, so a walk
  // that closed as it went would stop at the first form containing the point and leave a lower
  // form open whose closing should have taken that one with it.
  int32_t lowestToClose = 0;
  const auto& children = Root()->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const uiView* v = *it;
    if (v->Id() == kToastId || v->Id() >= kFirstModalMaskId) continue;
    if (!IsModeless(v) || !JsonMemberAsBool(v->properties, "VANTIR_OUTCLICKTOCLOSE")) break;
    RectF f = v->Frame();
    f.Offset(offset.x, offset.y);
    if (!f.Contains(x, y)) lowestToClose = v->Id();
  }
  if (lowestToClose != 0) CloseModeless(lowestToClose);
}

}  // namespace Vantir
