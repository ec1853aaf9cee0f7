// The background colour cache resolved in the painter's current palette, from either thread.
#include <mutex>

#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "render/s52/chart_drawing_state.h"
#include "render/s52/s57_draw.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

Color ResolvePaletteColor(PaletteColorCache& cache) {
  // The cached colour is packed as red, green, blue and alpha from the lowest byte up.
  auto unpack = [](uint32_t v) { return Color{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  static std::mutex mutex;  // the frame renderer and the chart paint resolve from two threads
  std::lock_guard<std::mutex> lock(mutex);
  if (!cache.byToken) return unpack(cache.colour);
  const SymbolRenderer* painter = DrawingState().painter;
  const Palette* palette = painter ? painter->CurrentPalette() : nullptr;
  if (!palette || palette == cache.palette) return unpack(cache.colour);
  cache.palette = palette;
  const Color c = palette->ColourByToken(cache.token);
  cache.colour = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
  return c;
}

}  // namespace Vantir
