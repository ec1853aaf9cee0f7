// uiEditView and the edit registry: binding the window's edit control to a view, copying its text
// back, and ending the editing on focus loss or Enter.
#include "ui/host/edit_view.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "render/canvas/canvas.h"
#include "ui/host/edit_control.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/host/host_window.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {

// Keeps one edit control per window and lends it to whichever view is being edited. The control's
// `bound` pointer is the shared state: BeginEdit sets it last, and the change, focus and Enter
// callbacks follow it to the view they update. Paths that end the editing clear `bound` before
// they call the view's handlers, so a handler finds IsEditing false and a later focus loss cannot
// end the same editing twice. A view that is not bound draws its own text.
struct EditEntry {
  bool multiLine = false;
  std::unique_ptr<CVantirEdit> control;
};

std::unordered_map<const uiWindow*, EditEntry>& EditRegistry() {
  static std::unordered_map<const uiWindow*, EditEntry> registry;
  return registry;
}

// A control whose view has left its window is unbound before any notification is handled.
void CheckBinding(CVantirEdit* control) {
  uiEditView* v = control->bound;
  // After unbinding, the callbacks find no view and only hide the control; the detached view gets
  // no onEditEnd or onTextChanged.
  if (v && (!v->GetPack() || !v->GetWindow())) control->bound = nullptr;
}

void ControlLostFocus(CVantirEdit* control) {
  CheckBinding(control);
  if (uiEditView* v = control->bound) {
    control->bound = nullptr;
    if (v->onEditEnd) v->onEditEnd(v);
  }
  control->Show(false);
}

void ControlEnter(CVantirEdit* control) {
  CheckBinding(control);
  uiEditView* v = control->bound;
  if (!v) {
    control->Show(false);
  } else if (!v->multiLine) {
    control->bound = nullptr;
    if (v->onEditEnd) v->onEditEnd(v);
    if (v->onEnter) v->onEnter(v);
    control->Show(false);
  } else if (v->onEnter) {
    // The view stays bound here, so editing goes on and the control handles the Enter itself
    // afterwards.
    v->onEnter(v);
  }
}

// The text a field shows when it is not being edited.
void DrawField(uiView* view, Canvas* canvas) {
  auto* v = static_cast<uiEditView*>(view);
  // The host draws the control over the root's painting, so the field leaves its place to it.
  if (v->IsEditing()) return;
  const RectF& f = v->Frame();
  canvas->SetFillColor(v->backColor);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
  std::string shown = v->Text();
  if (v->password) {
    std::string masked;
    for (unsigned char c : shown) {
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "aé" is 61
      // C3 A9, where A9 & C0 is 80, so two circles are shown.
      if ((c & 0xC0) != 0x80) masked += "\u25CF";
    }
    shown = masked;
  }
  canvas->SetFont(v->fontFace, v->fontSize / ViewUnitScale(v));
  canvas->SetTextColor(v->textColor);
  RectF box = f;
  box.Grow(2, 0, -2, 0);
  // A multi-line field wraps its text in its frame, as the control does while editing.
  if (v->multiLine) {
    canvas->DrawAlignedText(shown, box, {.vAlign = Canvas::TextVAlign::kTop, .boxed = true});
  } else {
    canvas->DrawAlignedText(shown, box, {.vAlign = Canvas::TextVAlign::kCentre});
  }
}

}  // namespace

void EditControlChanged(CVantirEdit* control) {
  CheckBinding(control);
  uiEditView* v = control->bound;
  if (!v) {
    control->Show(false);
    return;
  }
  // Written straight to `text_`: SetText would send the text back to the control while the view is
  // bound.
  v->text_ = control->Text();
  if (v->onTextChanged) v->onTextChanged(v);
}

CVantirEdit* GetNativeEdit(uiWindow* window, bool create, bool multiLine) {
  auto& registry = EditRegistry();
  auto it = registry.find(window);
  if (it != registry.end()) {
    // With `create` false the line mode is ignored and the existing control is returned whatever
    // its mode.
    if (!create || it->second.multiLine == multiLine) return it->second.control.get();
    DeleteNativeEdit(window);
  }
  if (!create) return nullptr;
  CVantirWnd* host = FindHostWindow(window);
  if (!host) return nullptr;
  auto control = std::make_unique<CVantirEdit>(host, multiLine);
  control->onChange = EditControlChanged;
  control->onKillFocus = ControlLostFocus;
  control->onEnter = ControlEnter;
  CVantirEdit* raw = control.get();
  registry[window] = EditEntry{multiLine, std::move(control)};
  // The registry owns the control; the host gets a plain pointer, which DeleteNativeEdit must
  // clear before the control dies.
  host->SetEditControl(raw);
  return raw;
}

void ReleaseHiddenField(uiWindow* window) {
  CVantirEdit* control = GetNativeEdit(window, false, false);
  if (!control || !control->HasFocus()) return;
  // A focused control with no bound view gives up the focus too.
  if (!control->bound || !IsShownInWindow(control->bound) || control->bound->GetWindow() != window) {
    control->KillFocus();
  }
}

void DeleteNativeEdit(uiWindow* window) {
  auto& registry = EditRegistry();
  auto it = registry.find(window);
  if (it == registry.end()) return;
  if (CVantirWnd* host = FindHostWindow(window)) host->SetEditControl(nullptr);
  // Deleting a focused control takes the focus with it: the bound view's editing ends first.
  it->second.control->onKillFocus = nullptr;
  if (uiEditView* v = it->second.control->bound) {
    it->second.control->bound = nullptr;
    if (v->onEditEnd) v->onEditEnd(v);
  }
  // Erased by key, not through `it`, because onEditEnd may have changed the registry.
  registry.erase(window);
}

uiEditView::uiEditView() { Init(); }
uiEditView::uiEditView(int32_t id) : uiView(id) { Init(); }

uiEditView::~uiEditView() {
  // Searches all windows, since the view may already have left its own; a control left bound would
  // call into a destroyed view.
  for (auto& [window, entry] : EditRegistry()) {
    if (entry.control->bound == this) {
      entry.control->bound = nullptr;
      entry.control->Show(false);
    }
  }
}

void uiEditView::Init() {
  onClick = [](uiView* v, float, float) { static_cast<uiEditView*>(v)->BeginEdit(); };
  // The control has its own client rectangle, so it must be moved again at each layout, including
  // those that a resize or a zoom change causes.
  onLayout = [](uiView* v) {
    auto* self = static_cast<uiEditView*>(v);
    uiWindow* w = self->GetWindow();
    CVantirEdit* control = w ? GetNativeEdit(w, false, self->multiLine) : nullptr;
    if (control && control->bound == self) self->PlaceControl(control);
  };
  onDraw = DrawField;
}

bool uiEditView::IsEditing() const {
  uiWindow* w = GetWindow();
  CVantirEdit* control = w ? GetNativeEdit(w, false, multiLine) : nullptr;
  return control && control->bound == this;
}

void uiEditView::PlaceControl(CVantirEdit* control) const {
  const CVantirWnd* host = FindHostWindow(GetWindow());
  const float zoom = host ? host->GetZoom() : 1.0f;
  RectF r = Frame();
  r.Offset(GetPack()->offset.x, GetPack()->offset.y);
  // Frame units become client pixels, truncated, with one pixel added to the size: at zoom 1.5 a
  // left of 10.5 and a width of 20.3 give 15 and 31. An empty frame still yields a one-pixel
  // control.
  const int left = static_cast<int>(r.left * zoom), top = static_cast<int>(r.top * zoom);
  const int width = static_cast<int>(r.Width() * zoom) + 1, height = static_cast<int>(r.Height() * zoom) + 1;
  control->MoveTo(RectI{left, top, left + width, top + height});
  if (host) const_cast<CVantirWnd*>(host)->Invalidate();
}

bool uiEditView::BeginEdit() {
  uiWindow* w = GetWindow();
  if (!w) return false;
  CVantirEdit* control = GetNativeEdit(w, true, multiLine);
  if (!control) return false;
  // Another field still editing ends first, as it would when the focus moved here.
  if (control->bound && control->bound != this) control->KillFocus();
  previousText_ = text_;
  // Runs before the view's settings are read below, so a handler can still change the text,
  // colours or limit for this editing.
  if (onEditBegin) onEditBegin(this);
  control->SetBackColor(Color::WithAlpha(backColor, 255));
  control->SetTextColor(Color::WithAlpha(textColor, 255));
  const CVantirWnd* host = FindHostWindow(w);
  // The control is drawn outside the canvas's zoom, so its font must include it: 3.8 at a unit
  // scale of 0.2 is 19, and 38 at zoom 2.
  const float px = fontSize / w->GetUnitScale() * (host ? host->GetZoom() : 1.0f);
  control->SetFont(fontFace, static_cast<float>(RoundToInt32(px)));
  control->SetReadOnly(readOnly);
  control->SetDigitsOnly(digitsOnly);
  control->SetPasswordChar(password ? CVantirEdit::kPasswordChar : 0);
  control->SetLimit(textLimit);
  control->SetVScrollBar(multiLine && verticalScrollBar);
  PlaceControl(control);
  // On an unbound control the resulting onChange copies nothing to the view but hides the control,
  // so Show(true) has to come later.
  control->SetText(text_);
  // Measured after SetText, which may have cut the text to the limit: position 10 in four
  // characters becomes 4.
  const int32_t caret = caretPosition < 0 ? control->Length() : std::min(caretPosition, control->Length());
  control->SetSelection(caret, caret);
  control->ScrollToCaret();
  control->Show(true);
  control->SetFocus();
  w->Invalidate();
  control->bound = this;
  return true;
}

void uiEditView::SelectAll() {
  if (IsEditing()) GetNativeEdit(GetWindow(), false, multiLine)->SelectAll();
}

void uiEditView::SetText(const std::string& text) {
  if (text == text_) return;
  if (IsEditing()) {
    // The control's onChange brings the text back, cut to the limit, and fires onTextChanged;
    // PreviousText keeps the text from when the editing began.
    GetNativeEdit(GetWindow(), false, multiLine)->SetText(text);
    return;
  }
  previousText_ = text_;
  text_ = text;
  if (onTextChanged) onTextChanged(this);
}

}  // namespace Vantir
