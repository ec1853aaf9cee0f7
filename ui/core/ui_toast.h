// Toasts: a filled box with one line of centred text (view id 0x30000 in the root window's pack)
// that hides itself after a given time, and uiAutoHide, the reusable self-hiding view under it.
//
// Any thread asks for a toast through uiWindow::ShowToast / HideToast, which write the request
// holder (a uiToast embedded in the window, never attached): the pending spec and duration under
// its mutex, then the request atomically. The window's tick (UI thread) takes the request
// atomically and copies the spec under the mutex (uiToast::Update), so a request is never carried
// out with a half-written spec. The toast on screen is a second uiToast, created at the first show
// and owned by the root pack from then on.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/value_types.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiPack;

class uiAutoHide : public uiView {
 public:
  uiAutoHide();
  explicit uiAutoHide(int32_t id);
  ~uiAutoHide() override = default;

  // Collapses the view in its pack, lays the pack out and repaints; duration = 0.
  void Hide();

  int64_t shownAtNs = 0;  // monotonic
  uint32_t duration = 0;  // ms; 0: does not hide by itself

 private:
  void InstallTick();
};

struct uiToastSpec {
  std::string text;  // UTF-8
  float fontSize = 2.8f;  // mm
  Color textColor{250, 250, 250, 255};
  Color backColor{48, 48, 48, 208};
  // Defaults: the toast's centre at the root's centre; its bottom 12 mm above the root's bottom.
  PointAnchor xAnchor{0.5f, LayoutRef(0, 0.5f)};
  PointAnchor yAnchor{1.0f, LayoutRef(0, 1.0f), LayoutLength::Mm(-12.0f)};
  // A toast that must be read (a fault found at start-up): its time runs from when it is first
  // painted, and a later show waits until it has been on screen for its whole duration instead of
  // replacing it. A hide still hides it.
  bool keepsItsTime = false;
};

class uiToast : public uiAutoHide {
 public:
  enum Request : int32_t { kNone = 0, kShow = 1, kHide = 2 };

  uiToast();
  ~uiToast() override = default;

  // ---- request side (any thread) ----
  void RequestShow(const uiToastSpec& spec, uint32_t durationMs);
  void RequestHide();
  // A show or hide is asked and not yet carried out. Any thread.
  bool HasRequest() const { return request_.load() != kNone || keptRequest_.load(); }

  // The tick step on the request holder: carries out the next request on the toast of the pack
  // (created on the first show); a show waits while a toast that keeps its time is still due.
  // UI thread.
  void Update(uiPack* rootPack);

  const uiToastSpec& ShownSpec() const { return shown_; }
  float TextWidth() const { return textWidth_; }
  float TextHeight() const { return textHeight_; }

 private:
  // The toast of the pack, created (collapsed) on the first show; null when it cannot be added.
  static uiToast* ToastOf(uiPack* rootPack, bool create);
  void Present(const uiToastSpec& spec, uint32_t durationMs);
  // Presents on `toast` the ordinary request's spec and duration, copied under the mutex.
  void PresentAsked(uiToast* toast);
  // Presents on `toast` the oldest toast that keeps its time, taken off the queue under the mutex.
  void PresentKept(uiToast* toast);
  // True while this toast is on screen, keeps its time and has not reached its duration.
  bool HoldsOffOthers() const;
  void DrawToast(Canvas* canvas);

  uiToastSpec shown_;
  // The duration of a toast that keeps its time, until its first paint starts it (0 after).
  uint32_t unpaintedDuration_ = 0;
  float textWidth_ = 0, textHeight_ = 0;
  std::mutex mutex_;
  std::atomic<int32_t> request_{kNone};
  uiToastSpec pending_;
  uint32_t pendingDuration_ = 0;
  // Toasts that keep their time wait in a queue of their own, oldest first: an ordinary request
  // made in the same tick neither replaces one nor is lost (it waits behind them), and a second
  // one waits until the first has been on screen for its time.
  std::atomic<bool> keptRequest_{false};  // the queue is not empty
  std::deque<std::pair<uiToastSpec, uint32_t>> keptPending_;
};

}  // namespace Vantir
