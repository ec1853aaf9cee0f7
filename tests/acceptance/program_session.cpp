// The program session of the operator-path tests: start-up, the window's loop, X input and the
// screen's picture.
#include "tests/acceptance/program_session.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/engine_lifecycle.h"
#include "app/main_dialog.h"
#include "app/map_layers.h"
#include "app/map_view.h"
#include "app/quit_request.h"
#include "app/root_handlers.h"
#include "app/screenshot.h"
#include "dialogs/program_parts.h"
#include "dialogs/toolbar_services.h"
#include "foundation/app_folder.h"
#include "platform/sdl_video.h"
#include "tools/fixtures/demo_chart.h"
#include "tools/demoservices/demo_history.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_world.h"
#include "ui/core/measure_canvas.h"

// Last: Xlib defines short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Vantir::Acceptance {

namespace {

constexpr uint32_t kDemoSeed = 20261212;
// Live ships in the store before the session counts as started: most of the demo fleet.
constexpr size_t kStartShips = 100;

// The registries the program parts fill, emptied before they are filled again.
void ClearRegistries() {
  ClearEngineExtensions();
  ClearMapLayers();
  UI::SetToolbarServices({});
  GetRootHandlerHooks() = RootHandlerHooks{};
}

// Counted under the store's mutex, which is let go on return. The start-up wait asks again after
// each pass of the loop, so the lock is held just for the size.
size_t StoredShips() {
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  return ShipStore::Instance().Ships().size();
}

// The place of the lowest set bit of a channel mask: 0xFF00 is halved eight times before its last
// bit is 1, which gives 8. An empty mask gives 0 instead of looping without end.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// The tolerance is inclusive and holds for each of red, green and blue on its own; alpha is not
// compared. With 24, a red of 100 is near 124 but not 125.
bool NearColour(Color a, Color b, int tolerance) {
  return std::abs(int(a.r) - int(b.r)) <= tolerance && std::abs(int(a.g) - int(b.g)) <= tolerance &&
         std::abs(int(a.b) - int(b.b)) <= tolerance;
}

Color ScreenImage::At(int x, int y) const {
  // A point outside the picture reads as the default colour. Two pictures of the same area
  // therefore agree outside it, and a comparison that reaches over the edge counts no change
  // there.
  if (!Contains(x, y)) return Color{};
  // x and y are screen coordinates, while the pixels lie row by row from the area's top left
  // corner. With left 40, top 60 and right 1500 a row has 1460 pixels, so (41, 61) is pixel 1461.
  return pixels_[size_t(y - area_.top) * size_t(area_.right - area_.left) + size_t(x - area_.left)];
}

int ScreenImage::Count(const RectI& within, const std::function<bool(Color)>& test) const {
  int count = 0;
  // Just the overlap of both rectangles is counted, right and bottom edges excluded. Rectangles
  // that do not meet give 0.
  for (int y = std::max(within.top, area_.top); y < std::min(within.bottom, area_.bottom); ++y)
    for (int x = std::max(within.left, area_.left); x < std::min(within.right, area_.right); ++x)
      count += test(At(x, y)) ? 1 : 0;
  return count;
}

bool ScreenImage::WritePng(const std::string& path) const {
  const int w = area_.right - area_.left, h = area_.bottom - area_.top;
  if (w <= 0 || h <= 0) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo decides how many bytes a row takes, so rows are found by its stride and not by the
  // width.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x) {
      const Color c = pixels_[size_t(y) * size_t(w) + size_t(x)];
      // An RGB24 pixel is one native 32-bit word with red above green above blue: 1, 2, 3 becomes
      // 0x010203.
      row[x] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
    }
  }
  // Cairo must be told that the pixels were written behind its back before it reads the surface
  // again.
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

ProgramSession::ProgramSession() = default;

// Also cleans up after a Start that returned false part way, since Stop looks at what was really
// brought up.
ProgramSession::~ProgramSession() { Stop(); }

// Needs the dialog, which exists from its creation in Start until Stop.
uiWindow& ProgramSession::Root() { return dialog_->Root(); }

// Brings up the X server, SDL's video, the demo services, the engine and the main window in that
// order, then runs the loop until the chart is live. On failure it returns false and leaves what
// is already up for Stop to take down.
bool ProgramSession::Start(const std::string& name, std::string* error, const SessionTraffic& traffic) {
  name_ = name;
  // The name becomes part of a folder name and of picture file names, where a slash would start a
  // subfolder.
  for (char& c : name_)
    if (c == '/') c = '_';
  if (!xvfb_.Start(error, kScreenWidth, kScreenHeight)) return false;
  // A connection of the session's own, apart from SDL's. Input sent on it passes through the X
  // server and reaches the window as ordinary events.
  input_ = XOpenDisplay(xvfb_.Display().c_str());
  int event = 0, errorBase = 0, major = 0, minor = 0;
  if (!input_ || !XTestQueryExtension(input_, &event, &errorBase, &major, &minor)) {
    *error = "the X server offers no XTest input";
    return false;
  }
  // One key press is one key event: the server repeats no key that a loaded machine happens to
  // hold down a little longer.
  XAutoRepeatOff(input_);
  XSync(input_, False);
  // The video before any thread of the services or the engine runs: SDL's start of it may fork a
  // helper, and a child forked while another thread holds the sanitizer's allocator hangs.
  if (!Platform::AcquireVideo(error)) return false;
  videoHeld_ = true;

  // The process id keeps test processes running side by side apart, and the name keeps the
  // sessions of one process apart.
  base_ = (std::filesystem::temp_directory_path() /
           ("corvane-accept-" + std::to_string(getpid()) + "-" + name_))
              .string();
  std::filesystem::remove_all(base_);
  std::filesystem::create_directories(base_);

  // The demo world as its services process sets it up: history from yesterday 15:00, the map tiles
  // of the charts' land, and the base folder pointing the program at these ports.
  const std::string charts = TestSupport::DemoChartFolder();
  // Read once, so that the services and the length of their history are reckoned from the same
  // moment.
  const int64_t now = int64_t(std::time(nullptr));
  services_ = std::make_unique<Demo::DemoServices>(kDemoSeed, now, Demo::HoursSinceYesterdayAfternoon(now));
  // A negative clock leaves the services' own traffic clock as it is.
  if (traffic.clock >= 0) services_->SetTrafficClock(traffic.clock);
  services_->ais().Hold(traffic.held);
  if (!services_->ServeMapTiles(charts, error) || !services_->Start(error)) return false;
  if (!Demo::PrepareDemoWorld(base_, charts, services_->webPort(), error, services_->pilotPlanPort())) return false;

  // The application object's start-up (CCorvaneApp::InitInstance) on that base folder.
  setenv("CORVANE_BASE", base_.c_str(), 1);
  setenv("CORVANE_QUIET", "1", 1);
  InitAppFolder();
  ClearQuitRequest();
  // Back to the defaults before Load, so that no setting of an earlier session in this process
  // carries over.
  GetAppConfig() = AppConfig{};
  ClearRegistries();
  RegisterProgramParts();
  if (!InitEngine(kApplicationName)) {
    *error = "the engine did not start";
    return false;
  }
  engineStarted_ = true;
  GetAppConfig().Load();
  GetAppConfig().ApplyAisEnabled();
  dialog_ = std::make_unique<CCorvaneDlg>();
  if (!dialog_->Create(error)) return false;
  SDL_AddEventWatch(&ProgramSession::WatchEvent, this);

  // The keyboard goes to the program's window, as a window manager gives it the focus.
  SDL_SysWMinfo info;
  // SDL checks this version field and refuses to fill the structure without it.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(dialog_->HostWindow().NativeWindow(), &info) || info.subsystem != SDL_SYSWM_X11) {
    *error = "the main window is no X window";
    return false;
  }
  XSetInputFocus(input_, info.info.x11.window, RevertToParent, CurrentTime);
  XSync(input_, False);

  if (!PumpUntil([] { return MainChartFrameComplete() && !ServerFeedDown() && StoredShips() >= kStartShips; },
                 "the chart with the live ships")) {
    *error = "the program did not show the chart with the live ships";
    return false;
  }
  return true;
}

void ProgramSession::Stop() {
  if (dialog_) {
    // The watch holds a pointer to this session, so it goes before the teardown can raise further
    // events.
    SDL_DelEventWatch(&ProgramSession::WatchEvent, this);
    dialog_.reset();
  }
  if (videoHeld_) Platform::ReleaseVideo();
  videoHeld_ = false;
  if (engineStarted_) {
    ReleaseMeasureCanvas();
    ShutdownEngine();
  }
  engineStarted_ = false;
  StopEngine();
  ResetMapView();
  ClearRegistries();
  ClearQuitRequest();
  // The services stop after the window and the engine, so the program is taken down while its
  // servers still answer.
  if (services_) services_->Stop();
  services_.reset();
  if (input_) {
    XAutoRepeatOn(input_);
    XCloseDisplay(input_);
  }
  input_ = nullptr;
  // Both X clients, SDL and the input connection, are closed by now. Xlib ends the whole process
  // when a server disappears under an open connection.
  xvfb_.Stop();
  if (!base_.empty()) {
    // The overload with an error code does not throw, which matters because the destructor runs
    // this too.
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  base_.clear();
}

// ---- the window's loop ----

void ProgramSession::Pump() {
  // Without an open window a pass returns at once, and PumpUntil then spins until its condition
  // holds or the limit is over.
  if (dialog_ && dialog_->IsOpen()) dialog_->HostWindow().PumpEvents(10);
}

// The condition is tested before the clock, so one that already holds needs no pass, and the last
// pass is still judged before giving up. The limit is looked at between passes; a slow pass can
// overrun it. Giving up saves a picture and returns false, and the caller decides whether the test
// fails.
bool ProgramSession::PumpUntil(const std::function<bool()>& done, const std::string& what,
                               std::chrono::seconds limit) {
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() - started > limit) break;
    Pump();
  }
  const std::string path = Picture("waited");
  std::fprintf(stderr, "gave up after %lld s waiting for %s; the screen is in %s\n",
               static_cast<long long>(limit.count()), what.c_str(), path.c_str());
  return false;
}

int ProgramSession::WatchEvent(void* self, SDL_Event* event) {
  auto* session = static_cast<ProgramSession*>(self);
  // Counts are indexed by SDL's event type, and the vector grows to the highest type seen: a first
  // mouse motion, type 0x400, makes it 1025 long.
  if (event->type >= session->handled_.size()) session->handled_.resize(event->type + 1, 0);
  ++session->handled_[event->type];
  return 0;
}

uint64_t ProgramSession::Handled(uint32_t sdlType) const {
  return sdlType < handled_.size() ? handled_[sdlType] : 0;
}

// The count is a total since the watch was set, so callers read Handled before sending and ask for
// that number plus what they sent. Falling short records a test failure but lets the test go on.
void ProgramSession::AwaitHandled(uint32_t sdlType, uint64_t count, const std::string& what) {
  XSync(input_, False);
  // The watch counts an event when SDL queues it; the loop pass that queued it also handles it.
  EXPECT_TRUE(PumpUntil([&] { return Handled(sdlType) >= count; }, what));
}

// ---- input ----

void ProgramSession::MoveTo(int x, int y) {
  // The X server reports no motion for a pointer that stays where it is, so waiting for one would
  // last until the limit.
  if (x == pointerX_ && y == pointerY_) return;
  const uint64_t seen = Handled(SDL_MOUSEMOTION);
  XTestFakeMotionEvent(input_, -1, x, y, CurrentTime);
  pointerX_ = x;
  pointerY_ = y;
  AwaitHandled(SDL_MOUSEMOTION, seen + 1, "the pointer's move to " + std::to_string(x) + "," + std::to_string(y));
}

// The button stays down until Release, and the caller may run the loop in between, for instance to
// let answers arrive under a held button.
void ProgramSession::Press() {
  const uint64_t seen = Handled(SDL_MOUSEBUTTONDOWN);
  XTestFakeButtonEvent(input_, 1, True, CurrentTime);
  AwaitHandled(SDL_MOUSEBUTTONDOWN, seen + 1, "a button press");
}

void ProgramSession::Release() {
  const uint64_t seen = Handled(SDL_MOUSEBUTTONUP);
  XTestFakeButtonEvent(input_, 1, False, CurrentTime);
  AwaitHandled(SDL_MOUSEBUTTONUP, seen + 1, "a button release");
}

void ProgramSession::Click(int x, int y) {
  // The move, the press and the release reach the X server together, as from a quick hand: the
  // window may handle all three in one pass, before it paints again.
  const uint64_t ups = Handled(SDL_MOUSEBUTTONUP);
  if (x != pointerX_ || y != pointerY_) XTestFakeMotionEvent(input_, -1, x, y, CurrentTime);
  pointerX_ = x;
  pointerY_ = y;
  XTestFakeButtonEvent(input_, 1, True, CurrentTime);
  XTestFakeButtonEvent(input_, 1, False, CurrentTime);
  // The release is the last of the three events, so its arrival means the move and the press have
  // come through as well.
  AwaitHandled(SDL_MOUSEBUTTONUP, ups + 1, "a click at " + std::to_string(x) + "," + std::to_string(y));
}

void ProgramSession::DoubleClick(int x, int y) {
  // Both clicks go to the X server with the move before the window sees any, as a quick hand
  // makes them.
  const uint64_t seen = Handled(SDL_MOUSEBUTTONUP);
  if (x != pointerX_ || y != pointerY_) XTestFakeMotionEvent(input_, -1, x, y, CurrentTime);
  pointerX_ = x;
  pointerY_ = y;
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(input_, 1, True, CurrentTime);
    XTestFakeButtonEvent(input_, 1, False, CurrentTime);
  }
  // Two releases are awaited: with 5 seen before, the wait ends at 7.
  AwaitHandled(SDL_MOUSEBUTTONUP, seen + 2, "a double click");
}

void ProgramSession::Drag(PointF from, PointF to) {
  MoveTo(int(from.x + 0.5f), int(from.y + 0.5f));
  Press();
  const float dx = to.x - from.x, dy = to.y - from.y;
  // Steps of about 10 pixels give the window a path to follow instead of one jump. A drag of 95
  // pixels makes 9 steps of some 10.6 each, and one shorter than 10 still makes a single step. The
  // last step lands on the end point.
  const int steps = std::max(1, int(std::hypot(dx, dy) / 10));
  for (int i = 1; i <= steps; ++i) {
    MoveTo(int(from.x + dx * float(i) / float(steps) + 0.5f), int(from.y + dy * float(i) / float(steps) + 0.5f));
  }
  Release();
}

// Each key event is awaited before the next is sent, so Control is known to be down before the key
// and is let go after it. The running totals step along: with Control, the key's press is the
// second one awaited.
void ProgramSession::Key(unsigned long keysym, bool ctrl) {
  const KeyCode control = XKeysymToKeycode(input_, XK_Control_L);
  const KeyCode key = XKeysymToKeycode(input_, keysym);
  uint64_t downs = Handled(SDL_KEYDOWN), ups = Handled(SDL_KEYUP);
  if (ctrl) {
    XTestFakeKeyEvent(input_, control, True, CurrentTime);
    AwaitHandled(SDL_KEYDOWN, ++downs, "Control down");
  }
  XTestFakeKeyEvent(input_, key, True, CurrentTime);
  AwaitHandled(SDL_KEYDOWN, ++downs, "a key down");
  XTestFakeKeyEvent(input_, key, False, CurrentTime);
  AwaitHandled(SDL_KEYUP, ++ups, "a key up");
  if (ctrl) {
    XTestFakeKeyEvent(input_, control, False, CurrentTime);
    AwaitHandled(SDL_KEYUP, ++ups, "Control up");
  }
}

void ProgramSession::Type(const std::string& text) {
  const KeyCode shift = XKeysymToKeycode(input_, XK_Shift_L);
  for (const char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    // Latin keysyms equal their character codes, so a plain character is its own keysym. A capital
    // is typed as the small letter's key under Shift: 'Z' becomes 'z'. Shift is added for capitals
    // alone, so other characters must be ones the keyboard gives without it.
    const KeySym symbol = c == ' ' ? XK_space : upper ? KeySym(c - 'A' + 'a') : KeySym(c);
    uint64_t downs = Handled(SDL_KEYDOWN), ups = Handled(SDL_KEYUP);
    if (upper) {
      XTestFakeKeyEvent(input_, shift, True, CurrentTime);
      AwaitHandled(SDL_KEYDOWN, ++downs, "Shift down");
    }
    const KeyCode key = XKeysymToKeycode(input_, symbol);
    XTestFakeKeyEvent(input_, key, True, CurrentTime);
    AwaitHandled(SDL_KEYDOWN, ++downs, std::string("the key ") + c + " down");
    XTestFakeKeyEvent(input_, key, False, CurrentTime);
    AwaitHandled(SDL_KEYUP, ++ups, std::string("the key ") + c + " up");
    if (upper) {
      XTestFakeKeyEvent(input_, shift, False, CurrentTime);
      AwaitHandled(SDL_KEYUP, ++ups, "Shift up");
    }
  }
}

// ---- the picture ----

ScreenImage ProgramSession::Grab(const RectI& wanted) {
  // Clipped to the screen because XGetImage raises an X error for a rectangle that reaches outside
  // the root window.
  const RectI area{std::max(0, wanted.left), std::max(0, wanted.top), std::min(kScreenWidth, wanted.right),
                   std::min(kScreenHeight, wanted.bottom)};
  const int w = area.right - area.left, h = area.bottom - area.top;
  // The empty picture stands for failure: its At gives the default colour, its Count 0, and its
  // WritePng false.
  if (!input_ || w <= 0 || h <= 0) return ScreenImage{};
  // Taken from the root window, so the picture shows the screen as composed, with whatever windows
  // lie over each other.
  XImage* image = XGetImage(input_, DefaultRootWindow(input_), area.left, area.top, unsigned(w), unsigned(h),
                            AllPlanes, ZPixmap);
  if (!image) return ScreenImage{};
  // The channel layout is read from the image, not assumed. With a red mask of 0xFF0000 the shift
  // is 16, and pixel 0x123456 gives red 0x12.
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
  std::vector<Color> pixels(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels[size_t(y) * size_t(w) + size_t(x)] =
          Color{uint8_t((p & image->red_mask) >> rs), uint8_t((p & image->green_mask) >> gs),
                uint8_t((p & image->blue_mask) >> bs), 255};
    }
  XDestroyImage(image);
  return ScreenImage(area, std::move(pixels));
}

std::string ProgramSession::Picture(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories("pictures", ec);
  // The running number keeps pictures of the same name apart, so two waits given up in one session
  // leave two files.
  const std::string path = "pictures/accept_" + name_ + "_" + std::to_string(++pictures_) + "_" + name + ".png";
  GrabAll().WritePng(path);
  return std::filesystem::absolute(path, ec).string();
}

}  // namespace Vantir::Acceptance

#include "tests/support/end_of_xlib.h"  // last: Xlib's macros end here
