// Writing the window's picture once the chart and the ships are shown.
#include "app/screenshot.h"

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "ais/ship_store.h"
#include "app/main_dialog.h"
#include "foundation/render_handoff.h"
#include "render/frame/chart.h"

namespace Vantir {
namespace {

// Holds the store's mutex while the size is read, so callers must not already hold it.
size_t ShipCount() {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.Ships().size();
}

struct ScreenshotState {
  std::string path;
  bool waitForShips = false;
  int64_t deadlineNs = 0;
  int64_t startNs = 0;
  // -1 until a call sees a complete frame; 0 or more is then kept as the time of the first one.
  int64_t firstFrameNs = -1;
  bool redrawAsked = false;
  bool done = false;
};

}  // namespace

bool MainChartFrameComplete() { return MainChart().FrameComplete(); }

// Paints at once, then saves the host canvas's surface as PNG; false without a surface or when
// cairo cannot write the file.
bool WriteWindowPicture(CCorvaneDlg& dialog, const std::string& path) {
  CVantirWnd& host = dialog.HostWindow();
  host.OnPaint();
  cairo_surface_t* picture = host.GetCanvas().WindowSurface();
  if (!picture) return false;
  cairo_surface_flush(picture);
  return cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The returned function is meant to be called repeatedly, and its copies share one state.
// `startNs` must come from the same clock as SteadyClockNs, since the two are subtracted.
std::function<void(CCorvaneDlg&)> ScreenshotWhenShown(const std::string& path, bool waitForShips,
                                                      int64_t deadlineMs, int64_t startNs) {
  auto state = std::make_shared<ScreenshotState>();
  state->path = path;
  state->waitForShips = waitForShips;
  // Milliseconds to nanoseconds: 1500 becomes 1,500,000,000.
  state->deadlineNs = SteadyClockNs() + deadlineMs * 1'000'000;
  state->startNs = startNs;
  return [state](CCorvaneDlg& dialog) {
    if (state->done) return;
    if (state->firstFrameNs < 0 && MainChartFrameComplete()) state->firstFrameNs = SteadyClockNs();
    const bool late = SteadyClockNs() > state->deadlineNs;
    // Past the deadline both waits are skipped, so the picture is written even with no ships or an
    // incomplete frame.
    if (!late) {
      if (state->waitForShips && !state->redrawAsked) {
        if (ShipCount() == 0) return;
        // A frame started from now on draws the ships that have arrived.
        MainChart().Invalidate(false);
        state->redrawAsked = true;
        // Leaves the completeness check to a later call, after the redraw has been asked for.
        return;
      }
      if (!MainChartFrameComplete()) return;
    } else {
      std::fprintf(stderr, "corvane: the chart%s was not shown in time; writing the window as it is\n",
                   state->waitForShips ? " with ships" : "");
    }
    // Set before writing, so a failed write is not retried.
    state->done = true;
    std::fprintf(stderr, "corvane: first complete chart frame %.0f ms after start, picture with ships %.0f ms\n",
                 state->firstFrameNs < 0 ? -1.0 : (state->firstFrameNs - state->startNs) / 1e6,
                 (SteadyClockNs() - state->startNs) / 1e6);
    if (!WriteWindowPicture(dialog, state->path)) {
      std::fprintf(stderr, "corvane: cannot write the screenshot %s\n", state->path.c_str());
    }
    dialog.EndDialog();
  };
}

}  // namespace Vantir
