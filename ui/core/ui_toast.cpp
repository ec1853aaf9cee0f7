// uiAutoHide and uiToast: the self-hiding view and the toast with its cross-thread request.
#include "ui/core/ui_toast.h"

#include "render/canvas/canvas.h"
#include "ui/core/measure_canvas.h"
#include "ui/core/ui_window.h"

namespace Vantir {

namespace {
constexpr float kToastPaddingMm = 3.0f;
}  // namespace

uiAutoHide::uiAutoHide() { InstallTick(); }
uiAutoHide::uiAutoHide(int32_t id) : uiView(id) { InstallTick(); }

void uiAutoHide::InstallTick() {
  onTick = [](uiView* v) {
    auto* self = static_cast<uiAutoHide*>(v);
    uiWindow* w = self->GetWindow();
    if (self->duration == 0 || !w) return;
    if ((w->NowNs() - self->shownAtNs) / 1000000 >= static_cast<int64_t>(self->duration)) {
      self->Hide();
    } else {
      w->RequestTickAt(self->shownAtNs + static_cast<int64_t>(self->duration) * 1000000);
    }
  };
}

void uiAutoHide::Hide() {
  if (uiPack* pack = GetPack()) {
    pack->SetVisibility(Id(), kCollapsed);
    pack->Layout();
    if (pack->Window()) pack->Window()->Invalidate();
  }
  duration = 0;
}

uiToast::uiToast() : uiAutoHide(kToastId) {
  clampMode = kClampInside;
  SetXAnchor1(shown_.xAnchor);
  SetYAnchor1(shown_.yAnchor);
  SetAnchor(1, CustomAnchor());
  SetAnchor(3, CustomAnchor());
  customWidth = [](uiView* v, const LayoutIdSet&, const LayoutIdSet&, const LayoutIdSet&, float& value) {
    const auto* t = static_cast<uiToast*>(v);
    value = t->textWidth_ + LayoutLength::Mm(kToastPaddingMm).ToPixels(t->GetPack()->UnitScale());
    return true;
  };
  customHeight = [](uiView* v, const LayoutIdSet&, const LayoutIdSet&, const LayoutIdSet&, float& value) {
    const auto* t = static_cast<uiToast*>(v);
    value = t->textHeight_ + LayoutLength::Mm(kToastPaddingMm).ToPixels(t->GetPack()->UnitScale());
    return true;
  };
  onDraw = [](uiView* v, Canvas* canvas) { static_cast<uiToast*>(v)->DrawToast(canvas); };
}

void uiToast::RequestShow(const uiToastSpec& spec, uint32_t durationMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spec.keepsItsTime) {
    keptPending_.emplace_back(spec, durationMs);
    keptRequest_.store(true);
    return;
  }
  pending_ = spec;
  pendingDuration_ = durationMs;
  request_.store(kShow);
}

void uiToast::RequestHide() { request_.store(kHide); }

bool uiToast::HoldsOffOthers() const {
  const uiWindow* w = GetWindow();
  if (!w || visibility != kShown || !shown_.keepsItsTime) return false;
  return unpaintedDuration_ > 0 ||
         (duration > 0 && (w->NowNs() - shownAtNs) / 1000000 < static_cast<int64_t>(duration));
}

uiToast* uiToast::ToastOf(uiPack* rootPack, bool create) {
  auto* toast = static_cast<uiToast*>(rootPack->FindView(kToastId));
  if (toast || !create) return toast;
  toast = new uiToast;
  toast->visibility = kCollapsed;
  return rootPack->AddView(toast) ? toast : nullptr;
}

void uiToast::Update(uiPack* rootPack) {
  if (!rootPack) return;
  // Take each request first: a request written while this step runs stays for the next tick, and
  // the spec it goes with is only read under the mutex.
  uiToast* toast = ToastOf(rootPack, false);
  // The next toast that keeps its time waits for the time of the one on screen (a hide, below,
  // still takes that one off).
  if (keptRequest_.load() && !(toast && toast->HoldsOffOthers())) {
    if ((toast = ToastOf(rootPack, true))) PresentKept(toast);
    return;  // an ordinary request stays asked: it waits behind this one
  }
  // A show asked while a toast that keeps its time is up stays asked until that one is done.
  if (toast && request_.load() == kShow && toast->HoldsOffOthers()) return;
  const int32_t request = request_.exchange(kNone);
  if (request == kNone) return;
  if (request == kHide) {
    if (toast) toast->Hide();
    return;
  }
  toast = ToastOf(rootPack, true);
  if (toast) PresentAsked(toast);
}

void uiToast::PresentAsked(uiToast* toast) {
  uiToastSpec spec;
  uint32_t durationMs = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    spec = pending_;
    durationMs = pendingDuration_;
  }
  toast->Present(spec, durationMs);
}

void uiToast::PresentKept(uiToast* toast) {
  std::pair<uiToastSpec, uint32_t> kept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keptPending_.empty()) return;
    kept = std::move(keptPending_.front());
    keptPending_.pop_front();
    keptRequest_.store(!keptPending_.empty());
  }
  toast->Present(kept.first, kept.second);
}

void uiToast::Present(const uiToastSpec& spec, uint32_t durationMs) {
  shown_ = spec;
  uiPack* pack = GetPack();
  const float mmPerPixel = pack ? pack->UnitScale() : kDefaultUnitScale;
  MeasureCanvasRecord& m = MeasureCanvas();
  textWidth_ = textHeight_ = 0;
  if (m.ready) {
    m.canvas.SetFont(std::string(), spec.fontSize / mmPerPixel);
    const RectF box = m.canvas.MeasureText(0, 0, spec.text);
    textWidth_ = box.Width();
    textHeight_ = box.Height();
  }
  SetXAnchor1(spec.xAnchor);
  SetYAnchor1(spec.yAnchor);
  if (pack) {
    pack->SetVisibility(Id(), kShown);
    pack->BringToFront(Id());
    pack->Layout();
    if (pack->Window()) pack->Window()->Invalidate();
  }
  uiWindow* w = GetWindow();
  shownAtNs = w ? w->NowNs() : 0;
  // A toast that must be read counts its time from when it is first painted: at start-up the
  // window's first frame can come seconds after the toast was asked for.
  duration = spec.keepsItsTime ? 0 : durationMs;
  unpaintedDuration_ = spec.keepsItsTime ? durationMs : 0;
}

void uiToast::DrawToast(Canvas* canvas) {
  if (unpaintedDuration_ > 0) {
    duration = unpaintedDuration_;
    unpaintedDuration_ = 0;
    if (uiWindow* w = GetWindow()) shownAtNs = w->NowNs();
  }
  const RectF& f = Frame();
  canvas->SetFillColor(shown_.backColor);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
  const float mmPerPixel = GetPack() ? GetPack()->UnitScale() : kDefaultUnitScale;
  canvas->SetFont(std::string(), shown_.fontSize / mmPerPixel);
  if (!(canvas->CurrentState().textColor == shown_.textColor)) canvas->SetTextColor(shown_.textColor);
  const RectF box = canvas->MeasureText(0, 0, shown_.text);
  canvas->DrawText(f.left + (f.Width() - box.Width()) / 2 - box.left, f.top + (f.Height() - box.Height()) / 2 - box.top,
                   shown_.text);
}

}  // namespace Vantir
