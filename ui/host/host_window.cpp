// CVantirWnd, the toolkit side: mouse, touch, key, size and paint handling in client pixels, the
// zoom, and the registry from root window to host.
#include "ui/host/host_window.h"

#include <cmath>
#include <unordered_map>

#include "ui/host/edit_control.h"
#include "ui/host/edit_view.h"
#include "ui/core/key_state.h"

namespace Vantir {

namespace {

// Touch points whose up never arrived are dropped this long after their last sample.
constexpr int64_t kStaleTouchMs = 4999;

std::unordered_map<const uiWindow*, CVantirWnd*>& HostRegistry() {
  static std::unordered_map<const uiWindow*, CVantirWnd*> registry;
  return registry;
}

}  // namespace

CVantirWnd* FindHostWindow(const uiWindow* root) {
  auto& r = HostRegistry();
  auto it = r.find(root);
  return it == r.end() ? nullptr : it->second;
}

CVantirWnd::CVantirWnd(uiClock clock) : root_(std::move(clock)) {}

CVantirWnd::~CVantirWnd() {
  Destroy();
  // A host driven without a native window still owns its edit control and its registry entry.
  DeleteNativeEdit(&root_);
  HostRegistry().erase(&root_);
}

void CVantirWnd::OnWindowCreated() {
  nextTickNs_ = root_.NowNs() + 10'000'000;
  HostRegistry()[&root_] = this;
  if (onCreated) onCreated(&root_);
}

void CVantirWnd::OnWindowDestroying() {
  DeleteNativeEdit(&root_);
  edit_ = nullptr;
  HostRegistry().erase(&root_);
}

bool CVantirWnd::EditHit(float x, float y) const {
  if (!edit_ || !edit_->IsVisible()) return false;
  const RectI r = edit_->ClientRect();
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void CVantirWnd::ReleaseButtons() {
  if (leftDown_ || rightDown_) SetCapture(false);
  if (leftDown_ && root_.MouseStateValue() == uiWindow::kMouseDown) root_.SetMouseState(uiWindow::kMouseUp);
  leftDown_ = rightDown_ = false;
}

void CVantirWnd::OnMouseMessage(MouseMessage kind, float clientX, float clientY, bool synthesised,
                                int16_t wheelDelta) {
  if (touchActive_ || synthesised) {
    if (touchActive_) {
      const int64_t now = root_.NowMs();
      for (auto it = touches_.begin(); it != touches_.end();) {
        it = now - it->second.time > kStaleTouchMs ? touches_.erase(it) : std::next(it);
      }
      if (touches_.empty()) touchActive_ = false;
    }
    return;
  }
  // The edit control is a window of its own above the root: it takes the presses over it, and a
  // press anywhere else takes the focus from it (which ends the editing) before the toolkit sees it.
  if (edit_) {
    if (kind == MouseMessage::kLeftDown && EditHit(clientX, clientY)) {
      editMouseDown_ = true;
      edit_->OnMouseDown(clientX, clientY);
      return;
    }
    if (editMouseDown_ && (kind == MouseMessage::kMove || kind == MouseMessage::kLeftUp)) {
      if (kind == MouseMessage::kMove) edit_->OnMouseMove(clientX, clientY);
      if (kind == MouseMessage::kLeftUp) {
        editMouseDown_ = false;
        edit_->OnMouseUp(clientX, clientY);
      }
      return;
    }
    if ((kind == MouseMessage::kLeftDown || kind == MouseMessage::kRightDown) && edit_->HasFocus()) {
      edit_->KillFocus();
    }
  }
  const float x = clientX / zoom_, y = clientY / zoom_;
  switch (kind) {
    case MouseMessage::kLeftDown:
      SetCapture(true);
      root_.OnDown(x, y);
      leftDown_ = true;
      break;
    case MouseMessage::kLeftUp:
      SetCapture(false);
      root_.OnUp(x, y);
      leftDown_ = false;
      break;
    case MouseMessage::kMove:
      root_.OnMove(x, y);
      break;
    case MouseMessage::kWheel:
      root_.OnWheel(x, y, wheelDelta);
      break;
    case MouseMessage::kRightDown:
      SetCapture(true);
      root_.OnRightDown(x, y);
      rightDown_ = true;
      break;
    case MouseMessage::kRightUp:
      SetCapture(false);
      root_.OnRightUp(x, y);
      rightDown_ = false;
      break;
  }
}

void CVantirWnd::OnTouchInput(const std::vector<TouchInput>& inputs) {
  for (const TouchInput& in : inputs) {
    uiPoint sample{in.x / zoom_, in.y / zoom_, 0, root_.NowMs()};
    const int64_t id = static_cast<int64_t>(in.id);
    if (in.flags & TouchInput::kDown) {
      sample.state = uiPoint::kTouchDown;
    } else if (in.flags & TouchInput::kMove) {
      sample.state = uiPoint::kTouchMoved;
      auto it = touches_.find(id);
      if (touchActive_ && it != touches_.end() && it->second.state == uiPoint::kTouchMoved &&
          std::fabs(it->second.x - sample.x) <= 1e-6f && std::fabs(it->second.y - sample.y) <= 1e-6f) {
        continue;
      }
    } else if (in.flags & TouchInput::kUp) {
      sample.state = uiPoint::kTouchUp;
    } else {
      continue;
    }
    touches_[id] = sample;
    const TouchPoints changed{{id, sample}};
    ReleaseButtons();
    touchActive_ = true;
    root_.OnTouch(static_cast<uint32_t>(sample.state), changed, touches_);
    if (sample.state == uiPoint::kTouchUp) {
      touches_.erase(id);
      if (touches_.empty()) touchActive_ = false;
    }
  }
}

void CVantirWnd::OnSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  clientWidth_ = width;
  clientHeight_ = height;
  root_.Root()->SetFrame(RectF{0, 0, width / zoom_, height / zoom_});
  root_.Layout();
  if (canvas_.HasTarget()) canvas_.ResizeWindow(width, height);
  Invalidate();
}

void CVantirWnd::OnPaint() {
  needsPaint_ = false;
  if (clientWidth_ <= 0 || clientHeight_ <= 0) return;
  if (!canvas_.HasTarget()) {
    if (!canvas_.BindWindow(this, clientWidth_, clientHeight_)) return;
  }
  canvas_.BeginDraw();
  {
    EndDrawGuard guard(canvas_);
    const bool scaled = zoom_ != 1.0f;
    if (scaled) {
      canvas_.Save();
      canvas_.Scale(zoom_, zoom_);
    }
    root_.Paint(&canvas_);
    if (scaled) canvas_.Restore();
    if (edit_ && edit_->IsVisible()) edit_->Draw(canvas_);
  }
  Present();
}

void CVantirWnd::SetZoom(float z) {
  if (std::fabs(z - zoom_) <= 1e-6f || std::fabs(z) <= 1e-6f) return;
  ReleaseButtons();
  if (touchActive_) {
    touches_.clear();
    touchActive_ = false;
  }
  zoom_ = z;
  root_.Root()->SetFrame(RectF{0, 0, clientWidth_ / zoom_, clientHeight_ / zoom_});
  root_.Layout();
  Invalidate();
}

void CVantirWnd::OnTimer() {
  ReleaseHiddenField(&root_);
  root_.Tick();
}

bool CVantirWnd::OnKeyDown(int32_t keyCode, bool ctrl, bool shift, bool repeat) {
  ReleaseHiddenField(&root_);
  if (edit_ && edit_->HasFocus() && edit_->OnKeyDown(keyCode, ctrl, shift)) return true;
  // A held key repeats in the field only (the caret, deleting); anywhere else one press is one key.
  if (repeat) return false;
  // Handlers that ask which modifiers are held learn those this key came with.
  const KeyEventModifiers held(KeyModifiers{ctrl, shift});
  return root_.OnKeyDown(keyCode);
}

void CVantirWnd::OnTextInput(const std::string& utf8) {
  ReleaseHiddenField(&root_);
  if (edit_ && edit_->HasFocus()) edit_->OnTextInput(utf8);
}

void CVantirWnd::OnTextEditing(const std::string& utf8, int cursor) {
  ReleaseHiddenField(&root_);
  if (edit_ && edit_->HasFocus()) edit_->OnComposition(utf8, cursor);
}

}  // namespace Vantir
