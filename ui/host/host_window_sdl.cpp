// CVantirWnd, the native side: the SDL window, its event loop that sleeps until input, a wake or
// the next tick, the translation of SDL events into the host's message handlers, mouse capture,
// and presenting the canvas picture.
#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/ui_wake.h"
#include "platform/sdl_video.h"
#include "ui/host/host_window.h"

namespace Vantir {

namespace {

// The shortest time between two ticks that input brings.
constexpr int64_t kTickNs = 10'000'000;

// The SDL event type of a wake (registered once), and whether one is queued and not yet handled:
// wakes from many threads between two turns of the loop queue one event.
Uint32 WakeEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}
std::atomic<bool>& WakeQueued() {
  static std::atomic<bool> queued{false};
  return queued;
}
std::atomic<bool>& AsleepUntilInput() {
  static std::atomic<bool> asleep{false};
  return asleep;
}

// The wheel turn in 120ths of a notch. The precise amount carries the part of a notch that a fine
// wheel or a touchpad reports; the whole-notch count is 0 for such a turn until the parts add up.
int16_t WheelDelta(const SDL_MouseWheelEvent& w) {
  double d = std::lround(double(w.preciseY) * 120.0);
  if (d == 0 && w.y != 0) d = double(w.y) * 120.0;
  if (w.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
  return static_cast<int16_t>(std::clamp<double>(d, INT16_MIN, INT16_MAX));
}

}  // namespace

bool CVantirWnd::Create(const std::string& title, int width, int height, bool fullScreen, std::string* error) {
  if (window_) return true;
  if (!Platform::AcquireVideo(error)) return false;
  videoHeld_ = true;
  WakeEventType();
  SetUiWaker(&CVantirWnd::Wake);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullScreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    }
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (!window_) {
    if (error) *error = SDL_GetError();
    Platform::ReleaseVideo();
    videoHeld_ = false;
    return false;
  }
  SDL_StopTextInput();  // text input runs only while the edit control has the focus
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  OnWindowCreated();
  OnSize(w, h);
  return true;
}

void CVantirWnd::Destroy() {
  if (!window_) return;
  OnWindowDestroying();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoHeld_) Platform::ReleaseVideo();
  videoHeld_ = false;
}

void CVantirWnd::SetCapture(bool on) {
  if (window_) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void CVantirWnd::Wake() {
  if (WakeQueued().exchange(true)) return;
  SDL_Event e{};
  e.type = WakeEventType();
  if (e.type == Uint32(-1) || SDL_PushEvent(&e) != 1) WakeQueued().store(false);
}

bool CVantirWnd::SleepsUntilInput() { return AsleepUntilInput().load(); }

bool CVantirWnd::PumpEvents(int maxWaitMs, const std::function<bool()>& leave) {
  const int64_t deadline = root_.NowNs() + int64_t{maxWaitMs} * 1'000'000;
  for (;;) {
    const int64_t now = root_.NowNs();
    const int64_t until = std::min(nextTickNs_, deadline);
    const int waitMs = static_cast<int>(std::clamp<int64_t>((until - now + 999'999) / 1'000'000, 0, INT_MAX));
    bool input = false, woken = false;
    const auto handle = [&](const SDL_Event& e) {
      if (e.type == WakeEventType()) {
        WakeQueued().store(false);
        woken = true;
      } else {
        input = true;
        HandleEvent(e);
      }
    };
    // A wake's event can go without this loop taking it: SDL empties its queue when the video
    // subsystem stops, as when the last window of a run closes with a wake queued. While the flag
    // says one is queued no wake pushes another, so every later wake of this or a later window
    // would be lost and a wait without a deadline would never end.
    if (WakeQueued().load() && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, WakeEventType(), WakeEventType()) <= 0)
      WakeQueued().store(false);
    SDL_Event e;
    AsleepUntilInput().store(maxWaitMs == kNoDeadlineMs && nextTickNs_ == INT64_MAX);
    const bool arrived = SDL_WaitEventTimeout(&e, waitMs) != 0;
    AsleepUntilInput().store(false);
    if (arrived) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
    const int64_t after = root_.NowNs();
    // Input brings a tick at the next 10 ms step; a wake brings one at once.
    if (input) nextTickNs_ = std::min(nextTickNs_, std::max(after, lastTickNs_ + kTickNs));
    if (woken || after >= nextTickNs_) {
      OnTimer();
      ++tickRounds_;
      lastTickNs_ = after;
      nextTickNs_ = std::max(root_.NextTickDueNs(), after + kTickNs);
    }
    if (root_.TakeDirty()) Invalidate();
    if (needsPaint_ && window_) OnPaint();
    if (quit_ || after >= deadline || (leave && leave())) break;
  }
  return !quit_;
}

void CVantirWnd::HandleEvent(const SDL_Event& e) {
  auto synthesised = [](Uint32 which) { return which == SDL_TOUCH_MOUSEID; };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) OnSize(e.window.data1, e.window.data2);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Invalidate();
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      MouseMessage kind;
      if (e.button.button == SDL_BUTTON_LEFT) {
        kind = down ? MouseMessage::kLeftDown : MouseMessage::kLeftUp;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        kind = down ? MouseMessage::kRightDown : MouseMessage::kRightUp;
      } else {
        break;
      }
      OnMouseMessage(kind, static_cast<float>(e.button.x), static_cast<float>(e.button.y), synthesised(e.button.which));
      break;
    }
    case SDL_MOUSEMOTION:
      OnMouseMessage(MouseMessage::kMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y),
                     synthesised(e.motion.which));
      break;
    case SDL_MOUSEWHEEL:
      // A horizontal turn arrives with no vertical amount: it is not a turn of the wheel.
      if (const int16_t delta = WheelDelta(e.wheel); delta != 0) {
        OnMouseMessage(MouseMessage::kWheel, static_cast<float>(e.wheel.mouseX),
                       static_cast<float>(e.wheel.mouseY), synthesised(e.wheel.which), delta);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      TouchInput in;
      in.id = static_cast<uint32_t>(e.tfinger.fingerId);
      in.x = e.tfinger.x * static_cast<float>(clientWidth_);
      in.y = e.tfinger.y * static_cast<float>(clientHeight_);
      in.flags = e.type == SDL_FINGERDOWN ? TouchInput::kDown
                 : e.type == SDL_FINGERUP ? TouchInput::kUp
                                          : TouchInput::kMove;
      OnTouchInput({in});
      break;
    }
    case SDL_KEYDOWN: {
      const int32_t vk = Platform::VirtualKeyFromSdl(e.key.keysym.sym);
      if (vk) {
        OnKeyDown(vk, (e.key.keysym.mod & KMOD_CTRL) != 0, (e.key.keysym.mod & KMOD_SHIFT) != 0, e.key.repeat != 0);
      }
      break;
    }
    case SDL_TEXTINPUT:
      OnTextInput(e.text.text);
      break;
    case SDL_TEXTEDITING:
      OnTextEditing(e.edit.text, e.edit.start);
      break;
    default:
      break;
  }
}

void CVantirWnd::Present() {
  cairo_surface_t* picture = canvas_.WindowSurface();
  if (!window_ || !picture) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  cairo_surface_flush(picture);
  const int w = std::min(cairo_image_surface_get_width(picture), surface->w);
  const int h = std::min(cairo_image_surface_get_height(picture), surface->h);
  // The picture is premultiplied BGRA in memory, that is ARGB8888 words; the frame is shown whole,
  // without blending.
  if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(picture),
                        cairo_image_surface_get_stride(picture), surface->format->format, surface->pixels,
                        surface->pitch) == 0 &&
      SDL_UpdateWindowSurface(window_) == 0) {
    ++presentedFrames_;
  }
}

bool CVantirWnd::PresentedPixel(int x, int y, Color* out) const {
  if (!window_) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return false;
  const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
  Uint32 pixel = 0;
  std::memcpy(&pixel, row + static_cast<size_t>(x) * surface->format->BytesPerPixel,
              std::min<int>(4, surface->format->BytesPerPixel));
  Uint8 r, g, b, a;
  SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
  if (out) *out = Color{r, g, b, a};
  return true;
}

}  // namespace Vantir
