// The engine's pump and the engine-level display setters. EngineTick runs on every 10 ms tick of
// the user-interface thread: it finishes completed tasks and, about once a second, does the
// engine's housekeeping (resolve cache, idle keep-alive sockets, new online-map tiles, the
// deferred redraw after chart-data changes). The setters change what the render thread reads
// through PostToRenderThread, and only when the value really changes (every post drops the
// whole tile cache).
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "chartdata/mercator.h"
#include "foundation/ellipsoid.h"

namespace Vantir {

void EngineTick();

// Millimetres per screen pixel; 0 or the current value change nothing.
void SetEnginePixelSize(float mmPerPixel);
// The chart download mode read by the chart-data hooks.
void SetDownMode(uint8_t mode);
// The edge of the render tiles in pixels.
void SetRenderTileSize(int32_t pixels);

// The projection and ellipsoid of the chart catalogue (WGS-84 without one).
const Mercator& GetMercator();
const Ellipsoid& GetEllipsoid();

// Sleeps at least `ms` milliseconds by the steady clock.
void SleepMs(int64_t ms);

// The online-map check of the tick: returns true (and lowers its flag) when new tiles arrived and
// at least one online map is chosen. Registered by the web-map subsystem; empty: never.
void SetWebMapNewTilesCheck(std::function<bool()> check);

// Test hook: the steady clock (nanoseconds) the tick reads; empty restores the real one, and the
// tick's own times start again.
void SetEngineTickClock(std::function<int64_t()> clock);

}  // namespace Vantir
