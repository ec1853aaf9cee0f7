// The engine tick and the engine-level display setters.
#include "app/engine_tick.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/engine_lifecycle.h"
#include "chartdata/chart_data_hooks.h"
#include "foundation/render_handoff.h"
#include "foundation/task_manager.h"
#include "net/resolve_cache.h"
#include "net/socket_pool.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "render/painter/chart_text_drawer.h"
#include "render/canvas/display_units.h"
#include "render/frame/frame_renderer.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

constexpr int64_t kSecondStepNs = 1'001'000'000;
constexpr int64_t kWebMapStepNs = 3'001'000'000;

struct TickState {
  std::function<int64_t()> clock;
  // -1 means that no tick has been timed yet. The first tick stores its own time here, so the
  // first housekeeping comes one full step later.
  int64_t lastSecondTick = -1;
  int64_t lastWebMapCheck = 0;
  std::function<bool()> webMapNewTiles;
};

TickState& Tick() {
  static TickState state;
  return state;
}

int64_t NowNs() { return Tick().clock ? Tick().clock() : SteadyClockNs(); }

// The time is stamped whatever the answer was, so the hook is not asked again before a full step
// has passed. Without a registered hook, only the stamp moves.
void CheckWebMapTiles(TickState& t, int64_t now) {
  if (now - t.lastWebMapCheck < kWebMapStepNs) return;
  if (t.webMapNewTiles && t.webMapNewTiles()) {
    Chart& chart = MainChart();
    if (chart.IsActive() && chart.IsWebMapShown()) chart.RefreshWebMap();
  }
  t.lastWebMapCheck = now;
}

}  // namespace

void EngineTick() {
  if (!IsEngineStarted()) return;
  // This stands before the one-second gate, so completed tasks are handled on each pump tick and
  // do not wait for the housekeeping.
  TaskManager::Instance().Tick();
  TickState& t = Tick();
  const int64_t now = NowNs();
  if (t.lastSecondTick < 0) t.lastSecondTick = now;
  if (now - t.lastSecondTick < kSecondStepNs) return;
  ResolveCache::Instance().Purge();
  SocketPool::Instance().CloseIdle();
  CheckWebMapTiles(t, now);
  // The post carries no work: it is made for the redraw that follows a post. Because a post also
  // drops the tile cache, it waits until the pending refresh is due.
  if (GetPendingRefresh().IsDue(now, kSecondStepNs)) PostToRenderThread(nullptr, nullptr);
  t.lastSecondTick = now;
}

void SetEnginePixelSize(float mmPerPixel) {
  if (std::fabs(mmPerPixel - GetPixelSizeMm()) <= 1e-6f || std::fabs(mmPerPixel) <= 1e-6f) return;
  PostToRenderThread(
      [mmPerPixel] {
        // A size refused here must not reach the symbol renderer or the text drawer, or they would
        // draw at another scale than the chart.
        if (!SetPixelSizeMm(mmPerPixel)) return;
        GetSymbolRenderer().SetPixelSizeMm(mmPerPixel);
        GetChartTextDrawer().SetPixelSizeMm(mmPerPixel);
      },
      nullptr);
}

void SetDownMode(uint8_t mode) {
  if (mode == GetChartDownloadMode()) return;
  PostToRenderThread([mode] { StoreChartDownloadMode(mode); }, nullptr);
}

void SetRenderTileSize(int32_t pixels) {
  if (pixels == GetFrameRenderState().tileSize) return;
  PostToRenderThread([pixels] { GetFrameRenderState().tileSize = pixels; }, nullptr);
}

const Mercator& GetMercator() { return ChartProjection(); }
const Ellipsoid& GetEllipsoid() { return ChartEllipsoid(); }

// The loop checks the clock again after each wake-up, so the full time has passed on return. Zero
// or a negative time returns at once.
void SleepMs(int64_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

void SetWebMapNewTilesCheck(std::function<bool()> check) { Tick().webMapNewTiles = std::move(check); }

void SetEngineTickClock(std::function<int64_t()> clock) {
  TickState& t = Tick();
  t.clock = std::move(clock);
  // A new clock may count from another origin. A time kept from the old one could lie ahead of it
  // and hold the housekeeping back until the new clock caught up.
  t.lastSecondTick = -1;
  t.lastWebMapCheck = 0;
}

}  // namespace Vantir
