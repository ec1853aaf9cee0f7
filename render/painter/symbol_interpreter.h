// Draws the stroke lists of the presentation library (vector paths with pen and brush, and calls of
// other symbols) on a canvas at a pixel position, scale and rotation. The S-52 painter runs it into
// scratch images to measure and rasterise its sprites; it never draws on a chart canvas directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantir {

class Canvas;
class Palette;
class PresentationLibrary;
class Stroke;

// Where and how a stroke list is drawn: the pivot (symbol units) lands on the origin (pixels).
struct SymbolPlacement {
  int16_t pivotX = 0;
  int16_t pivotY = 0;
  float originX = 0;
  float originY = 0;
  float scale = 1.0f;
  float pixelSizeMm = 0.2f;
  float sin = 0.0f;  // of the counter-clockwise screen angle
  float cos = 1.0f;
};

// Draws `count` strokes in order (null entries skipped). A path is drawn when it has opcodes and a
// pen or a brush; a symbol call draws the named symbol with its own pivot on the mapped call point,
// followed at most kMaxSymbolCallDepth calls deep so that a symbol calling itself ends. Nothing
// happens without a canvas or a palette. Colours come from the palette by token (black when a token
// is unknown) with the pen's or brush's alpha.
void SymbolCommandInterpreter(const PresentationLibrary* library, Canvas* canvas, const Palette* palette,
                              const Stroke* const* strokes, size_t count, const SymbolPlacement& placement);

}  // namespace Vantir
