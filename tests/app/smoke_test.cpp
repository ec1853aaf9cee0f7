// The program on the demo world under a virtual X server: the shell runs in this process against
// the demo services process, shows the chart with moving ships, answers a pan made of real window
// events, and quits on SIGTERM through its shut-down with the view saved. The real program binary
// is run too, in its screenshot mode and until SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <SDL.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/corvane_app.h"
#include "app/engine_tick.h"
#include "app/main_dialog.h"
#include "app/quit_request.h"
#include "app/screenshot.h"
#include "foundation/sqlite_base.h"
#include "presentation/presentation_library.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "tests/support/base_folder_test.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/demo_services_process.h"
#include "tests/support/hang_report.h"
#include "tests/support/host_mouse.h"
#include "tests/support/xvfb_display.h"
#include "ui/core/measure_canvas.h"
#include "ui/core/ui_window.h"

// Last: Xlib defines short macro names.
#include <X11/Xlib.h>

extern char** environ;

namespace Vantir::AppTest {
namespace {

using Clock = std::chrono::steady_clock;

// Guards against a program that never gets there; each step normally takes about a second.
constexpr auto kStepDeadline = std::chrono::seconds(90);

class SmokeTest : public BaseFolderTest {
 protected:
  void SetUp() override {
    BaseFolderTest::SetUp();
    std::string error;
    ASSERT_TRUE(xvfb_.Start(&error)) << error;
    ASSERT_TRUE(services_.Start(CORVANE_DEMO_SERVICES_PATH, base_.string(), &error)) << error;
  }
  void TearDown() override {
    services_.Stop();
    BaseFolderTest::TearDown();
    xvfb_.Stop();
  }

  // Its steps take seconds; one that ran into the runner's timeout would leave no trace of where
  // the program stood without this.
  Vantir::Test::HangGuard guard_{std::chrono::seconds(200)};
  UiTest::XvfbDisplay xvfb_;
  Vantir::Test::DemoServicesProcess services_;
};

Color LandColour() {
  return ProcessPresentationLibrary()->colourTables.GetPalette(0)->ColourByToken("LANDA");
}

// The presented pixel at a map point of the main chart.
Color PresentedAt(CCorvaneDlg& dialog, const PointD& map) {
  double sx, sy;
  MainChart().SyncViewport().MapToScreenD(map.x, map.y, &sx, &sy);
  Color c{0, 0, 0, 0};
  dialog.HostWindow().PresentedPixel(int(std::lround(sx)), int(std::lround(sy)), &c);
  return c;
}

std::map<uint32_t, std::pair<int32_t, int32_t>> MovingShipPositions() {
  std::map<uint32_t, std::pair<int32_t, int32_t>> positions;
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  for (const auto& ship : store.Ships()) {
    if (ship->sog > 500 && ship->sog <= 52576) positions[ship->mmsi] = {ship->lon, ship->lat};
  }
  return positions;
}

size_t ShipCount() {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.Ships().size();
}

// The ships inside the view (10 px from its edges) with the pixel shown at each.
std::vector<std::pair<PointD, Color>> ShipPixels(CCorvaneDlg& dialog) {
  std::vector<PointD> points;
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    for (const auto& ship : store.Ships()) {
      if (ship->HasPosition()) points.push_back(PointD{ship->x, ship->y});
    }
  }
  const Viewport view = MainChart().SyncViewport();
  std::vector<std::pair<PointD, Color>> pixels;
  for (const PointD& p : points) {
    double sx, sy;
    view.MapToScreenD(p.x, p.y, &sx, &sy);
    if (sx < 10 || sy < 10 || sx > view.screenWidth - 10 || sy > view.screenHeight - 10) continue;
    pixels.emplace_back(p, PresentedAt(dialog, p));
  }
  return pixels;
}

TEST_F(SmokeTest, ShowsTheChartWithMovingShipsPansAndQuitsOnSigtermWithTheViewSaved) {
  enum Step { kWaitChart, kWaitShipsMoved, kClear, kWaitCleared, kPan, kWaitPanned, kQuit, kDone };
  Step step = kWaitChart;
  const auto started = Clock::now();
  auto stepStarted = started;
  double firstFrameMs = -1, longestTickMs = 0, longestPaintMs = 0;
  std::map<uint32_t, std::pair<int32_t, int32_t>> before;
  std::vector<std::pair<PointD, Color>> shipPixels;  // map point of a ship and the pixel shown there
  PointD centreBeforePan;
  const PointD land = TestSupport::DemoHarbourPoint(-600, 0);
  std::string failure;
  bool instrumented = false;

  CCorvaneApp app;
  app.afterPump = [&](CCorvaneDlg& dialog) {
    if (!instrumented) {
      // Time the root view's tick and draw: the UI thread's work per tick and per repaint.
      instrumented = true;
      uiView* rootView = dialog.Root().Root();
      auto tick = rootView->onTick;
      rootView->onTick = [tick, &longestTickMs](uiView* v) {
        const auto t0 = Clock::now();
        tick(v);
        longestTickMs = std::max(longestTickMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      };
      auto draw = rootView->onDraw;
      rootView->onDraw = [draw, &longestPaintMs](uiView* v, Canvas* c) {
        const auto t0 = Clock::now();
        draw(v, c);
        longestPaintMs = std::max(longestPaintMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      };
    }
    if (Clock::now() - stepStarted > kStepDeadline && step != kDone) {
      failure = "step " + std::to_string(step) + " did not complete in time";
      step = kDone;
      RequestQuit();
      return;
    }
    switch (step) {
      case kWaitChart:
        if (!MainChartFrameComplete() || MovingShipPositions().empty()) return;
        firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        dialog.HostWindow().OnPaint();
        EXPECT_EQ(PresentedAt(dialog, land), LandColour()) << "the island is not where the chart puts it";
        before = MovingShipPositions();
        step = kWaitShipsMoved;
        stepStarted = Clock::now();
        return;
      case kWaitShipsMoved: {
        const auto now = MovingShipPositions();
        int moved = 0;
        for (const auto& [mmsi, position] : now) {
          auto it = before.find(mmsi);
          if (it != before.end() && it->second != position) ++moved;
        }
        if (moved < 10 || !MainChartFrameComplete()) return;
        dialog.HostWindow().OnPaint();
        shipPixels = ShipPixels(dialog);
        EXPECT_GE(shipPixels.size(), 20u) << "too few ships in view";
        step = kClear;
        stepStarted = Clock::now();
        return;
      }
      case kClear:
        ClearTargets();
        step = kWaitCleared;
        return;
      case kWaitCleared: {
        // A frame drawn while the store is empty shows the chart alone; where the ships were, the
        // picture changes.
        if (!MainChartFrameComplete() || ShipCount() != 0) return;
        dialog.HostWindow().OnPaint();
        int changed = 0;
        for (const auto& [map, colour] : shipPixels) {
          if (PresentedAt(dialog, map) != colour) ++changed;
        }
        EXPECT_GE(changed * 10, int(shipPixels.size()) * 6)
            << changed << " of " << shipPixels.size() << " ship positions were drawn differently from the chart";
        step = kPan;
        stepStarted = Clock::now();
        return;
      }
      case kPan: {
        centreBeforePan = MainChart().SyncViewport().GetCenter(false);
        CVantirWnd& host = dialog.HostWindow();
        SendLeftButton(host, SDL_MOUSEBUTTONDOWN, 500, 400);
        for (int x = 510; x <= 620; x += 10) SendLeftButton(host, SDL_MOUSEMOTION, x, 400 + (x - 500) / 2);
        SendLeftButton(host, SDL_MOUSEBUTTONUP, 620, 460);
        step = kWaitPanned;
        stepStarted = Clock::now();
        return;
      }
      case kWaitPanned: {
        const PointD centre = MainChart().SyncViewport().GetCenter(false);
        const double mpp = 1 / MainChart().SyncViewport().scale;
        if (!MainChartFrameComplete()) return;
        EXPECT_NEAR(centre.x - centreBeforePan.x, -120 * mpp, 2 * mpp) << "the drag did not pan east-west";
        EXPECT_NEAR(centre.y - centreBeforePan.y, 60 * mpp, 2 * mpp) << "the drag did not pan north-south";
        dialog.HostWindow().OnPaint();
        EXPECT_EQ(PresentedAt(dialog, land), LandColour()) << "the island did not move with the pan";
        step = kQuit;
        return;
      }
      case kQuit:
        raise(SIGTERM);
        step = kDone;
        return;
      case kDone:
        return;
    }
  };
  InstallQuitSignals();
  const int status = app.Run();
  EXPECT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(QuitRequested());
  // The shut-down gave back the text-measuring canvas's drawing resources.
  EXPECT_FALSE(MeasureCanvas().ready);
  std::printf("first complete chart frame with ships: %.0f ms after start; longest root tick %.2f ms, "
              "longest chart paint %.2f ms\n",
              firstFrameMs, longestTickMs, longestPaintMs);

  // The shut-down saved the panned view.
  SqliteBase db;
  ASSERT_TRUE(db.OpenConfig(ConfigPath()));
  const double savedX = db.GetConfigDouble("ChartCenterX");
  double lon, lat;
  GetMercator().Inverse(centreBeforePan.x, centreBeforePan.y, &lon, &lat);
  EXPECT_LT(savedX, lon - 1e-5) << "the saved centre is not the panned one";
  EXPECT_EQ(db.GetConfigText("ChartCenterX").find('.') + 7, db.GetConfigText("ChartCenterX").size());
}

// Runs the program binary with `extra` in its environment; returns its exit status (-1 when it
// did not exit normally). With `stopWhenShown`, SIGTERM is sent once its window has shown the chart
// (the screenshot file appears).
int RunProgram(const std::string& base, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("CORVANE_BASE=" + base);
  env.push_back("CORVANE_QUIET=1");
  for (const auto& e : extra) env.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CORVANE_PROGRAM_PATH;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -2;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SmokeTest, ProgramWritesItsScreenshotWithTheChartAndQuitsCleanly) {
  const std::string shot = (base_ / "shot.png").string();
  ASSERT_EQ(RunProgram(base_.string(), {"CORVANE_SCREENSHOT=" + shot}), 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  // The demo chart fills the window: land and several water colours, not one flat background.
  std::map<uint32_t, int> colours;
  const auto* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  for (int y = 0; y < h; y += 8) {
    for (int x = 0; x < w; x += 8) ++colours[reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF];
  }
  cairo_surface_destroy(png);
  int common = 0;
  for (const auto& [colour, count] : colours) {
    if (count > 200) ++common;
  }
  EXPECT_GE(common, 4) << "the picture does not show the chart's land and depth bands";
}

// True once the X server shows a mapped top-level window (the program's main window).
bool WindowShown() {
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool shown = false;
  ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !shown; ++i) {
      XWindowAttributes attributes;
      shown = XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
              attributes.width > 100;
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return shown;
}

TEST_F(SmokeTest, ProgramQuitsOnSigtermWithItsViewSaved) {
  {
    SqliteBase db;
    ASSERT_TRUE(db.OpenConfig(ConfigPath()));
    ASSERT_TRUE(db.SetConfigText("ChartCenterX", "124.535"));
  }
  pid_t pid = -1;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("CORVANE_BASE=" + base_.string());
  env.push_back("CORVANE_QUIET=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CORVANE_PROGRAM_PATH;
  char* argv[] = {program.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  // The window appears once start-up is done and the main window runs its loop.
  const auto deadline = Clock::now() + kStepDeadline;
  bool shown = false;
  int status = 0;
  while (!(shown = WindowShown()) && Clock::now() < deadline && waitpid(pid, &status, WNOHANG) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(shown) << "the program did not open its window";
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  SqliteBase db;
  ASSERT_TRUE(db.OpenConfig(ConfigPath()));
  EXPECT_EQ(db.GetConfigText("ChartCenterX"), "124.535000");
  EXPECT_EQ(db.GetConfigText("ChartScale").find('.') + 7, db.GetConfigText("ChartScale").size());
}

}  // namespace
}  // namespace Vantir::AppTest

#include "tests/support/end_of_xlib.h"  // last: Xlib's macros end here
