// Mapping of symbol coordinates (int16 hundredths of a millimetre, y downward) to screen pixels at
// a symbol scale, a pixel size and a rotation, shared by the symbol drawing and the preparation of
// line styles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantir {

// Pixels per hundredth of a millimetre: scale x 0.01 / pixel size in millimetres.
inline float SymbolUnitPixels(float scale, float pixelSizeMm) { return scale * 0.01f / pixelSizeMm; }

// Maps `n` points (x, y pairs) so that the pivot lands on the origin: dx = (x - pivot x) k,
// dy = (y - pivot y) k, screen point (ox + dx cos + dy sin, oy + dy cos - dx sin), all in single
// precision. A positive angle turns the symbol counter-clockwise on the screen.
void TransformSymbolPoints(int16_t pivotX, int16_t pivotY, const int16_t* points, size_t n, float* out,
                           float originX, float originY, float scale, float pixelSizeMm, float sin, float cos);

}  // namespace Vantir
