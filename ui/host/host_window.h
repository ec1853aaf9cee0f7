// The host window: the one native window in which the toolkit lives, an SDL2 window with the
// drawing canvas bound to its picture and the root window (uiWindow). It turns native input into
// toolkit calls (mouse, wheel and touch in logical pixels, keys as Windows-style virtual key
// codes), resizes into a new root size and layout, paints the root window into canvas frames that
// it presents, and runs the toolkit's tick on the UI thread from its event loop. The loop sleeps
// until input arrives, another thread wakes it (foundation/ui_wake.h, which the window registers
// when it opens) or the root window's next tick is due; ticks come at most every 10 ms. A display
// zoom scales the whole interface: logical pixels are client pixels divided by the zoom.
//
// The native side (window, events, presenting) is host_window_sdl.cpp; the message handlers below
// are plain calls so that the toolkit side can be driven without a display too.
//
// Ownership: the host owns its root window (and with it every view) and its canvas; the window's
// native edit control (edit_control.h) is created on first edit and deleted when the native window
// is destroyed. UI thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/canvas/canvas.h"
#include "ui/core/ui_window.h"

struct SDL_Window;
union SDL_Event;

namespace Vantir {

class CVantirEdit;

class CVantirWnd {
 public:
  enum class MouseMessage { kLeftDown, kLeftUp, kMove, kWheel, kRightDown, kRightUp };
  // One touch input as the platform reports it: client pixels and one of the flags.
  struct TouchInput {
    enum Flag { kDown = 1, kMove = 2, kUp = 4 };
    uint32_t id = 0;
    float x = 0, y = 0;
    int32_t flags = 0;
  };

  explicit CVantirWnd(uiClock clock = uiClock::System());
  ~CVantirWnd();
  CVantirWnd(const CVantirWnd&) = delete;
  CVantirWnd& operator=(const CVantirWnd&) = delete;

  // Called once with the root window when the native window exists (the timer already runs).
  std::function<void(uiWindow*)> onCreated;

  // Opens the native window (full screen on the desktop, or width x height); false with the reason
  // when no display can be reached or the window cannot be made.
  bool Create(const std::string& title, int width, int height, bool fullScreen, std::string* error);
  // Closes the native window (the edit control goes with it); the root window stays.
  void Destroy();
  bool IsCreated() const { return window_ != nullptr; }

  void SetZoom(float zoom);
  float GetZoom() const { return zoom_; }
  uiWindow& Root() { return root_; }
  Canvas& GetCanvas() { return canvas_; }

  // ---- the event loop ----
  // Handles the events that arrive within `maxWaitMs` and paints when the window is invalid or the
  // root window asks for it. The root window ticks after input (at most every 10 ms), after a wake
  // and when its next tick is due; in between the loop sleeps. With `leave`, the loop also returns
  // after the first turn at whose end it holds (a dialog's result, a quit request), so that a caller
  // waiting for such a state need not wake on a short deadline to look. False once the window was
  // asked to close.
  bool PumpEvents(int maxWaitMs, const std::function<bool()>& leave = nullptr);
  // A wait without a deadline of its own, for a loop that leaves by `leave` alone.
  static constexpr int kNoDeadlineMs = INT_MAX;
  // Wakes the loop of the UI thread from any thread (the registered waker of ui_wake.h): it ticks
  // the root window at once. Wakes made before the loop runs fold into one.
  static void Wake();
  // How many times the loop has ticked the root window.
  uint64_t TickRounds() const { return tickRounds_; }
  // Whether the UI thread's loop is asleep without a deadline and with nothing due, so that only
  // input or a wake ends its wait: the state an idle window rests in (any thread).
  static bool SleepsUntilInput();
  // Handles one SDL event (PumpEvents calls it; tests may feed events directly).
  void HandleEvent(const SDL_Event& event);
  void Invalidate() { needsPaint_ = true; }
  bool NeedsPaint() const { return needsPaint_; }
  uint64_t PresentedFrames() const { return presentedFrames_; }
  // A pixel of the last presented frame as the window's surface holds it; false outside it.
  bool PresentedPixel(int x, int y, Color* out) const;
  SDL_Window* NativeWindow() const { return window_; }

  // ---- message handlers (client pixels) ----
  void OnWindowCreated();
  void OnWindowDestroying();
  // `synthesised`: the platform made the message from touch or pen input.
  void OnMouseMessage(MouseMessage kind, float clientX, float clientY, bool synthesised, int16_t wheelDelta = 0);
  void OnTouchInput(const std::vector<TouchInput>& inputs);
  void OnSize(int width, int height);
  void OnPaint();
  // The toolkit's tick; a field edited but no longer shown gives up the focus first.
  void OnTimer();
  // The key goes to the edit control while it has the focus; a key the control does not use goes
  // on to the root window's handler, as does every key without a focused control. `repeat`: the
  // key is held and the platform repeats it; only the control takes repeated keys.
  bool OnKeyDown(int32_t keyCode, bool ctrl, bool shift, bool repeat = false);
  void OnTextInput(const std::string& utf8);
  void OnTextEditing(const std::string& utf8, int cursor);

  // The edit control of this host (GetNativeEdit keeps it), drawn above the root window.
  void SetEditControl(CVantirEdit* edit) { edit_ = edit; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  // Mouse capture: set on a button press through this window, released on its button-up.
  bool LeftButtonDown() const { return leftDown_; }
  bool TouchActive() const { return touchActive_; }

 private:
  void Present();
  void SetCapture(bool on);
  void ReleaseButtons();
  // The edit control under a client point, when it is shown.
  bool EditHit(float x, float y) const;

  Canvas canvas_;
  uiWindow root_;
  SDL_Window* window_ = nullptr;
  bool videoHeld_ = false;
  bool touchActive_ = false;
  bool leftDown_ = false;
  bool rightDown_ = false;
  bool editMouseDown_ = false;
  TouchPoints touches_;
  float zoom_ = 1.0f;
  int clientWidth_ = 0, clientHeight_ = 0;
  bool needsPaint_ = true;
  bool quit_ = false;
  int64_t nextTickNs_ = 0;
  int64_t lastTickNs_ = 0;
  uint64_t tickRounds_ = 0;
  uint64_t presentedFrames_ = 0;
  CVantirEdit* edit_ = nullptr;
};

// The host window of a root window, or null (UI thread).
CVantirWnd* FindHostWindow(const uiWindow* root);

}  // namespace Vantir
