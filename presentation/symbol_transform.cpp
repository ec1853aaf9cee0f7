// Symbol coordinates to screen pixels.
#include "presentation/symbol_transform.h"

namespace Vantir {

// Scales each point's offset from the pivot, rotates it and adds the origin; with k 1, sin 1 and
// cos 0, offset (10, 0) becomes (0, -10), which is upward on the screen.
void TransformSymbolPoints(int16_t pivotX, int16_t pivotY, const int16_t* points, size_t n, float* out,
                           float originX, float originY, float scale, float pixelSizeMm, float sin, float cos) {
  const float k = SymbolUnitPixels(scale, pixelSizeMm);
  for (size_t i = 0; i < n; ++i) {
    // The subtraction is done in int, so coordinates far apart do not wrap.
    float dx = static_cast<float>(points[2 * i] - pivotX) * k;
    float dy = static_cast<float>(points[2 * i + 1] - pivotY) * k;
    out[2 * i] = originX + dx * cos + dy * sin;
    out[2 * i + 1] = originY + dy * cos - dx * sin;
  }
}

}  // namespace Vantir
