// The whole program in the test process, as an operator meets it: a virtual X server, the demo
// world's services on loopback ports of their own, the demo base folder they prepare, the engine
// started and the main window opened as the application object does it, and the window's own loop
// run pass by pass on the test thread (events, the 10 ms tick, painting and presenting), while the
// program's threads (upkeep, server poll, replay clock, render and network I/O) run in real time.
//
// Input goes through the X server (XTest), as a mouse and keyboard would send it: pointer moves,
// button presses and releases, key downs and ups, each a separate event; every input call returns
// once the window has handled what it sent. The picture checked is the one the X server shows.
//
// Waits are for a condition, never for a time: PumpUntil runs the loop until the condition holds
// and only gives up after a guard that a working program never reaches, however loaded the machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "tests/support/xvfb_display.h"

union SDL_Event;
typedef struct _XDisplay Display;

namespace Vantir {

class CCorvaneDlg;
class uiWindow;

namespace Demo {
class DemoServices;
}

namespace Acceptance {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
// The longest wait for a condition: only a hung program gets there.
inline constexpr std::chrono::seconds kWaitLimit{120};

// A rectangle of the screen as the X server shows it.
class ScreenImage {
 public:
  ScreenImage() = default;
  ScreenImage(RectI area, std::vector<Color> pixels) : area_(area), pixels_(std::move(pixels)) {}
  const RectI& Area() const { return area_; }
  bool Contains(int x, int y) const { return x >= area_.left && x < area_.right && y >= area_.top && y < area_.bottom; }
  // The pixel at screen point (x, y); transparent black outside the rectangle.
  Color At(int x, int y) const;
  // How many pixels of the rectangle `within` (screen coordinates) satisfy `test`.
  int Count(const RectI& within, const std::function<bool(Color)>& test) const;
  bool WritePng(const std::string& path) const;

 private:
  RectI area_{};
  std::vector<Color> pixels_;
};

// How the demo's traffic stands when a session starts.
struct SessionTraffic {
  // The traffic model's clock at the start, in seconds (whole steps, longer than the history, which
  // reaches back to yesterday 15:00: at most 34 hours); negative: the history's length, which
  // follows the time of day. A suite whose checks need ships laid out alike at every hour fixes it.
  int64_t clock = -1;
  // The ships held where they stand until the suite lets them go (DemoAisServer::Hold), so that
  // the time the program takes to start, which the machine's load decides, does not move them.
  bool held = false;
};

class ProgramSession {
 public:
  ProgramSession();
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // Starts the X server, the demo services and the program on a new base folder named after
  // `name`, and runs the window until the chart shows the live ships. False with the reason.
  bool Start(const std::string& name, std::string* error, const SessionTraffic& traffic = {});
  // Closes the window and shuts the program down as the application object does, then stops the
  // services and the X server and removes the base folder.
  void Stop();

  CCorvaneDlg& Dialog() { return *dialog_; }
  uiWindow& Root();
  Demo::DemoServices& Services() { return *services_; }
  const std::string& BaseFolder() const { return base_; }

  // ---- the window's loop ----
  // One pass of the main window's loop, as its modal run makes it.
  void Pump();
  // Passes until `done` holds; false (with `what` and a picture of the screen in the failure
  // message) when the guard ran out first.
  bool PumpUntil(const std::function<bool()>& done, const std::string& what,
                 std::chrono::seconds limit = kWaitLimit);

  // ---- input through the X server ----
  // The pointer to (x, y); nothing is sent when it is there already.
  void MoveTo(int x, int y);
  void Press();
  void Release();
  // A click: the pointer to the point, a press and a release there, sent together; returns once
  // the window has handled the release.
  void Click(int x, int y);
  void Click(const PointF& p) { Click(int(p.x + 0.5f), int(p.y + 0.5f)); }
  void Click(const RectF& r) { Click(PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}); }
  void DoubleClick(int x, int y);
  // A press at `from`, moves in steps of about 10 pixels, a release at `to`.
  void Drag(PointF from, PointF to);
  // A key pressed and let go (X key symbol), with Control held around it when asked.
  void Key(unsigned long keysym, bool ctrl = false);
  // Letters (either case), digits and spaces typed one key at a time.
  void Type(const std::string& text);
  // How many SDL events of a type the window has handled so far.
  uint64_t Handled(uint32_t sdlType) const;

  // ---- the picture ----
  ScreenImage Grab(const RectI& area);
  ScreenImage GrabAll() { return Grab(RectI{0, 0, kScreenWidth, kScreenHeight}); }
  // The screen as it is into pictures/<name>.png under the working folder; the path.
  std::string Picture(const std::string& name);

 private:
  static int WatchEvent(void* self, SDL_Event* event);
  // Sends what is queued to the X server and runs the loop until the window has handled `count`
  // events of `sdlType` in all.
  void AwaitHandled(uint32_t sdlType, uint64_t count, const std::string& what);

  UiTest::XvfbDisplay xvfb_;
  std::unique_ptr<Demo::DemoServices> services_;
  std::unique_ptr<CCorvaneDlg> dialog_;
  ::Display* input_ = nullptr;
  std::string base_;
  std::string name_;
  bool videoHeld_ = false;
  bool engineStarted_ = false;
  int pointerX_ = -1, pointerY_ = -1;
  std::vector<uint64_t> handled_;
  int pictures_ = 0;
};

// Whether two colours are within `tolerance` in each channel.
bool NearColour(Color a, Color b, int tolerance);

}  // namespace Acceptance
}  // namespace Vantir
