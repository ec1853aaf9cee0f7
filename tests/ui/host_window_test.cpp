// The host window for real, in an SDL window on a virtual X server: events delivered through SDL
// (pointer motion, buttons, wheel, keys, text input and composition, resize) reach the root
// window, touch-made mouse events are ignored, a paint presents the canvas (read back from the
// window surface), the clipboard round-trips through X, and the screen size is the server's. A
// press arriving as separate SDL events belongs to the view that took it until its release; keys
// an edited field does not use reach the window, a field no longer shown gives the focus up, and
// a held key repeats only in the field.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ui_wake.h"
#include "platform/sdl_video.h"
#include "tests/ui/sdl_events.h"
#include "tests/ui/ui_fixture.h"
#include "tests/support/wait_for.h"
#include "tests/support/xvfb_display.h"
#include "ui/host/edit_control.h"
#include "ui/host/edit_view.h"
#include "ui/host/host_window.h"
#include "ui/core/key_state.h"
#include "ui/core/measure_canvas.h"
#include "ui/core/ui_form.h"

// Last: the X headers define macros (None, Bool, Status) that other headers must not see.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace Vantir::UiTest {
namespace {

class XvfbHostTest : public XvfbSuite {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (HasFatalFailure()) return;
    host.onCreated = [this](uiWindow* w) { created = w; };
    std::string error;
    ASSERT_TRUE(host.Create("corvane test", 640, 480, false, &error)) << error;
    ASSERT_TRUE(PumpUntil([this] { return host.PresentedFrames() > 0; }));
  }
  void TearDown() override {
    host.Destroy();
    host.Root().RemoveView(0, true);
  }

  // Pumps the event loop until `done` holds; the bound only guards against an event that never
  // comes, however loaded the machine.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit) host.PumpEvents(5);
    return done();
  }
  Uint32 WindowId() { return SDL_GetWindowID(host.NativeWindow()); }
  // The event builders of sdl_events.h on this host.
  void PushButton(bool down, int x, int y, Uint32 which = 0) { UiTest::PushButton(host, down, x, y, which); }
  void PushText(Uint32 type, const char* text) { UiTest::PushText(host, type, text); }
  void PushMotion(int x, int y) { UiTest::PushMotion(host, x, y); }
  void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    UiTest::PushFinger(host, type, finger, x, y);
  }
  void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    UiTest::PushKey(host, sym, mod, repeat);
  }
  void Deliver() { DeliverPushed(host); }
  uiView* AddView(const RectF& r, uiGroup* parent = nullptr) {
    auto* v = new uiView;
    PlaceAt(v, r);
    EXPECT_TRUE(parent ? parent->AddChild(v) : host.Root().AddView(v));
    host.Root().Layout();
    return v;
  }

  CVantirWnd host;
  uiWindow* created = nullptr;
};

TEST_F(XvfbHostTest, CreatedHandlerGetsTheRootAndPaintsArePresented) {
  EXPECT_EQ(created, &host.Root());
  EXPECT_EQ(FindHostWindow(&host.Root()), &host);
  EXPECT_FLOAT_EQ(host.Root().Root()->Frame().right, 640);
  uiView* v = AddView(RectF{100, 100, 200, 150});
  v->onDraw = FillWith(Color{0, 160, 0, 255});
  const uint64_t frames = host.PresentedFrames();
  host.Root().Invalidate();
  ASSERT_TRUE(PumpUntil([&] { return host.PresentedFrames() > frames; }));
  Color c;
  ASSERT_TRUE(host.PresentedPixel(150, 120, &c));
  EXPECT_EQ(c.g, 160);
  EXPECT_EQ(c.r, 0);
  ASSERT_TRUE(host.PresentedPixel(50, 50, &c));
  EXPECT_NE(c.g, 160);
}

TEST_F(XvfbHostTest, PointerButtonsWheelAndKeysReachTheToolkit) {
  uiView* v = AddView(RectF{0, 0, 640, 480});
  PointF moved{-1, -1};
  int clicks = 0;
  int16_t wheel = 0;
  v->onMove = [&moved](uiView*, float x, float y) { moved = PointF{x, y}; };
  v->onClick = [&clicks](uiView*, float, float) { ++clicks; };
  v->onWheel = [&wheel](uiView*, float, float, int16_t d) { wheel = d; };
  std::vector<int32_t> keys;
  host.Root().onKey = [&keys](int32_t k) {
    keys.push_back(k);
    return true;
  };

  SDL_WarpMouseInWindow(host.NativeWindow(), 123, 77);  // a real pointer motion on the X server
  ASSERT_TRUE(PumpUntil([&] { return moved.x == 123 && moved.y == 77; }));

  PushButton(true, 50, 60);
  PushButton(false, 50, 60);
  ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));

  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowId();
  e.wheel.y = -2;
  e.wheel.mouseX = 10;
  e.wheel.mouseY = 10;
  SDL_PushEvent(&e);
  ASSERT_TRUE(PumpUntil([&] { return wheel != 0; }));
  EXPECT_EQ(wheel, -240);

  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = WindowId();
  k.key.state = SDL_PRESSED;
  k.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&k);
  k.key.keysym.sym = SDLK_q;
  SDL_PushEvent(&k);
  ASSERT_TRUE(PumpUntil([&] { return keys.size() == 2; }));
  EXPECT_EQ(keys, (std::vector<int32_t>{0x1B, 0x51}));
}

TEST_F(XvfbHostTest, MouseEventsMadeFromTouchAreIgnored) {
  uiView* v = AddView(RectF{0, 0, 640, 480});
  int downs = 0;
  v->onDown = [&downs](uiView*, float, float) { ++downs; };
  PushButton(true, 20, 20, SDL_TOUCH_MOUSEID);
  PushButton(false, 20, 20, SDL_TOUCH_MOUSEID);
  PushButton(true, 30, 30);
  ASSERT_TRUE(PumpUntil([&] { return downs > 0; }));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(host.Root().MouseStateValue(), uiWindow::kMouseDown);
}

TEST_F(XvfbHostTest, ResizeLaysTheRootOutAgain) {
  uiView* v = new uiView;
  FillPackRoot(v);
  ASSERT_TRUE(host.Root().AddView(v));
  // Resized from outside, as a window manager would: SDL reports no change it made itself.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(host.NativeWindow(), &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  const uint64_t frames = host.PresentedFrames();
  XResizeWindow(info.info.x11.display, info.info.x11.window, 500, 360);
  XFlush(info.info.x11.display);
  ASSERT_TRUE(PumpUntil([&] { return host.ClientWidth() == 500 && host.ClientHeight() == 360; }));
  EXPECT_FLOAT_EQ(v->Frame().right, 500);
  EXPECT_FLOAT_EQ(v->Frame().bottom, 360);
  ASSERT_TRUE(PumpUntil([&] { return host.PresentedFrames() > frames; }));
  Color c;
  EXPECT_TRUE(host.PresentedPixel(499, 359, &c));
}

TEST_F(XvfbHostTest, TextInputAndCompositionReachTheEditedField) {
  auto* field = new uiEditView;
  PlaceAt(field, RectF{20, 20, 300, 50});
  ASSERT_TRUE(host.Root().AddView(field));
  host.Root().Layout();
  PushButton(true, 40, 30);
  PushButton(false, 40, 30);
  ASSERT_TRUE(PumpUntil([&] { return field->IsEditing(); }));
  EXPECT_TRUE(SDL_IsTextInputActive());
  PushText(SDL_TEXTEDITING, "chuan");
  ASSERT_TRUE(PumpUntil([&] { return GetNativeEdit(&host.Root(), false, false)->Composition() == "chuan"; }));
  PushText(SDL_TEXTINPUT, "船");
  ASSERT_TRUE(PumpUntil([&] { return field->Text() == "船"; }));
  EXPECT_EQ(GetNativeEdit(&host.Root(), false, false)->Composition(), "");

  // The clipboard goes through the X server.
  ASSERT_TRUE(Platform::SetClipboardText("航标 buoy"));
  EXPECT_EQ(Platform::ClipboardText(), "航标 buoy");
  GetNativeEdit(&host.Root(), false, false)->SetClipboard(ClipboardAccess::System());
  host.OnKeyDown('V', true, false);
  EXPECT_EQ(field->Text(), "船航标 buoy");

  PushButton(true, 400, 400);  // a press elsewhere ends the editing
  ASSERT_TRUE(PumpUntil([&] { return !field->IsEditing(); }));
  EXPECT_FALSE(SDL_IsTextInputActive());
}

// Every pointer event a view receives, in order.
struct EventLog {
  std::vector<std::string> events;

  void Attach(uiView* v) {
    auto point = [this](const char* name) {
      return [this, name](uiView*, float x, float y) { events.push_back(Named(name, x, y)); };
    };
    v->onDown = point("down");
    v->onUp = point("up");
    v->onMove = point("move");
    v->onClick = point("click");
    v->onDoubleClick = point("double");
    v->onLongPress = point("long");
    v->onDrag = [this](uiView*, uint32_t phase, const uiDragData&) { events.push_back("drag" + std::to_string(phase)); };
    v->onPinch = [this](uiView*, uint32_t phase, const uiPinchData&) { events.push_back("pinch" + std::to_string(phase)); };
    v->onTouch = [this](uiView*, uint32_t phase, const TouchPoints&, const TouchPoints&) {
      events.push_back("touch" + std::to_string(phase));
    };
  }
  static std::string Named(const char* name, float x, float y) {
    return std::string(name) + " " + std::to_string(int(x)) + "," + std::to_string(int(y));
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(XvfbHostTest, NothingOfAGestureOnAButtonReachesTheViewBeneath) {
  EventLog beneath;
  beneath.Attach(AddView(RectF{0, 0, 640, 480}));
  uiView* button = AddView(RectF{100, 100, 200, 140});
  int clicks = 0;
  button->onClick = [&clicks](uiView*, float, float) { ++clicks; };

  // Onto the button and a click.
  PushMotion(150, 120);
  PushButton(true, 150, 120);
  PushButton(false, 150, 120);
  Deliver();
  EXPECT_EQ(clicks, 1);
  // Two more quick clicks at the same place: clicks of the button, no double click beneath.
  for (int i = 0; i < 2; ++i) {
    PushButton(true, 150, 120);
    PushButton(false, 150, 120);
  }
  Deliver();
  EXPECT_EQ(clicks, 3);
  // A press on the button dragged 20 mm away and released there: no click, no drag beneath.
  PushButton(true, 150, 120);
  for (int x = 170; x <= 250; x += 20) PushMotion(x, 120);
  PushButton(false, 250, 120);
  Deliver();
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(beneath.events, std::vector<std::string>{});
}

TEST_F(XvfbHostTest, APressKeepsItsViewUntilReleaseAndTheViewsHoldingItTakeItsDrags) {
  EventLog chart;
  chart.Attach(AddView(RectF{0, 0, 640, 480}));
  // A panel that drags (as a list scrolls through its rows) around a button that only clicks and,
  // like the playback panels' buttons, answers hovering moves.
  auto* panel = new uiGroup;
  PlaceAt(panel, RectF{300, 100, 500, 300});
  ASSERT_TRUE(host.Root().AddView(panel));
  uiView* button = AddView(RectF{320, 120, 480, 160}, panel);
  int clicks = 0;
  button->onClick = [&clicks](uiView*, float, float) { ++clicks; };
  button->onMove = [](uiView*, float, float) {};
  std::vector<uint32_t> panelDrags;
  panel->onDrag = [&panelDrags](uiView*, uint32_t phase, const uiDragData&) { panelDrags.push_back(phase); };

  // Dragged from the button: the panel takes the drag, the chart nothing.
  PushMotion(400, 140);
  PushButton(true, 400, 140);
  PushMotion(400, 200);
  PushMotion(400, 260);
  PushButton(false, 400, 260);
  Deliver();
  EXPECT_EQ(panelDrags, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(chart.events, std::vector<std::string>{});
  EXPECT_EQ(clicks, 0);

  // Pressed on the chart and dragged across the button: the chart keeps every move and the
  // release over the button, which does not click.
  panelDrags.clear();
  PushMotion(50, 140);
  PushButton(true, 50, 140);
  PushMotion(200, 140);
  PushMotion(400, 140);
  PushButton(false, 400, 140);
  Deliver();
  EXPECT_EQ(chart.events, (std::vector<std::string>{"move 50,140", "down 50,140", "move 200,140", "drag0", "move 400,140",
                                                    "drag1", "up 400,140", "drag2"}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(panelDrags, std::vector<uint32_t>{});
}

TEST_F(XvfbHostTest, ATapOnAButtonStaysWithItAndTwoFingersOnTheChartStillPinchIt) {
  EventLog chart;
  chart.Attach(AddView(RectF{0, 0, 640, 480}));
  uiView* button = AddView(RectF{100, 100, 200, 140});
  int clicks = 0;
  button->onClick = [&clicks](uiView*, float, float) { ++clicks; };

  PushFinger(SDL_FINGERDOWN, 7, 150, 120);
  PushFinger(SDL_FINGERUP, 7, 150, 120);
  Deliver();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(chart.events, std::vector<std::string>{});

  // Two fingers on the chart moving 24 mm apart.
  PushFinger(SDL_FINGERDOWN, 1, 300, 300);
  PushFinger(SDL_FINGERDOWN, 2, 400, 300);
  PushFinger(SDL_FINGERMOTION, 1, 280, 300);
  PushFinger(SDL_FINGERMOTION, 2, 420, 300);
  PushFinger(SDL_FINGERMOTION, 1, 240, 300);
  PushFinger(SDL_FINGERMOTION, 2, 460, 300);
  PushFinger(SDL_FINGERUP, 1, 240, 300);
  PushFinger(SDL_FINGERUP, 2, 460, 300);
  Deliver();
  EXPECT_EQ(chart.Count("pinch0"), 1);
  EXPECT_GE(chart.Count("pinch1"), 1);
  EXPECT_EQ(chart.Count("pinch2"), 1);
  EXPECT_EQ(clicks, 1);
}

// A field being edited on a panel (a form with a pack of its own, as side panels are) over a
// window whose key handler takes shortcuts.
class XvfbKeysTest : public XvfbHostTest {
 protected:
  void SetUp() override {
    XvfbHostTest::SetUp();
    if (HasFatalFailure()) return;
    Deliver();
    panel = new uiForm;
    PlaceAt(panel, RectF{20, 20, 400, 200});
    ASSERT_TRUE(host.Root().AddView(panel));
    field = new uiEditView;
    PlaceAt(field, RectF{20, 20, 280, 50});  // (40, 40) to (300, 70) in the window
    ASSERT_TRUE(panel->Pack().AddView(field));
    field->onEditEnd = [this](uiEditView*) { ++editEnds; };
    host.Root().Layout();
    host.Root().onKey = [this](int32_t k) {
      keys.push_back(k);
      return true;
    };
    PushButton(true, 100, 55);
    PushButton(false, 100, 55);
    Deliver();
    ASSERT_TRUE(field->IsEditing());
  }
  CVantirEdit* Control() { return GetNativeEdit(&host.Root(), false, false); }

  uiForm* panel = nullptr;
  uiEditView* field = nullptr;
  int editEnds = 0;
  std::vector<int32_t> keys;
};

TEST_F(XvfbKeysTest, KeysTheFieldDoesNotUseReachTheWindow) {
  PushText(SDL_TEXTINPUT, "ab");
  PushKey(SDLK_LEFT);
  PushKey(SDLK_r, KMOD_LCTRL);
  PushKey(SDLK_ESCAPE);
  Deliver();
  EXPECT_EQ(field->Text(), "ab");
  EXPECT_EQ(Control()->Caret(), 1) << "the arrow moved the caret";
  EXPECT_EQ(keys, (std::vector<int32_t>{'R', 0x1B})) << "the arrow stays in the field";
  EXPECT_TRUE(field->IsEditing());
}

TEST_F(XvfbKeysTest, AHeldKeyRepeatsInTheFieldAndCountsOnceElsewhere) {
  PushText(SDL_TEXTINPUT, "abcdef");
  PushKey(SDLK_BACKSPACE);
  for (int i = 0; i < 3; ++i) PushKey(SDLK_BACKSPACE, KMOD_NONE, true);
  PushKey(SDLK_r, KMOD_LCTRL);
  for (int i = 0; i < 5; ++i) PushKey(SDLK_r, KMOD_LCTRL, true);
  Deliver();
  EXPECT_EQ(field->Text(), "ab");
  EXPECT_EQ(keys, std::vector<int32_t>{'R'});

  PushButton(true, 500, 400);  // editing ends
  PushButton(false, 500, 400);
  PushKey(SDLK_l, KMOD_LCTRL);
  for (int i = 0; i < 5; ++i) PushKey(SDLK_l, KMOD_LCTRL, true);
  Deliver();
  EXPECT_FALSE(field->IsEditing());
  EXPECT_EQ(keys, (std::vector<int32_t>{'R', 'L'}));
}

TEST_F(XvfbHostTest, AKeyIsHandledWithTheModifiersItCameWith) {
  Deliver();
  std::vector<std::pair<int32_t, bool>> seen;  // key, Ctrl as the handler sees it
  host.Root().onKey = [&seen](int32_t k) {
    seen.emplace_back(k, LiveKeyModifiers().ctrl);
    return true;
  };
  // Ctrl is down in the events, not in the keyboard as SDL keeps it (it was let go meanwhile).
  PushKey(SDLK_r, KMOD_LCTRL);
  PushKey(SDLK_r);
  PushKey(SDLK_l, KMOD_RCTRL | KMOD_LSHIFT);
  Deliver();
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{{'R', true}, {'R', false}, {'L', true}}));
  EXPECT_FALSE(LiveKeyModifiers().ctrl) << "between keys, the keyboard";
}

TEST_F(XvfbKeysTest, AFieldNoLongerShownGivesUpTheFocus) {
  struct Case {
    const char* name;
    std::function<void()> takeAway;
  };
  const Case cases[] = {
      {"panel hidden", [this] { panel->Hide(false); }},
      {"field collapsed", [this] { field->Hide(true); }},
      {"panel set aside", [this] { ASSERT_TRUE(host.Root().RemoveView(panel->Id(), false)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!panel->GetPack()) {
      ASSERT_TRUE(host.Root().AddView(panel));
    }
    panel->Show(false);
    field->Show(false);
    PushButton(true, 100, 55);
    PushButton(false, 100, 55);
    Deliver();
    ASSERT_TRUE(field->IsEditing());
    keys.clear();
    const int endsBefore = editEnds;
    const std::string text = field->Text();

    c.takeAway();
    PushText(SDL_TEXTINPUT, "x");
    PushKey(SDLK_r, KMOD_LCTRL);
    Deliver();
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(editEnds, endsBefore + 1);
    EXPECT_FALSE(Control()->HasFocus());
    EXPECT_FALSE(Control()->IsVisible());
    EXPECT_EQ(field->Text(), text) << "nothing typed into a field out of sight";
    EXPECT_EQ(keys, std::vector<int32_t>{'R'});
  }
  // Back, for the window to delete.
  if (!panel->GetPack()) {
    ASSERT_TRUE(host.Root().AddView(panel));
  }
}

// Between input and the times something is due the loop sleeps: over a 600 ms wait for a delayed
// call the window ticks for the post and for the call, not every 10 ms. A view that looks at
// something on every tick still gets ticks while nothing happens, a few a second.
TEST_F(XvfbHostTest, AnIdleWindowTicksOnlyWhenSomethingIsDue) {
  bool ran = false;
  uint64_t before = host.TickRounds();
  host.Root().PostDelayed([&ran] { ran = true; }, 600);
  ASSERT_TRUE(PumpUntil([&ran] { return ran; }));
  EXPECT_LE(host.TickRounds() - before, 5u);

  int ticks = 0;
  uiView* watcher = AddView(RectF{0, 0, 10, 10});
  watcher->onTick = [&ticks](uiView*) { ++ticks; };
  ran = false;
  before = host.TickRounds();
  host.Root().PostDelayed([&ran] { ran = true; }, 600);
  ASSERT_TRUE(PumpUntil([&ran] { return ran; }));
  EXPECT_LE(host.TickRounds() - before, 8u);
  // Nothing else is due now; the watcher's ticks keep coming all the same.
  const int seen = ticks;
  EXPECT_TRUE(PumpUntil([&] { return ticks >= seen + 2; }));
}

// Work handed over from another thread while the loop sleeps is taken at once: a call posted to
// the window, and a wake after a change that a view looks for on its tick. The window's clock
// stands still, so nothing can fall due: only the wakes bring the ticks.
TEST_F(XvfbHostTest, WorkHandedOverWhileTheLoopSleepsIsTakenAtOnce) {
  CVantirWnd stopped(uiClock{[] { return int64_t{1'700'000'000'000}; }, [] { return int64_t{5'000'000'000}; }});
  std::string error;
  ASSERT_TRUE(stopped.Create("corvane test, clock stopped", 320, 240, false, &error)) << error;
  std::mutex m;
  std::condition_variable cv;
  bool called = false, seen = false;
  std::atomic<bool> changed{false};
  auto* watcher = new uiView;
  PlaceAt(watcher, RectF{0, 0, 10, 10});
  ASSERT_TRUE(stopped.Root().AddView(watcher));
  watcher->onTick = [&](uiView*) {
    if (!changed.load()) return;
    {
      std::lock_guard<std::mutex> g(m);
      seen = true;
    }
    cv.notify_all();
  };
  bool quitByHelper = false;
  std::thread helper([&] {
    const auto waitFor = [&](const bool& flag) {
      std::unique_lock<std::mutex> g(m);
      return cv.wait_for(g, std::chrono::seconds(20), [&flag] { return flag; });
    };
    stopped.Root().PostDelayed(
        [&] {
          {
            std::lock_guard<std::mutex> g(m);
            called = true;
          }
          cv.notify_all();
        },
        0);
    bool ok = waitFor(called);
    if (ok) {
      changed = true;
      WakeUiThread();
      ok = waitFor(seen);
    }
    // Ends the loop below: at once when both were taken, else after the bound.
    quitByHelper = !ok;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  // The stopped clock never reaches a deadline either: the loop turns until the quit.
  EXPECT_FALSE(stopped.PumpEvents(1000));
  helper.join();
  EXPECT_TRUE(called);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(quitByHelper);
  stopped.Destroy();
}

// A loop that waits for a state (a dialog's result, a quit request) leaves after the turn that
// brought it, without a deadline to wake for; and a window whose views look at something on every
// tick, with nothing else due, looks again a second later, not sooner. The clock stands still: only
// the posted call brings a turn.
TEST_F(XvfbHostTest, ALeavingLoopReturnsAfterItsTurnAndAnIdleWindowLooksOnceASecond) {
  constexpr int64_t kNowNs = 5'000'000'000;
  CVantirWnd stopped(uiClock{[] { return int64_t{1'700'000'000'000}; }, [] { return kNowNs; }});
  std::string error;
  ASSERT_TRUE(stopped.Create("corvane test, clock stopped", 320, 240, false, &error)) << error;
  auto* watcher = new uiView;
  PlaceAt(watcher, RectF{0, 0, 10, 10});
  ASSERT_TRUE(stopped.Root().AddView(watcher));
  int ticks = 0;
  watcher->onTick = [&ticks](uiView*) { ++ticks; };
  bool done = false;
  stopped.Root().PostDelayed([&done] { done = true; }, 0);
  EXPECT_TRUE(stopped.PumpEvents(CVantirWnd::kNoDeadlineMs, [&done] { return done; }));
  EXPECT_TRUE(done);
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(stopped.Root().NextTickDueNs() - kNowNs, int64_t{1'000'000'000});
  stopped.Destroy();
}

// A wake still queued when the last window closed goes with SDL's queue as the video subsystem
// stops; the next window's loop, resting in a wait without a deadline, still takes the wakes that
// come after (a call posted from another thread here, a quit request in the program). Without it
// the helper ends the wait with a close after its bound.
TEST_F(XvfbHostTest, AWakeLostWithTheLastWindowHoldsBackNoWakeOfTheNext) {
  WakeUiThread();
  host.Destroy();
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the queue outlived the window";
  CVantirWnd next;
  std::string error;
  ASSERT_TRUE(next.Create("corvane test, the next window", 320, 240, false, &error)) << error;
  std::atomic<bool> rested{false}, ran{false}, closedByHelper{false};
  std::thread helper([&] {
    rested = TestSupport::WaitFor([] { return CVantirWnd::SleepsUntilInput(); });
    next.Root().PostDelayed([&ran] { ran = true; }, 0);
    if (TestSupport::WaitFor([&ran] { return ran.load(); }, 20000)) return;
    closedByHelper = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  EXPECT_TRUE(next.PumpEvents(CVantirWnd::kNoDeadlineMs, [&ran] { return ran.load(); }));
  helper.join();
  EXPECT_TRUE(rested) << "the loop never rested in its wait";
  EXPECT_TRUE(ran);
  EXPECT_FALSE(closedByHelper) << "the wake after the lost one was lost too";
  next.Destroy();
}

TEST_F(XvfbHostTest, ScreenSizeIsTheServersScreen) {
  int w = 0, h = 0;
  GetScreenResolution(&w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

}  // namespace
}  // namespace Vantir::UiTest

#include "tests/support/end_of_xlib.h"  // last: Xlib's macros end here
