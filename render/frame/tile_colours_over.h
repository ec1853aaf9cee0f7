// The colours of cached chart tiles as the base picture shows them: laid over the chart background
// the way the base picture draws its tiles (Canvas::DrawImage over a picture cleared to the
// background). The frame renderer writes a tile's runs in these colours straight into the base
// picture's pixels instead of decoding the whole tile and drawing it over. Every colour goes
// through the canvas itself, so that it comes out exactly as the canvas composites it.
//
// Render thread only.
#pragma once

#include <cstdint>

#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir {

class TileColoursOver {
 public:
  // Replaces each of n colours (premultiplied BGRA pixel values, 1 .. kMaxPaletteColors of them)
  // with the pixel that drawing it over `background` gives; false when the small pictures this
  // takes cannot be made (the colours are then left as they were).
  bool Map(uint32_t* colours, int n, Color background);

 private:
  Image source_, over_;
  Canvas canvas_;
};

}  // namespace Vantir
