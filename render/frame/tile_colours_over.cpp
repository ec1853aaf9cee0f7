// The colours of cached chart tiles laid over the chart background (see tile_colours_over.h).
#include "render/frame/tile_colours_over.h"

#include "render/stamps/pixel_blend.h"
#include "render/tiles/tile_palette_codec.h"

namespace Vantir {

// Passes the colours through the canvas as a picture one pixel high: they are written into
// source_, drawn over a cleared over_, and read back from over_ into the same array. The canvas
// stays bound to over_ from one call to the next.
bool TileColoursOver::Map(uint32_t* colours, int n, Color background) {
  if (n < 1 || n > kMaxPaletteColors) return false;
  if (!source_.Create(kMaxPaletteColors, 1, ImageBase::kBgraPremultiplied) ||
      !over_.Create(kMaxPaletteColors, 1, ImageBase::kBgraPremultiplied)) {
    return false;
  }
  if (!canvas_.HasTarget() && !canvas_.BindImage(&over_)) return false;
  {
    ImageLock pixels;
    if (!pixels.Lock(&source_)) return false;
    // The rest of the row beyond n is drawn along with it but not read back.
    for (int i = 0; i < n; ++i) StorePixel(pixels.data + 4 * i, colours[i]);
  }
  canvas_.BeginDraw();
  {
    // The inner scope ends the draw before over_ is locked for reading.
    EndDrawGuard end(canvas_);
    canvas_.Clear(background);
    canvas_.DrawImage(&source_, RectF{0, 0, 0, 0}, RectI{}, 1.0f);
  }
  ImageLock pixels;
  if (!pixels.Lock(&over_)) return false;
  for (int i = 0; i < n; ++i) colours[i] = LoadPixel(pixels.data + 4 * i);
  return true;
}

}  // namespace Vantir
